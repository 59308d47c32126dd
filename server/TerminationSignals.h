#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorva::com::server {

// Turns SIGTERM and SIGINT into the Qt signal terminationRequested() on the GUI thread (through a
// self-pipe), so that they take the same path as closing the window.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorva::com::server
