/*
 * Turns the messages of the signal hub into changes of a bar and a label. The constructor
 * subscribes to the hub, and from then on onReceiveData() handles one message per call. Values
 * arrive in per cent and are stored as tenths.
 */
#include "testtool/statusbar/ProgressBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace tirsel::statusbar {

using tirsel::util::SignalManager;

ProgressBar::ProgressBar(QWidget* parent)
    : QWidget(parent), m_bar(new QProgressBar(this)), m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(150, 15);
    layout->addWidget(m_bar);
    layout->addSpacing(5);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);
    layout->addSpacing(10);
    layout->addStretch();
    // An explicit hide keeps the widget hidden when its parent is shown later.
    hide();
    connect(SignalManager::singleton(), &SignalManager::distributeData, this,
            &ProgressBar::onReceiveData);
}

void ProgressBar::onReceiveData(SignalManager::Role role, const QVariant& data)
{
    switch (role) {
    case SignalManager::ShowProgress:
        show();
        break;
    case SignalManager::SetProgress:
        // The fraction is cut off: 37.58 per cent gives 375.
        m_bar->setValue(static_cast<int>(data.toDouble() * 10.0));
        break;
    case SignalManager::AddProgress:
        // QProgressBar ignores values outside its range, so a step past 1000 leaves the bar where
        // it was.
        m_bar->setValue(m_bar->value() + static_cast<int>(data.toDouble() * 10.0));
        break;
    case SignalManager::SetText:
        m_label->setText(data.toString());
        break;
    case SignalManager::HideProgress:
        // Value and text survive hiding, so the next ShowProgress brings them back until new ones
        // are sent.
        hide();
        break;
    }
    // Comes after the switch because a message delivered in here enters this slot again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tirsel::statusbar
