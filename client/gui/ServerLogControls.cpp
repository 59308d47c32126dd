#include "client/gui/ServerLogControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

#include "client/gui/ServerLogFollower.h"

namespace quorva::gui {

bool updateServerLogControls(ServerLogFollower& follower, QAbstractButton& streamingButton,
                             QComboBox& loggerBox)
{
    const ServerLogFollower::Step step = follower.step(streamingButton.isChecked());
    streamingButton.setEnabled(step.connected);
    if (!step.loggersListed && !step.reloadWanted) {
        return false;
    }
    // Only replaced loggers keep the choice: a fresh listing shows the first mirrored logger, as
    // a cleared and refilled box selects its first entry.
    const bool keepSelection = !step.loggersListed;
    const int chosen = loggerBox.currentIndex();
    const QStringList names = follower.loggerNames();
    const QSignalBlocker blocker(&loggerBox);
    loggerBox.clear();
    loggerBox.addItems(names);
    if (keepSelection && chosen >= 0 && chosen < loggerBox.count()) {
        loggerBox.setCurrentIndex(chosen);
    }
    return true;
}

} // namespace quorva::gui
