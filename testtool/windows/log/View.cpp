#include "testtool/windows/log/View.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <string>

#include "client/gui/Prompter.h"
#include "testtool/windows/LogButtons.h"
#include "testtool/windows/log/LogFile.h"
#include "testtool/windows/serverlog/LogList.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

namespace tirsel::windows::log {

namespace {
const char* const LoggerName = "Client";
const char* const SettingsGroup = "logs";
const std::array<const char*, 4> FilterKeys{"logFine", "logInfo", "logWarning", "logFatal"};
} // namespace

View::View(QWidget* parent, quorva::logging::Logging* registry)
    : QWidget(parent),
      m_registry(registry != nullptr ? *registry : quorva::logging::Logging::singleton())
{
    m_list = new serverlog::LogList(this);
    m_list->setWhatsThis(QStringLiteral(
        "<b>Log window</b><br><br><img src=\":/help/images/logs.png\" align=\"left\"><div>The "
        "log window provides Tirsel's internal log. It offers detailed information to specific "
        "internal events.<br><br>The user can define which log entry priorities to be "
        "shown/hidden by using the check buttons above the list view.<br><br>By clicking <img "
        "src=\":/icons/savelog.png\"> the current log can be saved to disk.</div>"));

    m_saveButton = makeLogToolButton(
        this, tr("Save log to file"), QStringLiteral(":/icons/savelog.png"), tr("Save log to file"),
        tr("Saving the current log entries to file allows you to review the log messages later "
           "or to send the entire log or a part of it to somebody else, e.g. to maintain precise "
           "assistance from the support."));
    m_clearButton = makeLogToolButton(
        this, tr("Clear current log"), QStringLiteral(":/icons/clearlog.png"),
        tr("Clear current log"),
        tr("By pressing this tool button, the current log is cleared. <em><b>Note:</b> If a log "
           "has been cleared once, it cannot be recovered later.</em>"));

    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    for (int level = 0; level < 4; ++level) {
        m_filters[level] = settings.value(QLatin1String(FilterKeys[level]), true).toBool();
    }
    settings.endGroup();

    m_filterButtons = makeLevelFilterButtons(this, m_filters);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (QToolButton* button : m_filterButtons) {
        row->addWidget(button);
    }
    row->addStretch();
    row->addWidget(m_saveButton);
    row->addWidget(m_clearButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_list);

    connect(m_filterButtons[0], &QToolButton::toggled, this, &View::onFineFilterUpdate);
    connect(m_filterButtons[1], &QToolButton::toggled, this, &View::onInfoFilterUpdate);
    connect(m_filterButtons[2], &QToolButton::toggled, this, &View::onWarningFilterUpdate);
    connect(m_filterButtons[3], &QToolButton::toggled, this, &View::onErrorFilterUpdate);
    connect(m_saveButton, &QToolButton::released, this, &View::onSaveLogPressed);
    connect(m_clearButton, &QToolButton::released, this, &View::onClearLogPressed);

    // Entries logged from now on are shown: the follower starts queueing here, and what the
    // ring already holds waits for the next refresh.
    m_follower.reload(m_registry, clientLogger().index());
    m_registry.addListener(this);
}

View::~View()
{
    m_registry.removeListenerAndWait(this);
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    for (int level = 0; level < 4; ++level) {
        settings.setValue(QLatin1String(FilterKeys[level]), m_filters[level]);
    }
    settings.endGroup();
}

quorva::logging::Logger& View::clientLogger() const
{
    return m_registry.getLogger(LoggerName);
}

void View::onEvent(const quorva::logging::LogEvent& event)
{
    switch (m_follower.offer(event)) {
    case quorva::gui::LogFollower::Offer::Queued:
        postUpdate();
        break;
    case quorva::gui::LogFollower::Offer::Stale:
    case quorva::gui::LogFollower::Offer::Ignored:
        break;
    }
}

void View::postUpdate()
{
    // Entries queued before the event is handled are shown by that one event.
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
    appendShown(m_follower.takePending());
}

void View::appendShown(const std::vector<quorva::logging::LogEntry>& entries)
{
    for (const quorva::logging::LogEntry& entry : entries) {
        if (entry.level >= 0 && entry.level < 4 && !m_filters[entry.level]) {
            continue;
        }
        m_list->appendEntry(entry);
    }
}

void View::refresh()
{
    m_list->clear();
    appendShown(m_follower.reload(m_registry, clientLogger().index()));
}

void View::setFilter(int level, bool on)
{
    m_filters[level] = on;
    refresh();
}

void View::onFineFilterUpdate(bool on)
{
    setFilter(0, on);
}

void View::onInfoFilterUpdate(bool on)
{
    setFilter(1, on);
}

void View::onWarningFilterUpdate(bool on)
{
    setFilter(2, on);
}

void View::onErrorFilterUpdate(bool on)
{
    setFilter(3, on);
}

bool View::onSaveLogPressed()
{
    const QString fileName = quorva::gui::prompter().saveFileName(
        this, tr("Save log to file"), QStringLiteral("."), tr("Quorva log files (*.wpn)"));
    if (fileName.isEmpty()) {
        return false;
    }
    try {
        quorva::io::serialization::XmlWriter writer;
        writer.beginElement("QuorvaLog");
        writeLogger(writer, clientLogger());
        writer.endElement();
        writer.save(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(
            this, tr("Error"), tr("Error saving log: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void View::onClearLogPressed()
{
    clientLogger().clear();
    refresh();
}

} // namespace tirsel::windows::log
