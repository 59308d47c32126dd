#pragma once

class QAbstractButton;
class QComboBox;

namespace quorva::gui {

class ServerLogFollower;

// GUI thread, one update of a server log view (before it takes the follower's pending entries):
// the server's streaming follows `streamingButton` (checked: wanted), which is enabled while
// connected, and `loggerBox` lists the mirrored loggers afresh when streaming has just begun
// (the first one chosen) or when they were replaced under the shown one (the choice kept while
// the new list has it); the box's signals stay blocked meanwhile. True when the box was filled:
// the view then shows the box's current logger again.
bool updateServerLogControls(ServerLogFollower& follower, QAbstractButton& streamingButton,
                             QComboBox& loggerBox);

} // namespace quorva::gui
