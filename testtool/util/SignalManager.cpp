/*
 * Relays show requests and progress messages: a slot called by a producer emits the matching
 * signal to whatever is connected. A single hub sits behind a function-local static pointer, made
 * on first use and deleted on demand. The arguments are not inspected on the way, so an expired
 * weak reference is passed on and left to the receiver to handle.
 */
#include "testtool/util/SignalManager.h"

namespace tirsel::util {

SignalManager::SignalManager()
{
    // Before the first connection: the automatic run emits progress on its own thread.
    qRegisterMetaType<tirsel::util::SignalManager::Role>("tirsel::util::SignalManager::Role");
    qRegisterMetaType<quorva::image::ImageWPtrConst>("quorva::image::ImageWPtrConst");
    qRegisterMetaType<quorva::analysis::FrameWPtrConst>("quorva::analysis::FrameWPtrConst");
    qRegisterMetaType<quorva::database::MatchingsWPtrConst>("quorva::database::MatchingsWPtrConst");
}

SignalManager::~SignalManager() = default;

std::unique_ptr<SignalManager>& SignalManager::instance()
{
    static std::unique_ptr<SignalManager> hub;
    return hub;
}

SignalManager* SignalManager::singleton()
{
    std::unique_ptr<SignalManager>& hub = instance();
    if (!hub) {
        // The constructor is private, so std::make_unique could not call it; this member can.
        hub.reset(new SignalManager);
    }
    return hub.get();
}

void SignalManager::destroySingleton()
{
    // Qt drops the hub's connections with it, so a hub made later starts with none.
    instance().reset();
}

void SignalManager::onReceiveData(tirsel::util::SignalManager::Role role, const QVariant& data)
{
    emit distributeData(role, data);
}

void SignalManager::onShowImage(quorva::image::ImageWPtrConst image)
{
    emit showImage(image);
}

void SignalManager::onShowMatchings(quorva::database::MatchingsWPtrConst matchings)
{
    emit showMatchings(matchings);
}

void SignalManager::onShowObjects(quorva::image::ImageWPtrConst image,
                                  quorva::analysis::FrameWPtrConst frame,
                                  quorva::database::MatchingsWPtrConst matchings, int objectIndex)
{
    emit showObjects(image, frame, matchings, objectIndex);
}

void SignalManager::onShowNothing()
{
    emit showNothing();
}

} // namespace tirsel::util
