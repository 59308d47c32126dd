// A host that never answers on a loopback port, for the connect journeys under Xvfb: listens
// with a full queue until it is killed. Usage: tirsel_silent_host <port>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "tests/support/SilentListener.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <port>\n", argv[0]);
        return 2;
    }
    const quorva::test::SilentListener hole(static_cast<std::uint16_t>(std::atoi(argv[1])));
    if (!hole.ok()) {
        std::perror("listen");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
