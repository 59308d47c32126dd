#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace quorva::com::server {

// The server program's only window: the console echo of the server's loggers. The document keeps
// the newest MaxLines lines of at most MaxLineLength characters each, so it stays bounded in size
// whatever is logged. Closing it while the server runs stops the server first and quits the
// application a second later; otherwise the window closes at once.
class MyLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaxLines = 10000;
    static constexpr int MaxLineLength = 1024;

    // isRunning and stop reach the camera server; tests pass their own.
    MyLogView(std::function<bool()> isRunning, std::function<void()> stop,
              QWidget* parent = nullptr);

    // Appends one line, a longer one cut with a mark; safe to call from any thread (queued to the
    // window's thread).
    void appendLineFromAnyThread(const QString& line);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> m_isRunning;
    std::function<void()> m_stop;
};

} // namespace quorva::com::server
