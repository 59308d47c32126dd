// The signal hub passes every message on unchanged, also one sent from a worker thread.
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "testtool/util/SignalManager.h"

using tirsel::util::SignalManager;

namespace {

// Emits like the project does, from whatever thread it is asked on.
class Producer : public QObject {
    Q_OBJECT
public:
    // The signal is emitted on the calling thread, not on the one the producer was created in. A
    // receiver living in a different thread is then reached through a queued call.
    void send(SignalManager::Role role, const QVariant& data) { emit sendData(role, data); }
signals:
    void sendData(tirsel::util::SignalManager::Role role, const QVariant& data);
};

// A status bar stand-in that remembers on which thread it was told.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Stays null until a SetText message has been handled.
    QThread* thread = nullptr;
    QString text;
public slots:
    void onReceiveData(tirsel::util::SignalManager::Role role, const QVariant& data)
    {
        // Other roles leave both fields alone. The thread is stored before the text, so a test
        // that has seen the new text can read the thread.
        if (role == SignalManager::SetText) {
            thread = QThread::currentThread();
            text = data.toString();
        }
    }
};

} // namespace

// Tests share the process-wide hub, so each one attaches new spies and counts only what it sends
// itself. Slots called directly on this thread reach the spies before they return; only the worker
// thread test has to wait for the event loop.
class SignalManagerTest : public QObject {
    Q_OBJECT

private slots:
    void singletonIsOneObjectUntilDestroyed()
    {
        SignalManager* hub = SignalManager::singleton();
        QCOMPARE(SignalManager::singleton(), hub);
        // The spy is attached before the hub goes, and its count is read without running the event
        // loop, so destruction has to happen inside destroySingleton(). From then on hub dangles.
        // The last check asks only for a non-null object, because a new hub may get the old
        // address.
        QSignalSpy destroyed(hub, &QObject::destroyed);
        SignalManager::destroySingleton();
        QCOMPARE(destroyed.count(), 1);
        QVERIFY(SignalManager::singleton() != nullptr);
    }

    void progressMessagesPassUnchanged_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("data");
        QTest::newRow("show") << int(SignalManager::ShowProgress) << QVariant();
        QTest::newRow("set") << int(SignalManager::SetProgress) << QVariant(15);
        // 85.0 / 3.0 is about 28.33, so a hub that rounded progress to whole numbers would fail
        // this row, while 15 in the row above would still pass.
        QTest::newRow("add") << int(SignalManager::AddProgress) << QVariant(85.0 / 3.0);
        QTest::newRow("text") << int(SignalManager::SetText) << QVariant(QStringLiteral("Saving"));
        QTest::newRow("hide") << int(SignalManager::HideProgress) << QVariant();
    }

    void progressMessagesPassUnchanged()
    {
        // The role travels through the table as an int and is cast back for the call and the
        // comparison.
        QFETCH(int, role);
        QFETCH(QVariant, data);
        SignalManager* hub = SignalManager::singleton();
        QSignalSpy spy(hub, &SignalManager::distributeData);
        hub->onReceiveData(static_cast<SignalManager::Role>(role), data);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<SignalManager::Role>(),
                 static_cast<SignalManager::Role>(role));
        QCOMPARE(spy.at(0).at(1).value<QVariant>(), data);
    }

    void textFromWorkerThreadArrivesOnGuiThread()
    {
        SignalManager* hub = SignalManager::singleton();
        Producer producer;
        Receiver receiver;
        connect(&producer, &Producer::sendData, hub, &SignalManager::onReceiveData);
        connect(hub, &SignalManager::distributeData, &receiver, &Receiver::onReceiveData);
        // The lambda holds producer by reference, so the thread has to end before this function's
        // locals do.
        QThread* worker = QThread::create([&] {
            producer.send(SignalManager::SetText, QStringLiteral("Analysing 'part_01'..."));
        });
        worker->start();
        // Waiting blocks this thread without running its event loop. The message sent by the
        // worker stays queued for the hub, which lives here, and receiver.text is still empty at
        // this point.
        QVERIFY(worker->wait(10000));
        delete worker;
        // This check processes events while it polls, which lets the queued call reach the hub and
        // then the receiver. A plain QCOMPARE would look too early.
        QTRY_COMPARE(receiver.text, QStringLiteral("Analysing 'part_01'..."));
        QCOMPARE(receiver.thread, QThread::currentThread());
    }

    void showRequestsPassTheirReferences()
    {
        SignalManager* hub = SignalManager::singleton();
        auto image = std::make_shared<quorva::image::Image>(4, 3, 1);
        auto frame = std::make_shared<quorva::analysis::Frame>();
        auto matchings = std::make_shared<quorva::database::Matchings>();
        QSignalSpy images(hub, &SignalManager::showImage);
        QSignalSpy matches(hub, &SignalManager::showMatchings);
        QSignalSpy objects(hub, &SignalManager::showObjects);
        QSignalSpy nothing(hub, &SignalManager::showNothing);

        hub->onShowImage(image);
        hub->onShowMatchings(matchings);
        hub->onShowObjects(image, frame, matchings, 3);
        hub->onShowNothing();
        QCOMPARE(images.count(), 1);
        QCOMPARE(matches.count(), 1);
        QCOMPARE(objects.count(), 1);
        QCOMPARE(nothing.count(), 1);
        // The spy stores weak pointers. Locking one and comparing raw addresses shows that the
        // same object came through, not an equal copy. The shared pointers made by lock() are
        // temporaries and are gone before the use count is checked below.
        QCOMPARE(images.at(0).at(0).value<quorva::image::ImageWPtrConst>().lock().get(),
                 image.get());
        QCOMPARE(matches.at(0).at(0).value<quorva::database::MatchingsWPtrConst>().lock().get(),
                 matchings.get());
        QCOMPARE(objects.at(0).at(1).value<quorva::analysis::FrameWPtrConst>().lock().get(),
                 frame.get());
        QCOMPARE(objects.at(0).at(3).toInt(), 3);
        // The hub keeps nothing alive.
        QCOMPARE(image.use_count(), 1);
    }

    void expiredReferencesPassUnchanged()
    {
        SignalManager* hub = SignalManager::singleton();
        quorva::image::ImageWPtrConst gone;
        {
            auto image = std::make_shared<quorva::image::Image>(2, 2, 1);
            // Leaving the block drops the sole owner, so gone is expired but did once refer to an
            // image, unlike the default-made references passed beside it.
            gone = image;
        }
        QSignalSpy objects(hub, &SignalManager::showObjects);
        hub->onShowObjects(gone, quorva::analysis::FrameWPtrConst(),
                           quorva::database::MatchingsWPtrConst(), -1);
        QCOMPARE(objects.count(), 1);
        QVERIFY(objects.at(0).at(0).value<quorva::image::ImageWPtrConst>().expired());
        QCOMPARE(objects.at(0).at(3).toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(SignalManagerTest)
#include "SignalManagerTest.moc"
