/*
 * Runs one Checker::check() on its own thread and shares ownership of the Checker, which therefore
 * lives at least as long as the thread object.
 */
#include "configclient/update/BackgroundThread.h"

#include <utility>

#include "configclient/update/Checker.h"
#include "configclient/update/Server.h"

namespace kelm::update::qt {

BackgroundThread::BackgroundThread(Server* server, std::shared_ptr<Checker> checker,
                                   QString productId)
    : QThread(server), m_checker(std::move(checker)), m_productId(std::move(productId))
{
    setObjectName(QStringLiteral("checkUpdateThread"));
}

BackgroundThread::~BackgroundThread()
{
    // Destroying a QThread that still runs is fatal, so this blocks until run() has returned.
    wait();
}

void BackgroundThread::run()
{
    m_checker->check(m_productId);
}

} // namespace kelm::update::qt
