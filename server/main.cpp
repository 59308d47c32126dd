// The camera server program: the server with its log window, or headless without a display.
// SIGTERM and SIGINT close the window like the user would.

#include <QApplication>
#include <QCoreApplication>
#include <clocale>

#include "server/Server.h"
#include "server/ServerProgram.h"
#include "server/TerminationSignals.h"

int main(int argc, char** argv)
{
    using quorva::com::server::Server;
    using quorva::com::server::ServerProgram;
    // Built first, so that every component exists and logs into the registry from the start.
    Server& server = Server::singleton();

    ServerProgram::chooseDisplayFallback();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName("Kelm");
    QCoreApplication::setOrganizationDomain("kelm.example");
    QCoreApplication::setApplicationName("Quorva Server");

    ServerProgram program(server, ServerProgram::isHeadless());
    quorva::com::server::TerminationSignals signals;
    QObject::connect(&signals, &quorva::com::server::TerminationSignals::terminationRequested,
                     &program.window(), &QWidget::close);

    if (const auto code = program.start()) {
        return *code;
    }
    const int result = QApplication::exec();
    // The close path has stopped the server; a ServerShutdown may have stopped it before.
    server.stop();
    return result;
}
