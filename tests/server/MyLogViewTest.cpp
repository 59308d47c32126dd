/*
 * Drives the log view through a real event loop, giving each view one callback that says whether a
 * server runs and one that stops it. The close tests follow how those callbacks decide whether the
 * window may close. The others append from other threads or from the test's own, then wait with
 * the QTRY macros, because the document changes only once the event loop runs again. That gap lets
 * a test control which lines land in one batch.
 */
#include "server/MyLogView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <thread>
#include <vector>

using quorva::com::server::MyLogView;

class MyLogViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeWhileRunningStopsTheServerAndIsRefused()
    {
        // The callbacks hold references to these locals, so they are declared before the view and
        // outlive it.
        bool running = true;
        int stops = 0;
        MyLogView view([&] { return running; },
                       [&] {
                           ++stops;
                           running = false;
                       });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The refused close runs the stop callback, which clears running. That is why the next
        // close finds nothing to stop and the count stays at 1.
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

    // Across batches the document grows past MaxLines by up to TrimLines and then drops the
    // oldest lines in one step, keeping the newest MaxLines.
    void theOldestLinesAreTrimmedInSteps()
    {
        MyLogView view([] { return false; }, [] {});
        int written = 0;
        // The count is a running total, not an amount to add. Waiting for the last line ends one
        // batch before the next begins, without which the calls could merge and hide the stepwise
        // trimming.
        const auto writeUpTo = [&](int count) {
            while (written < count) {
                view.appendLineFromAnyThread(QString("line %1").arg(written++));
            }
            QTRY_COMPARE_WITH_TIMEOUT(view.document()->lastBlock().text(),
                                      QString("line %1").arg(written - 1), 10000);
        };
        writeUpTo(MyLogView::MaxLines);
        writeUpTo(MyLogView::MaxLines + MyLogView::TrimLines);
        QCOMPARE(view.document()->blockCount(), MyLogView::MaxLines + MyLogView::TrimLines);
        QCOMPARE(view.document()->firstBlock().text(), QString("line 0"));
        // One line past the allowance triggers the trim: TrimLines + 1 lines go at once, numbers 0
        // to TrimLines, so the first one left is TrimLines + 1.
        writeUpTo(MyLogView::MaxLines + MyLogView::TrimLines + 1);
        QCOMPARE(view.document()->blockCount(), MyLogView::MaxLines);
        QCOMPARE(view.document()->firstBlock().text(),
                 QString("line %1").arg(MyLogView::TrimLines + 1));
    }

    // Lines written while the GUI thread is busy reach the document together, in one edit, and
    // each thread's lines keep their order.
    void aBurstFromSeveralThreadsIsOneEditInOrder()
    {
        MyLogView view([] { return false; }, [] {});
        // The spy is attached before any writer starts, so it counts every edit of the document.
        QSignalSpy edits(view.document(), &QTextDocument::contentsChange);
        constexpr int Threads = 4;
        constexpr int Lines = 500;
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t) {
            writers.emplace_back([&view, t] {
                for (int i = 0; i < Lines; ++i) {
                    view.appendLineFromAnyThread(QString("%1 %2").arg(t).arg(i));
                }
            });
        }
        // Joining blocks the GUI thread until all 2000 lines are written, so the event loop cannot
        // flush a part of them early.
        for (std::thread& writer : writers) {
            writer.join();
        }
        QTRY_COMPARE_WITH_TIMEOUT(view.document()->blockCount(), Threads * Lines, 10000);
        QCOMPARE(edits.count(), 1);
        // Holds the number expected next from each thread. Lines of different threads may
        // interleave freely, but "2 7" must come after "2 6".
        std::vector<int> next(Threads, 0);
        for (QTextBlock block = view.document()->firstBlock(); block.isValid();
             block = block.next()) {
            const QStringList parts = block.text().split(' ');
            QCOMPARE(parts.size(), 2);
            const int t = parts[0].toInt();
            QCOMPARE(parts[1].toInt(), next[static_cast<std::size_t>(t)]++);
        }
        // Each counter must end at 500, which shows that no thread lost its last lines.
        QCOMPARE(next, std::vector<int>(Threads, Lines));
    }

    void overlongLineIsCutWithAMark()
    {
        MyLogView view([] { return false; }, [] {});
        view.appendLineFromAnyThread(QString(MyLogView::MaxLineLength + 1, 'x'));
        // An empty document already has one empty block, so the wait is for text and not for a
        // block.
        QTRY_VERIFY_WITH_TIMEOUT(!view.document()->firstBlock().text().isEmpty(), 10000);
        QCOMPARE(view.document()->firstBlock().text(),
                 QString(MyLogView::MaxLineLength, 'x') +
                     QString("... (cut, %1 characters)").arg(MyLogView::MaxLineLength + 1));
    }
};

QTEST_MAIN(MyLogViewTest)
#include "MyLogViewTest.moc"
