/*
 * Follows the server's logs and shows the entries of the selected one. Button changes and the
 * stream's notices don't touch the list directly: they arrive as a posted event, and customEvent
 * turns it into one update of controls and list. That update reloads the list if the controls call
 * for it and then appends what has been pushed since. Choosing another log reloads at once.
 */
#include "testtool/windows/serverlog/View.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <exception>

#include "client/Client.h"
#include "client/gui/Prompter.h"
#include "client/gui/ServerLogControls.h"
#include "testtool/windows/LogButtons.h"
#include "testtool/windows/serverlog/LogList.h"

namespace tirsel::windows::serverlog {

using quorva::com::client::Client;

View::View(Client& client, QWidget* parent)
    : FilteredLogView(parent, SettingsKeys::ServerLogs::filters), m_client(client),
      m_stream(m_client), m_notices(this)
{
    list()->setWhatsThis(QStringLiteral(
        "<b>Server logs window</b><br><br><img src=\":/help/images/logs.png\" "
        "align=\"left\"><div>The server logs window offers Quorva Server's logs in realtime. If "
        "Tirsel is connected to Quorva Server, all logs and newly occured log events are "
        "automatically transferred to Tirsel.<br><br>The server log to be shown can be set up "
        "using the log chosser combobox. The user can define which log entry priorities to be "
        "shown/hidden by using the check buttons above the list view.</div>"));

    m_selector = new QComboBox(this);
    m_selector->setMinimumWidth(100);
    m_selector->setEnabled(false);
    m_selector->setToolTip(QStringLiteral("Select a Quorva Server log"));
    m_selector->setWhatsThis(QStringLiteral(
        "<b>Select a Quorva Server log</b><br><br><img src=\":/help/images/loglist.png\" "
        "align=\"left\"><div>This combobox provides a list of the available Quorva Server logs. "
        "Choose a log to view its entries. All available logs are initially loaded when Tirsel "
        "connects to Quorva Server.</div>"));

    m_streamingButton = makeLogToolButton(
        this, tr("Toggle auto streaming of server log messages."),
        QStringLiteral(":/icons/page_lightning.png"), tr("Server logs auto streaming"),
        tr("If this tool button is checked while Tirsel is connected to Quorva Server, all log "
           "events fired within Quorva Server are additionally streamed to Tirsel and added to "
           "the log list below."));
    m_streamingButton->setCheckable(true);
    m_streamingButton->setEnabled(false);

    // Restored before the signals are connected, so this doesn't trigger onUpdateChanged. The post
    // at the end of the constructor makes the restored state take effect.
    m_streamingButton->setChecked(SettingsKeys::ServerLogs::update.value());

    QHBoxLayout* row = addFilterRow();
    row->addWidget(m_streamingButton);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Log"), this));
    row->addSpacing(5);
    row->addWidget(m_selector);

    connect(m_streamingButton, &QToolButton::toggled, this, &View::onUpdateChanged);
    connect(m_selector, &QComboBox::currentIndexChanged, this, &View::onLogChanged);

    m_stream.listen(m_notices);
    // A client connected before the view was built starts the streaming as a connection would.
    m_notices.post();
}

// Notices are detached first, so that stopping the stream can't post to a view that is being
// destroyed. Exceptions are caught here because one leaving a destructor would end the program.
View::~View()
{
    m_notices.detach();
    SettingsKeys::ServerLogs::update.setValue(m_streamingButton->isChecked());
    try {
        m_stream.stop();
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
    }
}

void View::customEvent(QEvent* event)
{
    // Events that aren't this view's notice go on to the base class.
    if (!m_notices.take(event)) {
        QWidget::customEvent(event);
        return;
    }
    try {
        handleUpdate();
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
    }
}

void View::handleUpdate()
{
    // True means the shown log has to be loaded again. The selector is usable only if it has
    // entries; when empty its index is -1, which onLogChanged ignores.
    if (quorva::gui::updateServerLogControls(m_stream, *m_streamingButton, *m_selector)) {
        m_selector->setEnabled(m_selector->count() > 0);
        onLogChanged(m_selector->currentIndex());
    }
    // Taken after any reload: what a reload showed is no longer pending.
    appendShown(m_stream.takePending());
}

void View::onLogChanged(int index)
{
    // An emptied selector reports -1. The last valid selection is kept, so m_selectedLogger never
    // becomes negative here.
    if (index == -1) {
        return;
    }
    m_selectedLogger = index;
    refresh();
}

void View::refresh()
{
    std::optional<std::vector<quorva::logging::LogEntry>> entries =
        m_stream.reload(m_selectedLogger);
    // Without entries to show, the list keeps its present rows. It is cleared only once the
    // replacement is at hand.
    if (!entries) {
        return;
    }
    list()->clear();
    appendShown(*entries);
}

// The argument isn't needed, since handleUpdate passes the button itself on. Posting puts the work
// on the same path as connection changes and pushed entries.
void View::onUpdateChanged(bool)
{
    m_notices.post();
}

} // namespace tirsel::windows::serverlog
