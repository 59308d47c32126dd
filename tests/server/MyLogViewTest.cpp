#include "server/MyLogView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <thread>

using quorva::com::server::MyLogView;

class MyLogViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeWhileRunningStopsTheServerAndIsRefused()
    {
        bool running = true;
        int stops = 0;
        MyLogView view([&] { return running; },
                       [&] {
                           ++stops;
                           running = false;
                       });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.close());
        QCOMPARE(stops, 1);
        QVERIFY(view.isVisible());
        // A second close after the stop is accepted at once.
        QVERIFY(view.close());
        QCOMPARE(stops, 1);
    }

    void closeWithoutRunningServerIsAccepted()
    {
        int stops = 0;
        MyLogView view([] { return false; }, [&] { ++stops; });
        view.show();
        QVERIFY(view.close());
        QCOMPARE(stops, 0);
    }

    void linesFromAnotherThreadAreAppendedAndTheDocumentIsCapped()
    {
        MyLogView view([] { return false; }, [] {});
        std::thread writer([&] {
            for (int i = 0; i < MyLogView::MaxLines + 50; ++i) {
                view.appendLineFromAnyThread(QString("line %1").arg(i));
            }
        });
        writer.join();
        QTRY_COMPARE_WITH_TIMEOUT(view.document()->lastBlock().text(),
                                  QString("line %1").arg(MyLogView::MaxLines + 49), 10000);
        QCOMPARE(view.document()->blockCount(), MyLogView::MaxLines);
        QCOMPARE(view.document()->firstBlock().text(), QString("line 50"));
    }
};

QTEST_MAIN(MyLogViewTest)
#include "MyLogViewTest.moc"
