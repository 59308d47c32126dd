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
      m_loggerBox(new QComboBox(this)), m_updateBox(new QCheckBox(QStringLiteral("Update"), this))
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
    if (m_streaming.load() || m_awaitingOn.load()) {
        m_client.setServerLogging(false);
    }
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
    m_reloadWanted.store(false);
    QStringList lines;
    {
        // The whole reload under the data lock: the receive thread logs every pushed entry into
        // the mirror under it, so no entry lands between the copy of the ring and the start of
        // queueing, and no ConfigLogging answer replaces the loggers half-way.
        Lock lock(m_client.dataLock);
        lines = formatLogLines(m_follower.reload(m_client.serverLogs(), index));
    }
    log::appendLogLines(*m_text, lines);
}

void View::onEvent(const quorva::com::client::UpdateEvent& event)
{
    using quorva::com::client::UpdateEvent;
    if (event.kind == UpdateEvent::ServerLogsReplaced) {
        m_logsReplaced.store(true);
        postUpdate();
        return;
    }
    if (event.kind != UpdateEvent::ConnectionChanged) {
        return;
    }
    if (m_client.state() != Client::Connected) {
        m_streaming.store(false);
        m_awaitingOn.store(false);
    }
    postUpdate();
}

void View::onEvent(const quorva::logging::LogEvent& event)
{
    switch (m_follower.offer(event)) {
    case quorva::gui::LogFollower::Offer::Queued:
        postUpdate();
        break;
    case quorva::gui::LogFollower::Offer::Stale:
        m_reloadWanted.store(true);
        postUpdate();
        break;
    case quorva::gui::LogFollower::Offer::Ignored:
        break;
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
    const bool connected = m_client.state() == Client::Connected;
    m_updateBox->setEnabled(connected);
    const bool replaced = m_logsReplaced.exchange(false);
    if (!connected) {
        m_streaming.store(false);
        m_awaitingOn.store(false);
    } else if (m_updateBox->isChecked() && !m_streaming.load() && !m_awaitingOn.load()) {
        // The client returns at once; the answer fills the mirror and is noticed here.
        m_client.setServerLogging(true);
        m_awaitingOn.store(true);
    } else if (!m_updateBox->isChecked() && (m_streaming.load() || m_awaitingOn.load())) {
        m_client.setServerLogging(false);
        m_streaming.store(false);
        m_awaitingOn.store(false);
    }
    if (replaced && m_awaitingOn.exchange(false)) {
        m_streaming.store(true);
        refillLoggerBox(false);
    }
    if (m_reloadWanted.exchange(false)) {
        // The mirror's loggers were replaced since the box was filled: the chosen one stays.
        refillLoggerBox(true);
    }
    log::appendLogLines(*m_text, formatLogLines(m_follower.takePending()));
}

void View::refillLoggerBox(bool keepSelection)
{
    const int chosen = m_loggerBox->currentIndex();
    QStringList names;
    {
        Lock lock(m_client.dataLock);
        quorva::logging::Logging& mirror = m_client.serverLogs();
        const std::int32_t count = mirror.loggerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            const quorva::logging::Logger* logger = mirror.loggerAt(i);
            names.push_back(logger != nullptr ? QString::fromStdString(logger->name()) : QString());
        }
    }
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
