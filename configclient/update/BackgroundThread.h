#pragma once

#include <QString>
#include <QThread>

#include <memory>

namespace kelm::update::qt {

class Checker;
class Server;

// Runs one synchronous update check. A child of the update-check object named
// "checkUpdateThread"; deleted on the GUI thread once it has finished.
class BackgroundThread : public QThread {
    Q_OBJECT
public:
    BackgroundThread(Server* server, std::shared_ptr<Checker> checker, QString productId);
    // Only a finished thread is deleted (the update-check object leaves a running one alone).
    ~BackgroundThread() override;

protected:
    void run() override;

private:
    std::shared_ptr<Checker> m_checker;
    QString m_productId;
};

} // namespace kelm::update::qt
