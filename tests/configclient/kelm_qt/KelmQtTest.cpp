// The pieces of the maker's Qt library the programs call: translation manager, recent-files
// history, options dialog and page, hyperlink label and balloon tool tip.
#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include "platform/kelm_qt/FileHistory2.h"
#include "platform/kelm_qt/gui/option/Dialog.h"
#include "platform/kelm_qt/gui/option/Page.h"
#include "platform/kelm_qt/gui/widgets/BalloonToolTip.h"
#include "platform/kelm_qt/gui/widgets/HyperLabel.h"
#include "platform/kelm_qt/translation/Manager.h"
#include "tests/support/gui/UrlCatcher.h"

using kelm::qt::FileHistory2;
using kelm::qt::gui::option::Dialog;
using kelm::qt::gui::option::Page;
using kelm::qt::gui::widgets::BalloonToolTip;
using kelm::qt::translation::Manager;

namespace {

// Options page whose answer to apply() is fixed at construction, so a test can play a page that
// accepts or one that refuses. Refused calls are counted as well.
class CountingPage : public Page {
public:
    CountingPage(const QString& title, bool accepts) : m_accepts(accepts) { setTitle(title); }
    bool apply() override
    {
        ++applied;
        return m_accepts;
    }
    int applied = 0;

private:
    bool m_accepts;
};

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the one
// it is named after, and cleanup() runs after every test and row. The language manager and the
// history are singletons, so cleanup() is what keeps one test's state out of the next.
class KelmQtTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The singletons go before the settings are cleared, so that nothing they might store on
        // their way out is left for the next test.
        FileHistory2::destroySingleton();
        Manager::destroySingleton();
        QSettings().clear();
    }

    void languageSwitchInstallsAndRemovesTheCatalogue()
    {
        Manager& manager = Manager::singleton();
        // The German catalogue is looked for beside the test program and has to be there for
        // "Optionen" to be found.
        manager.addSearchPath(QCoreApplication::applicationDirPath());
        manager.addCatalogue("kelmqt_test");
        QSignalSpy changed(&manager, &Manager::languageChanged);
        manager.setLanguage("de");
        QCOMPARE(QCoreApplication::translate("KelmQtTest", "Options"), QString("Optionen"));
        QCOMPARE(manager.language(), QString("de"));
        manager.setLanguage("en");
        QCOMPARE(QCoreApplication::translate("KelmQtTest", "Options"), QString("Options"));
        // A language without catalogue still tells everybody to set their texts again.
        manager.setLanguage("fr");
        // One signal for each of "de", "en" and "fr".
        QCOMPARE(changed.count(), 3);
        QCOMPARE(QCoreApplication::translate("KelmQtTest", "Options"), QString("Options"));
    }

    void historyKeepsTheNewestFirstWithoutDuplicates()
    {
        FileHistory2& history = FileHistory2::singleton();
        // Two more than fit. The newest is f9 below, so MaxFiles is 8: f0 to f9 are added, and f0
        // and f1 drop out.
        for (int i = 0; i < FileHistory2::MaxFiles + 2; ++i) {
            history.add(QFileInfo(QString("/p/f%1.kzr").arg(i)));
        }
        // f5 is still listed, so it moves to the front instead of appearing twice: f5, f9, f8, f7,
        // f6, f4, f3, f2.
        history.add(QFileInfo("/p/f5.kzr"));
        const QStringList files = history.files();
        QCOMPARE(files.size(), FileHistory2::MaxFiles);
        QCOMPARE(files.first(), QString("/p/f5.kzr"));
        QCOMPARE(files.count("/p/f5.kzr"), 1);
        QCOMPARE(files.at(1), QString("/p/f9.kzr"));
        QVERIFY(!files.contains("/p/f0.kzr"));

        // Stored, and read back by the next history.
        FileHistory2::destroySingleton();
        QCOMPARE(FileHistory2::singleton().files(), files);
    }

    void historyMenuEmitsTheChosenFile()
    {
        FileHistory2& history = FileHistory2::singleton();
        QMenu* menu = history.menu();
        // An empty history has a disabled menu. This relies on cleanup() having cleared the files
        // stored by the test before.
        QVERIFY(!menu->isEnabled());
        history.add(QFileInfo("/p/a.kzr"));
        history.add(QFileInfo("/p/b.kzr"));
        // The newest file comes first. The digit after & is the entry's keyboard shortcut, and
        // only the file name is shown; the signal below carries the full path.
        QCOMPARE(menuTexts(menu), (QStringList{"&1 b.kzr", "&2 a.kzr"}));
        QVERIFY(menu->isEnabled());
        QSignalSpy triggered(&history, &FileHistory2::triggered);
        menu->actions().at(1)->trigger();
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).toString(), QString("/p/a.kzr"));
    }

    void optionsDialogAppliesEveryPage_data()
    {
        QTest::addColumn<bool>("secondAccepts");
        QTest::addColumn<bool>("closes");
        QTest::newRow("all pages accept") << true << true;
        QTest::newRow("a page refuses") << false << false;
    }

    void optionsDialogAppliesEveryPage()
    {
        QFETCH(bool, secondAccepts);
        QFETCH(bool, closes);
        QAction opener("Options");
        // A QPointer, because the dialog deletes itself once closed; the test sees that as the
        // pointer turning null.
        QPointer<Dialog> dialog = new Dialog(nullptr, &opener);
        auto* first = new CountingPage("First", true);
        auto* second = new CountingPage("Second", secondAccepts);
        dialog->addPage(first);
        // With first as its parent, the second page becomes a child entry in the tree: two pages,
        // but one top-level item.
        dialog->addPage(second, first);
        // The action that opens the dialog stays disabled for as long as the dialog exists, and is
        // enabled again when it is gone.
        QVERIFY(!opener.isEnabled());
        QCOMPARE(dialog->pageCount(), 2);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* tree = dialog->findChild<QTreeWidget*>();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString("Second"));
        second->setTitle("Renamed");
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QString("Renamed"));

        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Apply calls both pages and leaves the dialog open, whether or not the second one
        // accepts.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
        QCOMPARE(first->applied, 1);
        QCOMPARE(second->applied, 1);
        QVERIFY(dialog->isVisible());

        // Ok applies every page again, hence the counts of 2, and closes the dialog only if no
        // page refuses.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(first->applied, 2);
        QCOMPARE(second->applied, 2);
        if (closes) {
            // Retried, since the deletion may need a turn of the event loop.
            QTRY_VERIFY(dialog.isNull());
            QVERIFY(opener.isEnabled());
        } else {
            QVERIFY(dialog->isVisible());
            QVERIFY(!opener.isEnabled());
            // Cancelling gets past a refusing page, and the action must come back this way too.
            dialog->reject();
            QTRY_VERIFY(dialog.isNull());
            QVERIFY(opener.isEnabled());
        }
    }

    void hyperLabelOpensItsLinkOnClick()
    {
        quorva::test::UrlCatcher catcher;
        // Takes https links away from the desktop's browser. The handler's slot is found by the
        // name "open".
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        kelm::qt::gui::widgets::HyperLabel label;
        label.setText("maker");
        QTest::mouseClick(&label, Qt::LeftButton);
        QVERIFY(catcher.urls.isEmpty()); // no link yet
        label.setLink("https://kelm.example/");
        QTest::mouseClick(&label, Qt::RightButton);
        QVERIFY(catcher.urls.isEmpty());
        QTest::mouseClick(&label, Qt::LeftButton);
        // Unset before the comparison, because a failing QCOMPARE returns at once and would skip
        // this line.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://kelm.example/")});
    }

    void balloonsReplaceEachOtherAndCloseOnClick()
    {
        QWidget anchor;
        anchor.show();
        QPointer<BalloonToolTip> first =
            BalloonToolTip::information(&anchor, "Connected", "All is well", QPoint(10, 10));
        QVERIFY(first->isVisible());
        QVERIFY(!first->isCritical());
        // Asking for a second balloon is enough to get rid of the first; the test never closes
        // that one itself.
        QPointer<BalloonToolTip> second =
            BalloonToolTip::critical(&anchor, "Error", "Camera <b>gone</b>", QPoint(20, 20));
        QTRY_VERIFY(first.isNull());
        QVERIFY(second->isCritical());
        QCOMPARE(second->text(), QString("Camera <b>gone</b>"));
        QTest::mouseClick(second, Qt::LeftButton);
        QTRY_VERIFY(second.isNull());
    }

    // A balloon that outlives its window keeps the program from ending: a window that is not
    // shown gets none, and hiding the window closes the one it has.
    void balloonsLiveOnlyWhileTheirWindowIsShown()
    {
        QWidget window;
        auto* anchor = new QLabel("Connected", &window);
        // The window counts, not the label passed as anchor: the label's window has not been shown
        // yet.
        QVERIFY(BalloonToolTip::information(anchor, "Connected", "All is well", QPoint(10, 10)) ==
                nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<BalloonToolTip> balloon =
            BalloonToolTip::critical(anchor, "Disconnected", "Gone", QPoint(10, 300));
        QVERIFY(balloon && balloon->isVisible());
        window.hide();
        QTRY_VERIFY(balloon.isNull());
        window.show();
        // Hiding the window does not bar it from later balloons: once shown again it gets a new
        // one. Closing it must then remove that one just as hiding did.
        balloon = BalloonToolTip::information(anchor, "Connected", "Back", QPoint(10, 300));
        QVERIFY(balloon);
        window.close();
        QTRY_VERIFY(balloon.isNull());
    }

    // Drawn inside its window: it can neither outlive the window nor take its keyboard.
    void balloonIsPartOfItsWindowAndLeavesItTheFocus()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus();
        // Activation and focus arrive through the event loop, so they are awaited; the focus
        // checks below mean something only once the edit really has the keyboard.
        QTRY_VERIFY(edit->hasFocus());
        // The point is given in screen coordinates, though the balloon is placed as a child of the
        // window.
        QPointer<BalloonToolTip> balloon = BalloonToolTip::information(
            edit, "Connected", "All is well", window.mapToGlobal(QPoint(10, 250)));
        QVERIFY(balloon && balloon->isVisible());
        QVERIFY(!balloon->isWindow());
        // The parent is the top-level window, not the edit it was asked for.
        QCOMPARE(balloon->parentWidget(), &window);
        QVERIFY(edit->hasFocus());
        QCOMPARE(QApplication::activeWindow(), &window);
        // Above the point it names.
        QCOMPARE(balloon->geometry().bottom() + 1, 250);
        balloon->close();
    }

    // Rows for a 250 x 60 balloon on a 1600 x 1000 screen. Normally its lower left corner is at
    // the point: 500 - 60 = 440. At y = 20 the top would be -40, so it goes below the point. At y
    // = 1040 it would end under the screen and is moved up to 1000 - 60 = 940. At x = 1500 it
    // would reach 1750 and is moved left to 1600 - 250 = 1350; a negative x becomes 0.
    void balloonStandsAboveItsPointInsideTheScreen_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("expected");
        const QSize size(250, 60);
        QTest::newRow("room above") << QPoint(100, 500) << QRect(QPoint(100, 440), size);
        QTest::newRow("at the top: below the point")
            << QPoint(100, 20) << QRect(QPoint(100, 20), size);
        QTest::newRow("status bar of a maximized window")
            << QPoint(20, 995) << QRect(QPoint(20, 935), size);
        QTest::newRow("below the screen's bottom edge")
            << QPoint(20, 1040) << QRect(QPoint(20, 940), size);
        QTest::newRow("at the right edge") << QPoint(1500, 500) << QRect(QPoint(1350, 440), size);
        QTest::newRow("left of the screen") << QPoint(-40, 500) << QRect(QPoint(0, 440), size);
    }
    void balloonStandsAboveItsPointInsideTheScreen()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, expected);
        QCOMPARE(BalloonToolTip::placement(QSize(250, 60), point, QRect(0, 0, 1600, 1000)),
                 expected);
    }

    // A maximized window's status bar lies at the screen's bottom edge: the balloon stays
    // inside the window and the screen.
    void shownBalloonStaysInItsWindowOnTheScreen()
    {
        QWidget window;
        // The available geometry leaves out space the desktop keeps for itself, such as a task
        // bar.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        window.setGeometry(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<BalloonToolTip> balloon = BalloonToolTip::information(
            &window, "Connected to Quorva Server",
            "Tirsel has successfully connected to Quorva Server running on a camera with a long "
            "name (127.0.0.1).",
            window.mapToGlobal(QPoint(window.width() - 5, window.height() - 5)));
        QVERIFY(balloon);
        // As a child widget the balloon has its geometry in window coordinates, so it compares
        // directly with rect(); for the screen check its position has to be mapped to global
        // first.
        QVERIFY(window.rect().contains(balloon->geometry()));
        QVERIFY(area.contains(QRect(window.mapToGlobal(balloon->pos()), balloon->size())));
        QVERIFY(balloon->width() <= BalloonToolTip::MaximumWidth);
        balloon->close();
    }
};

int main(int argc, char** argv)
{
    // Set before anything asks for a path, so that QStandardPaths hands out test locations instead
    // of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // A default-constructed QSettings takes its place of storage from these two names, so they
    // must be set before the tests use it.
    QCoreApplication::setOrganizationName("KelmQtTest");
    QCoreApplication::setApplicationName("KelmQtTest");
    KelmQtTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // Done while the application still exists: the history provides a QMenu, and no widget may
    // outlive QApplication.
    FileHistory2::destroySingleton();
    Manager::destroySingleton();
    return result;
}

#include "KelmQtTest.moc"
