// The camera server program: the server with its log window, or headless with
// QT_QPA_PLATFORM=offscreen. SIGTERM and SIGINT close the window like the user would.

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include "server/MyLogView.h"
#include "server/Server.h"
#include "server/StdoutRedirector.h"
#include "server/TerminationSignals.h"
#include "vision/Exception.h"
#include "vision/Version.h"

namespace {

bool isHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

} // namespace

int main(int argc, char** argv)
{
    using quorva::com::server::Server;
    // Built first, so that every component exists and logs into the registry from the start.
    Server& server = Server::singleton();

    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName("Kelm");
    QCoreApplication::setOrganizationDomain("kelm.example");
    QCoreApplication::setApplicationName("Quorva Server");

    quorva::com::server::MyLogView window([&server] { return server.isServing(); },
                                          [&server] { server.stop(); });
    window.setWindowTitle(
        QString("%1 %2").arg(QCoreApplication::applicationName(),
                             QString::fromStdString(quorva::Version::singleton().text())));

    std::unique_ptr<quorva::com::server::StdoutRedirector> redirector;
    try {
        redirector = std::make_unique<quorva::com::server::StdoutRedirector>(
            [&window](const std::string& line) {
                window.appendLineFromAnyThread(QString::fromStdString(line));
            });
    } catch (const quorva::Exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
    }

    quorva::com::server::TerminationSignals signals;
    QObject::connect(&signals, &quorva::com::server::TerminationSignals::terminationRequested,
                     &window, &QWidget::close);

    window.setFixedSize(450, 350);
    window.show();

    try {
        server.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        std::fflush(stderr);
        if (isHeadless()) {
            // Nobody would see the window: end instead of idling.
            server.stop();
            redirector.reset();
            return 1;
        }
    }

    const int result = QApplication::exec();
    // The close path has stopped the server; a ServerShutdown may have stopped it before.
    server.stop();
    redirector.reset();
    return result;
}
