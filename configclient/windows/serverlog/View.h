#pragma once

#include <QWidget>

#include "client/gui/NoticePoster.h"
#include "client/gui/ServerLogFollower.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QTextEdit;

namespace quorva::com::client {
class Client;
}

namespace dolvane::windows::serverlog {

// The connected camera server's log, from the protocol client's mirror of the server's loggers.
// "Update" switches the server's log streaming on and off; a box chooses the mirrored logger.
class View : public QWidget {
    Q_OBJECT
public:
    // Follows the given protocol client (which must outlive the view).
    View(quorva::com::client::Client& client, QWidget* parent = nullptr);
    // Stops listening; switches the server's streaming off when this view switched it on.
    ~View() override;

    QSize sizeHint() const override;

    QTextEdit* text() const { return m_text; }
    QComboBox* loggerBox() const { return m_loggerBox; }
    QCheckBox* updateBox() const { return m_updateBox; }
    bool isStreaming() const { return m_stream.isStreaming(); }
    int currentLogger() const { return m_stream.current(); }

public slots:
    void onUpdateChanged(int state);
    void onLogChanged(int index);

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    QTextEdit* m_text;
    QComboBox* m_loggerBox;
    QCheckBox* m_updateBox;
    quorva::gui::ServerLogFollower m_stream;
    // A connection change, an "Update" change or queued lines: one event for all that waits.
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::windows::serverlog
