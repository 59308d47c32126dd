#include "configclient/windows/log/View.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "configclient/windows/log/LogText.h"
#include "configclient/windows/serverlog/LogLine.h"

namespace dolvane::windows::log {

View::View(QWidget* parent) : View(quorva::logging::Logging::singleton(), parent) {}

View::View(quorva::logging::Logging& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_text(new QTextEdit(this)),
      m_loggerBox(new QComboBox(this)), m_notices(this)
{
    setUpLogText(*m_text);
    // Loggers come after the first show; the box grows to the longest name.
    m_loggerBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(m_loggerBox);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(side);

    connect(m_loggerBox, &QComboBox::currentIndexChanged, this, &View::onLogChanged);
    m_notices.listen<quorva::logging::LogEvent>(
        m_registry, [this](const quorva::logging::LogEvent& event) { return noticeOf(event); });
    // Entries stored before the view existed are shown once the box knows the loggers.
    m_notices.post();
}

View::~View()
{
    m_notices.detach();
}

QSize View::sizeHint() const
{
    return QSize(400, 150);
}

void View::onLogChanged(int index)
{
    m_text->clear();
    if (index == -1) {
        return;
    }
    m_reloadWanted.store(false);
    appendLogLines(*m_text, serverlog::formatLogLines(m_follower.reload(m_registry, index)));
}

int View::noticeOf(const quorva::logging::LogEvent& event)
{
    switch (m_follower.offer(event)) {
    case quorva::gui::LogFollower::Offer::Queued:
        return 0;
    case quorva::gui::LogFollower::Offer::Stale:
        m_reloadWanted.store(true);
        return 0;
    case quorva::gui::LogFollower::Offer::Ignored:
        break;
    }
    // A logger the box does not list yet is shown in the box at once.
    return event.loggerIndex >= m_listedLoggers.load() ? 0 : -1;
}

void View::customEvent(QEvent* event)
{
    if (!m_notices.take(event)) {
        QWidget::customEvent(event);
        return;
    }
    refreshLoggerBox();
    if (m_reloadWanted.exchange(false)) {
        onLogChanged(m_loggerBox->currentIndex());
    }
    appendLogLines(*m_text, serverlog::formatLogLines(m_follower.takePending()));
}

void View::refreshLoggerBox()
{
    // Loggers are only ever added to a registry, each with the next index, so the box grows by
    // appending; the chosen entry (and so the shown logger) stays as it is.
    const int count = m_registry.loggerCount();
    if (count <= m_loggerBox->count()) {
        return;
    }
    const bool wasEmpty = m_loggerBox->count() == 0;
    {
        const QSignalBlocker blocker(m_loggerBox);
        for (int i = m_loggerBox->count(); i < count; ++i) {
            const quorva::logging::Logger* logger = m_registry.loggerAt(i);
            m_loggerBox->addItem(logger != nullptr ? QString::fromStdString(logger->name())
                                                   : QString());
        }
        if (wasEmpty) {
            m_loggerBox->setCurrentIndex(0);
        }
    }
    m_listedLoggers.store(m_loggerBox->count());
    if (wasEmpty) {
        onLogChanged(0);
    }
}

} // namespace dolvane::windows::log
