// The helpers every window of both client programs stands on: the posted notice, the record
// undo command, the explicitly torn-down singleton and the application's last catch.
#include <QCoreApplication>
#include <QTest>
#include <QUndoStack>
#include <QWidget>
#include <atomic>
#include <functional>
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
#include "vision/logging/LogEvent.h"
#include "vision/util/Observable.h"

using quorva::com::client::UpdateEvent;

namespace {

// Lets a test send a notice of a given kind from whichever thread it likes; `kind` is the one
// field it sets.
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
    // `coalesced` is a mask of the bits that may merge into a waiting event; by default all of
    // them may.
    explicit Receiver(Source& source, std::vector<std::int32_t> kinds,
                      std::uint32_t coalesced = quorva::gui::NoticePoster::CoalesceAll)
        : m_notices(this, coalesced)
    {
        // The selector maps a notice to its bit number, or to -1 when the kind is not wanted.
        // `kinds` is captured by value because the selector outlives the constructor. The cast
        // gives both returns one type, as the deduced return type requires.
        m_notices.listen<UpdateEvent>(source, [kinds](const UpdateEvent& e) {
            for (const std::int32_t k : kinds) {
                if (k == e.kind) {
                    return static_cast<int>(k);
                }
            }
            return -1;
        });
    }
    int events = 0;
    // Bits of all events so far, ORed together; a test that wants to see a single event's bits
    // must clear this first.
    std::uint32_t bits = 0;
    // What each event brought, in the order handled.
    std::vector<std::uint32_t> eventBits;
    quorva::gui::NoticePoster& notices() { return m_notices; }

protected:
    void customEvent(QEvent* event) override
    {
        std::uint32_t taken = 0;
        // take() tells whether the event came from this poster and, if so, hands over its bits. It
        // also marks the event as handled, after which the next notice posts a new one.
        if (m_notices.take(event, taken)) {
            ++events;
            bits |= taken;
            eventBits.push_back(taken);
        }
    }

private:
    // Declared last, so it is destroyed first, while the counters and the QObject base it posts to
    // still exist.
    quorva::gui::NoticePoster m_notices;
};

class LogSource : public quorva::util::Observable<quorva::logging::LogEvent> {
public:
    void send() const { notifyListeners(quorva::logging::LogEvent{}); }
};

// Hands its events to a test's take function and records what each brought; counts the others.
class EventTarget : public QObject {
public:
    using Take = std::function<bool(const QEvent*, std::uint32_t&)>;
    // The function is passed in because a poster needs its target's address at construction: the
    // target has to exist before the posters it will ask.
    explicit EventTarget(Take take) : m_take(std::move(take)) {}
    std::vector<std::uint32_t> eventBits;
    int foreign = 0;

protected:
    void customEvent(QEvent* event) override
    {
        std::uint32_t bits = 0;
        if (m_take(event, bits)) {
            eventBits.push_back(bits);
        } else {
            ++foreign;
        }
    }

private:
    Take m_take;
};

// Fails in its event handler with one of two exception types, so both ways into the application's
// catch can be tried.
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

// Asks for itself while the first singleton() call is still constructing it. The inner exception
// is caught here, so the outer construction still completes. `refused` is static because the
// constructor sets it before any caller has a reference to the object.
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

