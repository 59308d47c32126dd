#include "testtool/client/Client.h"

#include <QEventLoop>
#include <QMessageBox>
#include <thread>

#include "client/gui/Prompter.h"

namespace tirsel::client {

Client::Client(quorva::com::ConnectionTester* tester)
    : quorva::com::client::Client(Mode::TestTool, tester)
{
}

Client::~Client() = default;

bool Client::askImageOverridden()
{
    // The answer may take up to the client's time-outs: the GUI thread keeps painting meanwhile
    // instead of blocking on the network.
    bool overridden = false;
    QEventLoop loop;
    std::thread asker([&] {
        overridden = requestImageOverridden();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    asker.join();
    return overridden;
}

bool Client::disconnect()
{
    // Only a live connection can leave the camera on a tool image; an answer from an earlier
    // connection says nothing about the server now.
    if (state() == Connected && askImageOverridden() && state() == Connected) {
        const QMessageBox::StandardButton answer = quorva::gui::prompter().question(
            nullptr, QStringLiteral("Reset camera image?"),
            QStringLiteral("The original image sensor data is still overridden with user image "
                           "data. Do you want to reset the image source?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton,
            QMessageBox::Warning);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
            return false; // Cancel, or the box closed otherwise: the connection stays
        }
        if (answer == QMessageBox::Yes) {
            unsetCameraSource();
            // Answered only after the reset has reached the server, so the disconnect below
            // cannot overtake it.
            askImageOverridden();
        }
    }
    quorva::com::client::Client::disconnect();
    return true;
}

} // namespace tirsel::client
