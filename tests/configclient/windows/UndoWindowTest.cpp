// The undo window on the project's undo stack, in the real main window, offscreen.
#include "configclient/windows/undo/Window.h"

#include <QAction>
#include <QSettings>
#include <QTest>
#include <QUndoStack>
#include <QUndoView>

#include "configclient/Actions.h"
#include "configclient/MainWindow.h"
#include "configclient/project/Project.h"
#include "configclient/windows/undo/View.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/ProgramSession.h"
#include "tests/configclient/PushGainChange.h"

using dolvane::MainWindow;
using dolvane::project::Project;

namespace {

// Reads the gain back from the project's client, not from a command, so the checks show that undo
// and redo reached the configuration.
std::int32_t gain()
{
    return Project::singleton().client().cameraConfig().Gain;
}

// The texts the undo view lists, the empty state first.
QStringList listed(QUndoView* view)
{
    QStringList texts;
    // Row r stands for the stack with r commands applied, so n commands give n + 1 rows.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        texts.push_back(view->model()->index(row, 0).data().toString());
    }
    return texts;
}

} // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_session.start(); }
    void cleanup() { m_session.end(); }

    void listFollowsTheStackAndAClickReturnsToAnEarlierState()
    {
        MainWindow& window = MainWindow::singleton();
        dolvane::windows::undo::Window* dock = window.undoWindow();
        QCOMPARE(dock->objectName(), QStringLiteral("UndoWindow"));
        QCOMPARE(dock->windowTitle(), QStringLiteral("Undo"));
        QUndoView* view = dock->view()->undoView();
        // Compares addresses: the view must show the project's own stack, not another one that
        // happens to hold the same commands.
        QCOMPARE(view->stack(), &Project::singleton().undoStack());
        QCOMPARE(dock->view()->sizeHint(), QSize(150, 150));
        QCOMPARE(listed(view), QStringList{"<empty>"});

        // The starting gain is read, not assumed, so that undoing all three commands can be
        // checked against it.
        const std::int32_t original = gain();
        dolvane::test::pushGainChange("Change gain to 3", 3);
        dolvane::test::pushGainChange("Change gain to 5", 5);
        dolvane::test::pushGainChange("Change gain to 8", 8);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into more macro arguments.
        QCOMPARE(listed(view), (QStringList{"<empty>", "Change gain to 3", "Change gain to 5",
                                            "Change gain to 8"}));
        QCOMPARE(view->currentIndex().row(), 3);

        // Choosing the first command undoes the two later ones, each sending its old record.
        view->setCurrentIndex(view->model()->index(1, 0));
        // From index 3 to 1 the stack undoes the command for 8, then the one for 5, which leaves
        // the gain at 3.
        QCOMPARE(Project::singleton().undoStack().index(), 1);
        QCOMPARE(gain(), 3);
        view->setCurrentIndex(view->model()->index(0, 0));
        QCOMPARE(gain(), original);
        // And a later entry redoes them again.
        view->setCurrentIndex(view->model()->index(3, 0));
        QCOMPARE(gain(), 8);

        // Undo through the stack moves the mark in the list.
        Project::singleton().undoStack().undo();
        QCOMPARE(view->currentIndex().row(), 2);
        // Clearing deletes the commands without undoing them; just the row of the empty state
        // stays.
        Project::singleton().undoStack().clear();
        QCOMPARE(listed(view), QStringList{"<empty>"});
    }

    void languageChangeRetitles()
    {
        dolvane::windows::undo::Window* dock = MainWindow::singleton().undoWindow();
        // A wrong title is set first; otherwise a title that is already right would let the check
        // pass even if the language change did nothing.
        dock->setWindowTitle(QStringLiteral("stale"));
        kelm::qt::translation::Manager::singleton().setLanguage(QStringLiteral("en"));
        QCOMPARE(dock->windowTitle(), QStringLiteral("Undo"));
    }

private:
    dolvane::test::ProgramSession m_session;
};

DOLVANE_TEST_MAIN(UndoWindowTest)
#include "UndoWindowTest.moc"
