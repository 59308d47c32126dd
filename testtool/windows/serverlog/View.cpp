#include "testtool/windows/serverlog/View.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "client/Client.h"
#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"
#include "testtool/windows/LogButtons.h"
#include "testtool/windows/serverlog/LogList.h"
#include "vision/concurrent/Lock.h"
#include "vision/logging/Logging.h"

namespace tirsel::windows::serverlog {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {
const char* const SettingsGroup = "serverlogs";
const std::array<const char*, 4> FilterKeys{"logFine", "logInfo", "logWarning", "logFatal"};
const char* const UpdateKey = "update";

quorva::logging::Logging& mirrorOf(Client& client)
{
    quorva::concurrent::Lock lock(client.dataLock);
    return client.serverLogs();
}
} // namespace

View::View(QWidget* parent, Client* client)
    : QWidget(parent), m_client(client != nullptr ? *client : project::Project::singleton().client),
      m_stream(m_client)
{
    m_list = new LogList(this);
    m_list->setWhatsThis(QStringLiteral(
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

    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    for (int level = 0; level < 4; ++level) {
        m_filters[level] = settings.value(QLatin1String(FilterKeys[level]), true).toBool();
    }
    m_streamingButton->setChecked(settings.value(QLatin1String(UpdateKey), true).toBool());
    settings.endGroup();

    m_filterButtons = makeLevelFilterButtons(this, m_filters);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (QToolButton* button : m_filterButtons) {
        row->addWidget(button);
    }
    row->addStretch();
    row->addWidget(m_streamingButton);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Log"), this));
    row->addSpacing(5);
    row->addWidget(m_selector);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_list);

    connect(m_filterButtons[0], &QToolButton::toggled, this, &View::onFineFilterUpdate);
    connect(m_filterButtons[1], &QToolButton::toggled, this, &View::onInfoFilterUpdate);
    connect(m_filterButtons[2], &QToolButton::toggled, this, &View::onWarningFilterUpdate);
    connect(m_filterButtons[3], &QToolButton::toggled, this, &View::onErrorFilterUpdate);
    connect(m_streamingButton, &QToolButton::toggled, this, &View::onUpdateChanged);
    connect(m_selector, &QComboBox::currentIndexChanged, this, &View::onLogChanged);

    m_client.addListener(static_cast<quorva::util::Listener<UpdateEvent>*>(this));
    mirrorOf(m_client).addListener(
        static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(this));
    // A client connected before the view was built starts the streaming as a connection would.
    postUpdate();
}

View::~View()
{
    // Neither wait runs under the data lock: the listeners' callers hold it.
    m_client.removeListenerAndWait(static_cast<quorva::util::Listener<UpdateEvent>*>(this));
    mirrorOf(m_client).removeListenerAndWait(
        static_cast<quorva::util::Listener<quorva::logging::LogEvent>*>(this));
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    for (int level = 0; level < 4; ++level) {
        settings.setValue(QLatin1String(FilterKeys[level]), m_filters[level]);
    }
    settings.setValue(QLatin1String(UpdateKey), m_streamingButton->isChecked());
    settings.endGroup();
    try {
        m_stream.stop();
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
    }
}

void View::onEvent(const UpdateEvent& event)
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
    // Notices arriving before the event is handled are taken up by that one event.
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
    try {
        handleUpdate();
    } catch (const std::exception& e) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QString::fromLocal8Bit(e.what()));
    }
}

void View::handleUpdate()
{
    const quorva::gui::ServerLogFollower::Step step = m_stream.step(m_streamingButton->isChecked());
    m_streamingButton->setEnabled(step.connected);
    if (step.loggersListed) {
        refillSelector(false);
    } else if (step.reloadWanted) {
        // The mirror's loggers were replaced since the selector was filled.
        refillSelector(true);
    }
    // Taken after any reload: what a reload showed is no longer pending.
    appendShown(m_stream.takePending());
}

void View::refillSelector(bool keepSelection)
{
    const int chosen = m_selector->currentIndex();
    const QStringList names = m_stream.loggerNames();
    {
        const QSignalBlocker blocker(m_selector);
        m_selector->clear();
        m_selector->addItems(names);
        if (keepSelection && chosen >= 0 && chosen < m_selector->count()) {
            m_selector->setCurrentIndex(chosen);
        }
    }
    m_selector->setEnabled(m_selector->count() > 0);
    onLogChanged(m_selector->currentIndex());
}

void View::onLogChanged(int index)
{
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
    if (!entries) {
        return;
    }
    m_list->clear();
    appendShown(*entries);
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

void View::onUpdateChanged(bool)
{
    postUpdate();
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

} // namespace tirsel::windows::serverlog
