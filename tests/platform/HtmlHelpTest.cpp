// The help layer: a missing page is a message; the desktop's viewer gets the page where it has
// one; otherwise the program's own help window shows it, with Back, Forward and Contents; and
// every link of the programs' manuals leads to a page that is there.

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "platform/htmlhelp/HelpWindow.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "tests/support/gui/UrlCatcher.h"

using htmlhelp::HelpWindow;
using htmlhelp::HtmlHelp;

namespace {

// The folder of path must exist already, because QFile creates the file but no directories.
// Passing title and body in one arg call fills both places in a single pass, so a "%2" inside the
// title would stay as text.
bool writePage(const QString& path, const QString& title, const QString& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body>%2</body>"
                              "</html>")
                   .arg(title, body)
                   .toUtf8());
    return true;
}

// Reduces the shown address to its last part, so ".../Prog_en/second.html" gives "second.html" and
// the checks don't depend on where the temporary folder lies.
QString pageName(const QTextBrowser* browser)
{
    return QFileInfo(browser->source().toLocalFile()).fileName();
}

} // namespace

// Qt Test runs the private slots in order: initTestCase once, then each test, with cleanup after
// every test and every data row. The pages are written once and shared; viewer choice and help
// windows are reset between tests.
class HtmlHelpTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Names a .chm that is never written. Only the folder Prog_en beside it exists, and the pages
    // are expected to come from there.
    QString m_helpFile;
    // Parent of the help windows, which lets the tests find, count and delete them through
    // findChildren.
    QWidget m_owner;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Prog_en")));
        const QString folder = m_dir.filePath(QStringLiteral("Prog_en"));
        // The contents page links to second.html but not to context-7.html, which the tests open
        // by its context number.
        QVERIFY(writePage(folder + QStringLiteral("/index.html"), QStringLiteral("Prog help"),
                          QStringLiteral("<a href=\"second.html\">Second</a>")));
        QVERIFY(writePage(folder + QStringLiteral("/second.html"), QStringLiteral("Second page"),
                          QStringLiteral("<a href=\"index.html\">Contents</a>")));
        QVERIFY(writePage(folder + QStringLiteral("/context-7.html"), QStringLiteral("Task seven"),
                          QString()));
        m_helpFile = m_dir.filePath(QStringLiteral("Prog_en.chm"));
        m_owner.show();
    }

    // The viewer choice is static and would otherwise carry over into the next test. Windows are
    // deleted at once rather than later, so the next test starts its count from zero.
    void cleanup()
    {
        HtmlHelp::setViewer(HtmlHelp::Viewer::Automatic);
        qDeleteAll(m_owner.findChildren<HelpWindow*>());
    }

    void missingPageIsAMessage()
    {
        const HtmlHelp::Result result = HtmlHelp::displayContext(m_helpFile, 99, &m_owner);
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains(QStringLiteral("context-99.html")));
        QVERIFY(m_owner.findChildren<HelpWindow*>().isEmpty());
    }

    // Without a desktop (here the offscreen platform) there is no viewer to hand pages to.
    void withoutADesktopViewerTheOwnWindowShowsThePage_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        // The -1 is only a marker in this table: the test turns it into a displayTopics call and
        // never passes it on as a context.
        QTest::newRow("contents") << -1 << "index.html"
                                  << "Prog help";
        QTest::newRow("context") << 7 << "context-7.html"
                                 << "Task seven";
    }
    void withoutADesktopViewerTheOwnWindowShowsThePage()
    {
        QFETCH(int, context);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QVERIFY(!HtmlHelp::desktopHasViewer());
        quorva::test::UrlCatcher catcher;
        // Any file address handed to the desktop lands in the catcher, so an empty list afterwards
        // proves that nothing was sent out.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const HtmlHelp::Result result =
            context < 0 ? HtmlHelp::displayTopics(m_helpFile, &m_owner)
                        : HtmlHelp::displayContext(m_helpFile, context, &m_owner);
        // Must come before the checks: a failing QVERIFY returns from the function at once, which
        // would leave the handler registered for a local catcher that is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(result.ok());
        QVERIFY(catcher.urls.isEmpty());
        const QList<HelpWindow*> windows = m_owner.findChildren<HelpWindow*>();
        QCOMPARE(windows.size(), 1);
        HelpWindow* window = windows.front();
        QVERIFY(window->isVisible());
        // The window has a parent and yet must be a top-level window, not a widget embedded in the
        // owner.
        QVERIFY(window->isWindow());
        QCOMPARE(pageName(window->browser()), page);
        QCOMPARE(window->windowTitle(), title);
        // Contents must point to index.html even when help was opened at context 7.
        QCOMPARE(QFileInfo(window->contentsPage().toLocalFile()).fileName(),
                 QStringLiteral("index.html"));
    }

    void helpWindowGoesBackForwardAndToTheContents()
    {
        HtmlHelp::setViewer(HtmlHelp::Viewer::HelpWindow);
        QVERIFY(HtmlHelp::displayContext(m_helpFile, 7, &m_owner).ok());
        HelpWindow* window = m_owner.findChild<HelpWindow*>();
        QVERIFY(window != nullptr);
        // The first page has nothing before it. From here the history grows to context-7, index,
        // second; Back then returns to index, and Forward to second.
        QVERIFY(!window->backAction()->isEnabled());
        window->contentsAction()->trigger();
        QCOMPARE(pageName(window->browser()), QStringLiteral("index.html"));
        QVERIFY(window->backAction()->isEnabled());
        // A link between pages stays in the window.
        emit window->browser()->anchorClicked(QUrl(QStringLiteral("second.html")));
        // The link was relative, so the window had to resolve it against the page being shown.
        QCOMPARE(pageName(window->browser()), QStringLiteral("second.html"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Second page"));
        window->backAction()->trigger();
        QCOMPARE(pageName(window->browser()), QStringLiteral("index.html"));
        QVERIFY(window->forwardAction()->isEnabled());
        window->forwardAction()->trigger();
        QCOMPARE(pageName(window->browser()), QStringLiteral("second.html"));

        // Help asked for again reuses the window.
        QVERIFY(HtmlHelp::displayTopics(m_helpFile, &m_owner).ok());
        QCOMPARE(m_owner.findChildren<HelpWindow*>().size(), 1);
        QCOMPARE(pageName(window->browser()), QStringLiteral("index.html"));
    }

    void desktopViewerGetsThePage()
    {
        HtmlHelp::setViewer(HtmlHelp::Viewer::Desktop);
        quorva::test::UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const HtmlHelp::Result result = HtmlHelp::displayTopics(m_helpFile, &m_owner);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(result.ok());
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.front().toLocalFile(),
                 m_dir.filePath(QStringLiteral("Prog_en/index.html")));
        QVERIFY(m_owner.findChildren<HelpWindow*>().isEmpty());
    }

    // The manuals the build installs: every page's links lead to pages that exist, and every
    // page is reached from the contents.
    void manualsLinkOnlyToPagesThatExist_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("Tirsel_en") << QStringLiteral(TIRSEL_HELP_DIR "/Tirsel_en");
        QTest::newRow("Dolvane_en") << QStringLiteral(DOLVANE_HELP_DIR "/Dolvane_en");
        QTest::newRow("Dolvane_de") << QStringLiteral(DOLVANE_HELP_DIR "/Dolvane_de");
    }
    void manualsLinkOnlyToPagesThatExist()
    {
        QFETCH(QString, folder);
        const QDir dir(folder);
        QVERIFY2(dir.exists(QStringLiteral("index.html")), qPrintable(folder));
        // Captures up to the closing quote or a "#", so "second.html#part" is checked as
        // second.html, while a bare "#part" doesn't match at all.
        const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
        // The contents page counts as reached from the start, so it needs no link to itself.
        QStringList reached{QStringLiteral("index.html")};
        for (const QString& page : dir.entryList({QStringLiteral("*.html")})) {
            QFile file(dir.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(text.contains(QStringLiteral("<title>")), qPrintable(page));
            for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
                const QString target = match.captured(1);
                QVERIFY2(dir.exists(target), qPrintable(page + QStringLiteral(" -> ") + target));
                // Only direct links from the contents count; a page linked solely from another
                // page fails below.
                if (page == QLatin1String("index.html")) {
                    reached << target;
                }
            }
        }
        // A second pass is needed because index.html may be listed after other pages, and reached
        // is complete only once all have been read.
        for (const QString& page : dir.entryList({QStringLiteral("*.html")})) {
            QVERIFY2(reached.contains(page), qPrintable(page + QStringLiteral(" not in contents")));
        }
    }
};

// Creates the application object before the test object, which the QWidget member requires.
QTEST_MAIN(HtmlHelpTest)
#include "HtmlHelpTest.moc"
