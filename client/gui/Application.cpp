/*
 * Wraps Qt's event delivery so that an exception from a handler ends in an error box instead of
 * leaving notify().
 */
#include "client/gui/Application.h"

#include <QWidget>
#include <clocale>
#include <exception>

#include "client/gui/Exception.h"
#include "client/gui/Prompter.h"

namespace quorva::gui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Comes after the base constructor, because on Unix QApplication sets the process locale from
    // the environment.
    std::setlocale(LC_NUMERIC, "C");
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

void Application::reportCurrentException()
{
    QString text;
    try {
        // Rethrows the exception being handled to sort it by type. Outside a catch block there is
        // none, and this would end the program.
        throw;
    } catch (const quorva::gui::Exception& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error.");
    }
    // A failure inside the prompter itself must not escape either.
    try {
        prompter().critical(QApplication::activeWindow(), QStringLiteral("Error"), text);
    } catch (...) {
    }
}

} // namespace quorva::gui
