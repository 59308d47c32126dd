#pragma once

#include <QApplication>

namespace quorva::gui {

// The application object of both client programs. No exception leaves an event handler or a
// slot run from one: notify() catches it and shows its text in a critical box titled "Error"
// through the prompter. After construction LC_NUMERIC is "C", so numbers in files and labels do
// not depend on the user's locale.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of the exception being handled (call from a catch block) in the "Error"
    // box; used by notify() and by code that catches outside the event loop.
    static void reportCurrentException();
};

} // namespace quorva::gui
