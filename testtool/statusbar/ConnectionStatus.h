#pragma once

#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"

class QLabel;

namespace tirsel::project {
class Project;
}

namespace tirsel::statusbar {

// Shows whether the project's client is connected: an icon and a text naming the camera, and
// a balloon on each change. Connection notices arrive on the client's threads and are re-read
// on the GUI thread.
class ConnectionStatus : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionStatus(project::Project& project, QWidget* parent = nullptr);

    // Icon, text and balloon from the client's connection state and the camera settings.
    void refresh();

    QLabel* iconLabel() const { return m_icon; }
    QLabel* textLabel() const { return m_text; }

protected:
    void customEvent(QEvent* event) override;

private:
    const project::Project& m_project;
    QLabel* m_icon;
    QLabel* m_text;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace tirsel::statusbar
