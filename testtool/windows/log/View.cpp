/*
 * Shows the entries of one logger and lets the user save or clear them. A log event is offered to
 * m_follower on the logging thread; m_notices then brings an event to the GUI thread, where
 * customEvent takes the pending entries and appends them. refresh() is the other path: it empties
 * the list and reloads the follower from the logger. Clearing ends in refresh(), while saving
 * reads the logger itself, so the level filters do not affect the file.
 */
#include "testtool/windows/log/View.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QToolButton>

#include <exception>
#include <filesystem>
#include <string>

#include "client/gui/Prompter.h"
#include "testtool/windows/LogButtons.h"
#include "testtool/windows/log/LogFile.h"
#include "testtool/windows/serverlog/LogList.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/LogEvent.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"

namespace tirsel::windows::log {

namespace {
const char* const LoggerName = "Client";
} // namespace

// A null registry selects the singleton. Only a reference is kept, so a registry passed in must
// outlive the view.
View::View(QWidget* parent, quorva::logging::Logging* registry)
    : FilteredLogView(parent, SettingsKeys::Logs::filters),
      m_registry(registry != nullptr ? *registry : quorva::logging::Logging::singleton()),
      m_notices(this)
{
    list()->setWhatsThis(QStringLiteral(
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

    QHBoxLayout* row = addFilterRow();
    row->addWidget(m_saveButton);
    row->addWidget(m_clearButton);

    connect(m_saveButton, &QToolButton::released, this, &View::onSaveLogPressed);
    connect(m_clearButton, &QToolButton::released, this, &View::onClearLogPressed);

    // Entries logged from now on are shown: the follower starts queueing here, and what the
    // ring already holds waits for the next refresh.
    m_follower.reload(m_registry, clientLogger().index());
    // Any thread, under the entry's logger lock.
    m_notices.listen<quorva::logging::LogEvent>(
        m_registry, [this](const quorva::logging::LogEvent& event) {
            return m_follower.offer(event) == quorva::gui::LogFollower::Offer::Queued ? 0 : -1;
        });
}

View::~View()
{
    // Detached while all members still exist: the listener uses m_follower through this and may be
    // called on other threads.
    m_notices.detach();
}

quorva::logging::Logger& View::clientLogger() const
{
    return m_registry.getLogger(LoggerName);
}

void View::customEvent(QEvent* event)
{
    if (!m_notices.take(event)) {
        QWidget::customEvent(event);
        return;
    }
    appendShown(m_follower.takePending());
}

void View::refresh()
{
    // Emptied first, because reload() hands over what the logger holds, including entries already
    // in the list.
    list()->clear();
    appendShown(m_follower.reload(m_registry, clientLogger().index()));
}

bool View::onSaveLogPressed()
{
    const QString fileName = quorva::gui::prompter().saveFileName(
        this, tr("Save log to file"), QStringLiteral("."), tr("Quorva log files (*.wpn)"));
    // An empty name means that no file was chosen, so the method ends without an error message.
    if (fileName.isEmpty()) {
        return false;
    }
    try {
        quorva::io::serialization::XmlWriter writer;
        // writeLogger must run between beginElement and endElement, so that the log lies inside
        // the root element, which is closed before saving.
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
    // Cleared before the refresh, which would otherwise load the old entries again.
    clientLogger().clear();
    refresh();
}

} // namespace tirsel::windows::log
