#pragma once

#include <QThread>
#include <functional>

namespace tirsel::project {

// The automatic run's thread: calls its callable once. Deleted on the GUI thread after it has
// finished.
class AutoTestThread : public QThread {
    Q_OBJECT

public:
    explicit AutoTestThread(std::function<void()> body, QObject* parent = nullptr);

protected:
    void run() override;

private:
    std::function<void()> m_body;
};

} // namespace tirsel::project
