// The whole program run as main runs it: connected to a real camera server and streaming every
// part, the user closes the main window; the event loop ends with 0 and the teardown (main
// window, then the project with its connected client) leaves nothing behind.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>

#include "client/gui/Application.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/gui/ScriptedPrompter.h"

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    quorva::gui::Application application(argc, argv);
    dolvane::Program::setApplicationNames();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    auto server = std::make_unique<dolvane::test::InProcessServer>();

    // Connecting fetched the server's settings, so the project is modified: the user discards.
    quorva::test::ScopedPrompter prompter;
    prompter->answers << QMessageBox::Discard;

    dolvane::Program::start({"Dolvane"});
    dolvane::MainWindow::singleton().show();
    quorva::com::client::Client& client = dolvane::project::Project::singleton().client();
    server->connect(client);
    client.setStreamingConfig(15);

    // Close once frames stream in; give up (and fail) if none come.
    struct Frames : quorva::util::Listener<quorva::com::client::UpdateEvent> {
        std::atomic<int> count{0};
        void onEvent(const quorva::com::client::UpdateEvent& event) override
        {
            if (event.kind == quorva::com::client::UpdateEvent::NewData) {
                ++count;
            }
        }
    } frameCounter;
    client.addListener(&frameCounter);
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (frameCounter.count.load() >= 5 || ++polls > 600) {
            poll.stop();
            dolvane::MainWindow::singleton().close();
        }
    });
    poll.start(50);
    const int code = QApplication::exec();
    const bool connected = client.state() == quorva::com::client::Client::Connected;
    const int frames = frameCounter.count.load();
    client.removeListenerAndWait(&frameCounter);
    dolvane::Program::tearDown();
    server.reset();

    // The only question is the one about the modified project.
    const bool askedOnce = prompter->prompts.size() == 1;
    if (code != 0 || frames < 5 || !connected || !askedOnce) {
        std::fprintf(stderr, "exit code %d, %d frames, connected at close %d, %d prompts\n", code,
                     frames, connected ? 1 : 0, int(prompter->prompts.size()));
        return 1;
    }
    return 0;
}
