// A program that uses the update library the way an application does: only the shared library
// and its exported header.
#include "updateclient/Update.h"

#include <cstdio>
#include <string>

// Connects, asks once for the version of the given product and prints the outcome as a single
// line, which a test compares as a whole.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <endpoint> <product>\n", argv[0]);
        return 2;
    }
    kelm::update::client::Update update;
    int closed = 0;
    update.setConnectionClosedCb([&closed] { ++closed; });

    kelm::update::client::ConnectionParameters parameters;
    parameters.endpoint = argv[1];
    const bool connected = update.connect(parameters);
    int major = 0, minor = 0, patch = 0, build = 0;
    std::string link, password, changes;
    // Without a connection no query is made and status is -1.
    const int status = connected && update.isConnected()
                           ? update.getVersionInfo2(argv[2], &major, &minor, &patch, &build, &link,
                                                    &password, &changes)
                           : -1;
    // Disconnecting before the output lets the closed callback be counted in the printed line.
    update.disconnect();
    std::printf("connected=%d status=%d version=%d.%d.%d.%d link=%s changes=%s closed=%d\n",
                connected ? 1 : 0, status, major, minor, patch, build, link.c_str(),
                changes.c_str(), closed);
    // The exit code is 0 only if both connecting and the query succeeded.
    return connected && status == 0 ? 0 : 1;
}
