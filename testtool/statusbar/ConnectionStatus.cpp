/*
 * Keeps two labels in step with the client's connection and shows a balloon for each handled
 * change. The notice member is set up in the constructor for ConnectionChanged alone; its events
 * come back to customEvent(), which calls refresh(). The state is read from the client at that
 * moment and not from the event, so the widget shows the state as it is when the event is handled.
 */
#include "testtool/statusbar/ConnectionStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "platform/kelm_qt/gui/widgets/BalloonToolTip.h"
#include "testtool/project/Project.h"

namespace tirsel::statusbar {

using kelm::qt::gui::widgets::BalloonToolTip;
using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

ConnectionStatus::ConnectionStatus(project::Project& project, QWidget* parent)
    : QWidget(parent), m_project(project), m_icon(new QLabel(this)), m_text(new QLabel(this)),
      m_notices(project.client, this, {UpdateEvent::ConnectionChanged})
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    layout->addSpacing(10);
    // Camera names and addresses come from project files: shown as they are, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    // The start state is written straight into the labels; going through refresh() would also pop
    // up a balloon while the widget is being built.
    m_icon->setPixmap(QPixmap(QStringLiteral(":/icons/disconnect.png")));
    m_text->setText(tr("Disconnected"));
}

void ConnectionStatus::refresh()
{
    const project::Project& project = m_project;
    const QString camera = project.cameraSettings.name + QStringLiteral(" (") +
                           project.cameraSettings.address + QLatin1Char(')');
    // Balloons take a screen position: 20 pixels right of the text label's top left corner and 2
    // above it.
    const QPoint at = m_text->mapToGlobal(QPoint(20, -2));
    if (project.client.state() == Client::Connected) {
        m_icon->setPixmap(QPixmap(QStringLiteral(":/icons/connect.png")));
        m_text->setText(tr("Connected to ") + camera);
        BalloonToolTip::information(
            window(), tr("Connected to Quorva Server"),
            tr("Tirsel has successfully connected to Quorva Server running on ") + camera +
                QLatin1Char('.'),
            at);
    } else {
        m_icon->setPixmap(QPixmap(QStringLiteral(":/icons/disconnect.png")));
        m_text->setText(tr("Disconnected"));
        BalloonToolTip::critical(
            window(), tr("Disconnected from Quorva Server"),
            tr("Tirsel lost the connection to Quorva Server or has been disconnected."), at);
    }
}

void ConnectionStatus::customEvent(QEvent* event)
{
    std::uint32_t kinds = 0;
    // The kinds need no check, as ConnectionChanged is the only one asked for; an event that
    // take() does not accept changes nothing.
    if (m_notices.take(event, kinds)) {
        refresh();
    }
}

} // namespace tirsel::statusbar
