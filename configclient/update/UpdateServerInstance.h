#pragma once

namespace kelm::update::qt {
class Server;
}

namespace dolvane {

// Creates the program's one update-check object (after the start-up settings are imported,
// before the main window is built). Null when it cannot be created.
void createUpdateServer();
// Deletes it (after the main window) and clears the pointer.
void destroyUpdateServer();
// The update-check object, or null.
kelm::update::qt::Server* updateServer();

} // namespace dolvane
