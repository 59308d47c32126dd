#pragma once

namespace quorva::database {

class Database;

// Published by the database when its comparator changes; advanced is true while the selected
// comparator is the one that compares inner contours (the analyzer extracts them only then).
struct ComparatorNotificationEvent {
    Database* source = nullptr;
    bool advanced = false;
};

} // namespace quorva::database
