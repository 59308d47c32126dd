// The helpers every window of both client programs stands on: the posted notice, the record
// undo command, the explicitly torn-down singleton and the application's last catch.
#include <QCoreApplication>
#include <QTest>
#include <QUndoStack>
#include <QWidget>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "client/UpdateEvent.h"
#include "client/gui/Application.h"
#include "client/gui/Exception.h"
#include "client/gui/ExplicitSingleton.h"
#include "client/gui/NoticePoster.h"
#include "client/gui/RecordCommand.h"
#include "client/gui/UpdateNoticePoster.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/util/Observable.h"

using quorva::com::client::UpdateEvent;

namespace {

class Source : public quorva::util::Observable<UpdateEvent> {
public:
    void send(std::int32_t kind) const
    {
        UpdateEvent event;
        event.kind = kind;
        notifyListeners(event);
    }
};

// Counts the posted events it receives and what they carried.
class Receiver : public QObject {
public:
    explicit Receiver(Source& source, std::vector<std::int32_t> kinds)
        : m_notices(source, this, [kinds](const UpdateEvent& e) {
              for (const std::int32_t k : kinds) {
                  if (k == e.kind) {
                      return static_cast<int>(k);
                  }
              }
              return -1;
          })
    {
    }
    int events = 0;
    std::uint32_t bits = 0;
    quorva::gui::NoticePoster<UpdateEvent>& notices() { return m_notices; }

protected:
    void customEvent(QEvent* event) override
    {
        std::uint32_t taken = 0;
        if (m_notices.take(event, taken)) {
            ++events;
            bits |= taken;
        }
    }

private:
    quorva::gui::NoticePoster<UpdateEvent> m_notices;
};

class Thrower : public QWidget {
public:
    bool throwStd = false;

protected:
    void customEvent(QEvent*) override
    {
        if (throwStd) {
            throw std::runtime_error("plain failure");
        }
        throw quorva::gui::Exception(QString::fromUtf8("Kamera nicht erreichbar: Übertragung"));
    }
};

struct Reentrant : quorva::gui::ExplicitSingleton<Reentrant> {
    static inline bool refused = false;
    Reentrant()
    {
        try {
            singleton();
        } catch (const quorva::Exception&) {
            refused = true;
        }
    }
};

struct Counted : quorva::gui::ExplicitSingleton<Counted> {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

} // namespace

class GuiHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void noticesFromAnotherThreadArriveAsOneEventOnTheGuiThread()
    {
        Source source;
        Receiver receiver(source, {0, 2});
        std::thread worker([&] {
            for (int i = 0; i < 500; ++i) {
                source.send(2);
            }
            source.send(0);
            source.send(5); // not wanted
        });
        worker.join();
        QCOMPARE(receiver.events, 0); // nothing is delivered on the notifying thread
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 1);
        QCOMPARE(receiver.bits, std::uint32_t{(1u << 0) | (1u << 2)});

        // After the event was handled the next notice posts again.
        receiver.bits = 0;
        source.send(2);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 2);
        QCOMPARE(receiver.bits, std::uint32_t{1u << 2});
    }

    void unwantedNoticesPostNothing()
    {
        Source source;
        Receiver receiver(source, {0});
        source.send(2);
        source.send(8);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 0);
    }

    void updatePosterSelectsKindsByNumber()
    {
        QVERIFY(quorva::gui::UpdateNoticePoster::has(1u << 4, UpdateEvent::CameraConfigChanged));
        QVERIFY(!quorva::gui::UpdateNoticePoster::has(1u << 4, UpdateEvent::NewData));
        QVERIFY(!quorva::gui::UpdateNoticePoster::has(~0u, 40));
    }

    void destroyingAReceiverWhileNoticesStreamIsSafe()
    {
        // The poster leaves the source and waits for a notice in flight before the receiver
        // goes; a stream on another thread never reaches a destroyed object.
        Source source;
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            while (!stop.load()) {
                source.send(2);
            }
        });
        for (int i = 0; i < 200; ++i) {
            auto receiver = std::make_unique<Receiver>(source, std::vector<std::int32_t>{2});
            QCoreApplication::processEvents();
            receiver.reset();
        }
        stop = true;
        worker.join();
        QCOMPARE(source.listenerCount(), 0);
        QCoreApplication::processEvents();
    }

    void detachStopsTheNotices()
    {
        Source source;
        Receiver receiver(source, {2});
        receiver.notices().detach();
        QCOMPARE(source.listenerCount(), 0);
        source.send(2);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 0);
    }

    void recordCommandRunsTheSetterWithNewThenOldThenNew()
    {
        std::vector<int> applied;
        QUndoStack stack;
        stack.push(new quorva::gui::RecordCommand<int>("Change value", 1, 2,
                                                       [&](int v) { applied.push_back(v); }));
        QCOMPARE(applied, (std::vector<int>{2}));
        stack.undo();
        QCOMPARE(applied, (std::vector<int>{2, 1}));
        stack.redo();
        QCOMPARE(applied, (std::vector<int>{2, 1, 2}));
        QCOMPARE(stack.undoText(), QString("Change value"));

        // Two changes in a row stay two undo steps.
        stack.push(new quorva::gui::RecordCommand<int>("Change value", 2, 3,
                                                       [&](int v) { applied.push_back(v); }));
        QCOMPARE(stack.count(), 2);
        stack.undo();
        stack.undo();
        QCOMPARE(applied.back(), 1);
    }

    void singletonRefusesItselfDuringItsConstruction()
    {
        Reentrant::refused = false;
        Reentrant::singleton();
        QVERIFY(Reentrant::refused);
        QVERIFY(Reentrant::exists());
        Reentrant::destroySingleton();
        QVERIFY(!Reentrant::exists());
    }

    void singletonIsDestroyedWhenTheProgramSays()
    {
        Counted& first = Counted::singleton();
        QCOMPARE(&Counted::singleton(), &first);
        QCOMPARE(Counted::alive, 1);
        Counted::destroySingleton();
        QCOMPARE(Counted::alive, 0);
        Counted::destroySingleton(); // harmless twice
        Counted::singleton();
        QCOMPARE(Counted::alive, 1);
        Counted::destroySingleton();
    }

    void exceptionsFromEventHandlersEndInTheErrorBox_data()
    {
        QTest::addColumn<bool>("throwStd");
        QTest::addColumn<QString>("text");
        QTest::newRow("program exception")
            << false << QString::fromUtf8("Kamera nicht erreichbar: Übertragung");
        QTest::newRow("standard exception") << true << QString("plain failure");
    }

    void exceptionsFromEventHandlersEndInTheErrorBox()
    {
        QFETCH(bool, throwStd);
        QFETCH(QString, text);
        quorva::test::ScopedPrompter prompter;
        Thrower widget;
        widget.throwStd = throwStd;
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&widget);
        QCOMPARE(prompter->lines(), QStringList("critical: Error: " + text));
    }
};

int main(int argc, char** argv)
{
    quorva::gui::Application application(argc, argv);
    GuiHelpersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GuiHelpersTest.moc"