// Counts live instances, which shows both a second construction and a missed destruction.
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
        // 500 notices of kind 2 and one of kind 0 set bits 2 and 0 of a single waiting event,
        // giving 4 + 1 = 5. Kind 5 maps to -1 and adds nothing.
        std::thread worker([&] {
            for (int i = 0; i < 500; ++i) {
                source.send(2);
            }
            source.send(0);
            source.send(5); // not wanted
        });
        // Joining first means that every notice has been sent and that the counters are read
        // without a race.
        worker.join();
        QCOMPARE(receiver.events, 0); // nothing is delivered on the notifying thread
        // Delivers the events queued for this receiver right here, without running an event loop.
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
        // Bit n stands for kind n, so this holds only while CameraConfigChanged has the number 4.
        QVERIFY(quorva::gui::UpdateNoticePoster::has(1u << 4, UpdateEvent::CameraConfigChanged));
        QVERIFY(!quorva::gui::UpdateNoticePoster::has(1u << 4, UpdateEvent::NewData));
        // With all 32 bits set, kind 40 must still be absent. Shifting a 32-bit value by 40 is
        // undefined in C++, so the range has to be checked before the shift.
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
        // Many short lives give the worker's stream many chances to meet a receiver that is being
        // built or torn down.
        for (int i = 0; i < 200; ++i) {
            auto receiver = std::make_unique<Receiver>(source, std::vector<std::int32_t>{2});
            // Handles what has arrived so far. Events still queued when the receiver goes are
            // dropped by Qt along with the object.
            QCoreApplication::processEvents();
            receiver.reset();
        }
        // Has to come before join(), since the worker loops until it sees the flag.
        stop = true;
        worker.join();
        // Zero shows that each of the 200 posters took its listener off the source.
        QCOMPARE(source.listenerCount(), 0);
        QCoreApplication::processEvents();
    }

    void detachStopsTheNotices()
    {
        Source source;
        Receiver receiver(source, {2});
        // The receiver itself lives on, so the zero count of events below comes from the detaching
        // alone.
        receiver.notices().detach();
        QCOMPARE(source.listenerCount(), 0);
        source.send(2);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 0);
    }

    void uncoalescedNoticesArriveOneEventEachInOrder()
    {
        // Frames (2) merge while their event waits; connection notices (0) keep their number
        // and their place among the events.
        Source source;
        // The mask names bit 2 alone, so kind 0 gets an event of its own each time.
        Receiver receiver(source, {0, 2}, quorva::gui::NoticePoster::maskOf({2}));
        source.send(2);
        source.send(0);
        source.send(2);
        source.send(0);
        source.send(2);
        QCoreApplication::sendPostedEvents(&receiver);
        // The first 2 posts an event, and the later two merge into it while it waits. Each 0 posts
        // its own behind it, so five notices become three events: 4, 1, 1.
        QCOMPARE(receiver.eventBits, (std::vector<std::uint32_t>{1u << 2, 1u << 0, 1u << 0}));

        // Taking the frames' event lets the next frame post again.
        source.send(2);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.events, 4);
    }

    void noticesOfTwoSourcesShareOneWaitingEvent()
    {
        Source client;
        LogSource mirror;
        // Target and poster need each other, so the lambda captures this pointer by reference and
        // it is filled in once the poster exists. It must be set before any event is delivered.
        quorva::gui::NoticePoster* poster = nullptr;
        EventTarget target(
            [&](const QEvent* e, std::uint32_t& bits) { return poster->take(e, bits); });
        quorva::gui::NoticePoster notices(&target);
        poster = &notices;
        // The kind serves directly as the bit number here, with no filter in between.
        notices.listen<UpdateEvent>(client, [](const UpdateEvent& e) { return e.kind; });
        notices.listen<quorva::logging::LogEvent>(
            mirror, [](const quorva::logging::LogEvent&) { return 5; });
        client.send(UpdateEvent::ConnectionChanged);
        mirror.send();
        mirror.send();
        notices.post(7);  // a change on the GUI thread joins the same event
        notices.post(40); // no such bit: nothing
        QCoreApplication::sendPostedEvents(&target);
        // One event carries all of it: bit 0 from the client, bit 5 from the two log notices and
        // bit 7 from the direct post, 1 + 32 + 128 = 161.
        QCOMPARE(target.eventBits, (std::vector<std::uint32_t>{(1u << 0) | (1u << 5) | (1u << 7)}));

        // One call leaves both sources, although their event types differ.
        notices.detach();
        QCOMPARE(client.listenerCount(), 0);
        QCOMPARE(mirror.listenerCount(), 0);
    }

    void postersOfOneTargetTellTheirEventsApart()
    {
        // As a view's base class and the view itself may each hold one.
        quorva::gui::NoticePoster* first = nullptr;
        quorva::gui::NoticePoster* second = nullptr;
        std::vector<int> owners;
        EventTarget target([&](const QEvent* e, std::uint32_t& bits) {
            // The first poster must refuse the second's event and leave it intact, or the second
            // could not take it below.
            if (first->take(e, bits)) {
                owners.push_back(1);
                return true;
            }
            if (second->take(e, bits)) {
                owners.push_back(2);
                return true;
            }
            return false;
        });
        quorva::gui::NoticePoster a(&target);
        quorva::gui::NoticePoster b(&target, quorva::gui::NoticePoster::CoalesceNone);
        first = &a;
        second = &b;
        // `b` merges nothing, so its two posts stay two events around the one from `a`, and the
        // owners come out as 2, 1, 2. The plain User event belongs to neither and ends up in
        // `foreign`.
        b.post(0);
        a.post(0);
        b.post(0);
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(owners, (std::vector<int>{2, 1, 2}));
        QCOMPARE(target.foreign, 1);
    }

    void recordCommandRunsTheSetterWithNewThenOldThenNew()
    {
        std::vector<int> applied;
        QUndoStack stack;
        // push() takes ownership of the command and calls its redo() at once, so the new value is
        // applied without a separate call. The setter refers to `applied`, which is declared
        // before the stack and so outlives it.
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
        // The flag is static and outlives the instance, so it is cleared before the run.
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
        // Asking again after destruction builds a new instance, and the count of 1 shows that the
        // old one is gone.
        Counted::singleton();
        QCOMPARE(Counted::alive, 1);
        // Leaves no instance behind for whatever runs next.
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
        // Stands in for the real message boxes and records them as lines, so no modal dialog halts
        // the run.
        quorva::test::ScopedPrompter prompter;
        Thrower widget;
        widget.throwStd = throwStd;
        // Posted instead of calling the handler directly, so that the exception travels up through
        // the application's event dispatch, where it is caught.
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&widget);
        // Each recorded line holds the kind of box, its title and its text. Comparing the whole
        // list also shows that exactly one box appeared.
        QCOMPARE(prompter->lines(), QStringList("critical: Error: " + text));
    }
};

// Written out instead of QTEST_MAIN because the tests need the program's own Application, whose
// catch is under test. It has to exist before any widget is made.
int main(int argc, char** argv)
{
    quorva::gui::Application application(argc, argv);
    GuiHelpersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GuiHelpersTest.moc"
