#include "configclient/windows/serverlog/View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "client/Client.h"
#include "configclient/windows/log/LogText.h"
#include "configclient/windows/serverlog/LogLine.h"
#include "vision/concurrent/Lock.h"
#include "vision/logging/Logger.h"

namespace dolvane::windows::serverlog {

using quorva::com::client::Client;
using quorva::concurrent::Lock;

View::View(Client& client, QWidget* parent)
    : QWidget(parent), m_client(client), m_text(new QTextEdit(this)),
      m_loggerBox(new QComboBox(this)), m_updateBox(new QCheckBox(QStringLiteral("Update"), this)),
      m_stream(client)
{
    log::setUpLogText(*m_text);
    m_updateBox->setEnabled(m_client.state() == Client::Connected);
    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(m_loggerBox);
    side->addWidget(m_updateBox);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(side);

    connect(m_updateBox, &QCheckBox::stateChanged, this, &View::onUpdateChanged);
    connect(m_loggerBox, &QComboBox::currentIndexChanged, this, &View::onLogChanged);
    m_client.addListener(
        static_cast<quorva::util::Listener<quorva::com::client::UpdateEvent>*>(this));
    quorva::logging::Logging* mirror;
    {
        Lock lock(m_client.dataLock);
        mirror = &m_client.serverLogs();
    }
    mirror->addListener(static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(this));
}

View::~View()
{
    // Neither wait runs under the data lock: the listeners' callers hold it.
    m_client.removeListenerAndWait(
        static_cast<quorva::util::Listener<quorva::com::client::UpdateEvent>*>(this));
    quorva::logging::Logging* mirror;
    {
        Lock lock(m_client.dataLock);
        mirror = &m_client.serverLogs();
    }
    mirror->removeListenerAndWait(
        static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(this));
    m_stream.stop();
}

QSize View::sizeHint() const
{
    return QSize(400, 150);
}

void View::onUpdateChanged(int)
{
    postUpdate();
}

void View::onLogChanged(int index)
{
    m_text->clear();
    if (index == -1) {
        return;
    }
    const std::optional<std::vector<quorva::logging::LogEntry>> entries = m_stream.reload(index);
    if (entries) {
        log::appendLogLines(*m_text, formatLogLines(*entries));
    }
}

void View::onEvent(const quorva::com::client::UpdateEvent& event)
{
    if (m_stream.offerUpdate(event)) {
        postUpdate();
    }
}

void View::onEvent(const quorva::logging::LogEvent& event)
{
    if (m_stream.offerLog(event)) {
        postUpdate();
    }
}

void View::postUpdate()
{
    if (!m_updatePosted.exchange(true)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(LogUpdateEventType)));
    }
}

void View::customEvent(QEvent* event)
{
    if (event->type() != QEvent::Type(LogUpdateEventType)) {
        QWidget::customEvent(event);
        return;
    }
    m_updatePosted.store(false);
    const quorva::gui::ServerLogFollower::Step step = m_stream.step(m_updateBox->isChecked());
    m_updateBox->setEnabled(step.connected);
    if (step.loggersListed) {
        refillLoggerBox(false);
    } else if (step.reloadWanted) {
        // The mirror's loggers were replaced since the box was filled: the chosen one stays.
        refillLoggerBox(true);
    }
    log::appendLogLines(*m_text, formatLogLines(m_stream.takePending()));
}

void View::refillLoggerBox(bool keepSelection)
{
    const int chosen = m_loggerBox->currentIndex();
    const QStringList names = m_stream.loggerNames();
    {
        const QSignalBlocker blocker(m_loggerBox);
        m_loggerBox->clear();
        m_loggerBox->addItems(names);
        if (keepSelection && chosen >= 0 && chosen < m_loggerBox->count()) {
            m_loggerBox->setCurrentIndex(chosen);
        }
    }
    // As a cleared and refilled box selects its first entry: the first mirrored logger is shown.
    onLogChanged(m_loggerBox->currentIndex());
}

} // namespace dolvane::windows::serverlog
