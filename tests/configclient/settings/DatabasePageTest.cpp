// The settings window's database page: the comparator choice and the panel of the current
// comparator, conversions through the saturating helper, every edit one undo step, reloads that
// push nothing, the comparator read as a copy, and comparator changes with their undo reaching a
// camera server in this process and its config.xml.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <limits>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/project/commands/ChangeComparatorCmd.h"
#include "configclient/project/commands/ModifyComparatorCmd.h"
#include "configclient/windows/settings/database/AdvancedCompCtrls.h"
#include "configclient/windows/settings/database/ComparatorUnits.h"
#include "configclient/windows/settings/database/DatabaseConfigView.h"
#include "configclient/windows/settings/database/StereoCompCtrls.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"

using dolvane::windows::settings::database::AdvancedCompCtrls;
using dolvane::windows::settings::database::ChangeComparatorCmd;
using dolvane::windows::settings::database::DatabaseConfigView;
using dolvane::windows::settings::database::ModifyComparatorCmd;
using dolvane::windows::settings::database::StereoCompCtrls;
using quorva::com::client::Client;
using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;
using Matrix = quorva::database::Transform::Matrix;

namespace {

// The two names serve both as the selector entries the page is expected to show and as the keys
// chooseComparator hands to the comparator factory.
const QString Advanced = QStringLiteral("Outer and inner contours");
const QString Stereo = QStringLiteral("Outer contours");
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Returns the client's current comparator as C, or null when it is of another kind. The tests use
// that null as a type check, so a plain dereference is right only where the kind is already known.
template <typename C> std::unique_ptr<C> comparatorOf(Client& client)
{
    auto copy = dolvane::windows::settings::database::currentComparator(client);
    auto* typed = dynamic_cast<C*>(copy.get());
    if (typed == nullptr) {
        return nullptr;
    }
    // Ownership moves from the base pointer to the typed one only after the cast has succeeded. On
    // a failed cast the copy keeps ownership and frees the object; without the release both
    // pointers would delete it.
    copy.release();
    return std::unique_ptr<C>(typed);
}

// The same typed copy as comparatorOf, but read from the server's database. Each call takes a
// fresh copy, so polling it sees changes that arrive later.
template <typename C> std::unique_ptr<C> serverComparatorOf(quorva::com::server::Server& server)
{
    auto copy = server.database().comparatorCopy();
    auto* typed = dynamic_cast<C*>(copy.get());
    if (typed == nullptr) {
        return nullptr;
    }
    copy.release();
    return std::unique_ptr<C>(typed);
}

// Changes the comparator directly in the client's configuration, past the page and the undo stack.
// The page learns of it only afterwards, which panelOfAnotherKindRefusesEdits depends on.
void chooseComparator(Client& client, const QString& name)
{
    auto config = client.databaseConfig();
    config.implementation =
        quorva::database::ComparatorFactory::singleton().find(name.toStdString());
    client.setDatabaseConfig(config);
}

} // namespace

class DatabasePageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and around each data row of edits,
    // so each starts with default parameters and an empty undo stack.
    void init();
    void cleanup();

    void defaultsShowInTheAdvancedPanel();
    void edits_data();
    void edits();
    void anglesOffHidesTheirRowAndDisablesRotation();
    void largestMaximumErrorSaturates();
    void beforeTheFirstHelloLengthsHaveNoRange();
    void calibrationSwitchesLengthsToMillimetres();
    void choosingStereoRebuildsThePanelAndUndoRestoresParameters();
    void panelOfAnotherKindRefusesEdits();
    void configurationWithoutComparatorEntryChangesNothing();
    void emptyTextsNameTheSteps();
    void comparatorChangesReachServerAndConfigFile();

private:
    // Both casts give null while the panel is of the other kind, so waiting for a non-null result
    // waits for the rebuild. Ask again after a comparator change rather than keeping the old
    // pointer.
    AdvancedCompCtrls* advanced() { return qobject_cast<AdvancedCompCtrls*>(m_page->panel()); }
    StereoCompCtrls* stereo() { return qobject_cast<StereoCompCtrls*>(m_page->panel()); }

    // The order of declaration matters: later members are built with references to earlier ones,
    // and members are destroyed in reverse order.
    std::unique_ptr<Client> m_client; // offline unless a test connects it
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<DatabaseConfigView> m_page;
};

void DatabasePageTest::init()
{
    m_client = std::make_unique<Client>();
    // Must be set before the page is built. Half the width is one image unit, so 640 gives the 320
    // px per unit behind the pixel numbers in these tests.
    m_client->imageWidth = 640;
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_page = std::make_unique<DatabaseConfigView>(*m_client, *m_changes);
}

void DatabasePageTest::cleanup()
{
    // Tears down in reverse order of init. The page and the change recorder refer to the client,
    // and the commands on the undo stack were created for it too, so the client goes last.
    m_page.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
}

void DatabasePageTest::defaultsShowInTheAdvancedPanel()
{
    QCOMPARE(m_page->comparatorSelector()->count(), 2);
    QCOMPARE(m_page->comparatorSelector()->itemText(0), Advanced);
    QCOMPARE(m_page->comparatorSelector()->itemText(1), Stereo);
    QCOMPARE(m_page->comparatorSelector()->currentText(), Advanced);
    AdvancedCompCtrls* panel = advanced();
    QVERIFY(panel != nullptr);
    // The stored error is an integer in Q30, so 0.01 is kept as 10737418 and reads back as
    // 0.00999999977. The comparison holds because the spin box rounds to its displayed decimals.
    QCOMPARE(panel->maxErrorBox()->value(), 0.01);
    QCOMPARE(panel->maxErrorBox()->maximum(), 2.0);
    QCOMPARE(panel->maxErrorBox()->toolTip().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Value: 0.0100, Range: [0 - 2]"));
    QCOMPARE(panel->lengthsBox()->value(), 10);
    QCOMPARE(panel->lengthsBox()->suffix(), QStringLiteral(" px"));
    QCOMPARE(panel->lengthsBox()->minimum(), 1);
    // The limit is the largest 32-bit value turned back into pixels: 2147483647 / 32768 * 320 is
    // just under 20971520, and the cast cuts it to 20971519.
    QCOMPARE(panel->lengthsBox()->maximum(), static_cast<int>(2147483647.0 * 320 / 32768));
    QCOMPARE(panel->lengthsBox()->toolTip().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Value: 10 px, Range: [1 - 20971519] px"));
    QCOMPARE(panel->distancesBox()->value(), 10);
    QCOMPARE(panel->distancesBox()->minimum(), 1);
    // Distances are stored in Q28, which leaves room for just under 8 image units. 8 * 320 would
    // be 2560 px, so the largest whole value that fits is 2559.
    QCOMPARE(panel->distancesBox()->maximum(), 2559);
    QCOMPARE(panel->anglesBox()->value(), 3);
    QCOMPARE(panel->anglesBox()->suffix(), QStringLiteral(" \u00b0"));
    QVERIFY(panel->lengthsCheckBox()->isChecked());
    // isHidden tells whether the widget itself was hidden. isVisible would not do here, because no
    // test shows the page, and a child of an unshown window is never visible.
    QVERIFY(!panel->lengthsBox()->isHidden());
    // Distances and angles are not compared by default, so their limits are hidden, and correcting
    // the rotation is unavailable while angles are off.
    QVERIFY(panel->distancesBox()->isHidden());
    QVERIFY(panel->anglesBox()->isHidden());
    QVERIFY(!panel->rotationCheckBox()->isEnabled());
    QCOMPARE(m_undo->count(), 0); // showing the record pushed nothing
}

namespace {
// Reads a parameter by name so that one integer column can check numbers and flags alike, the
// flags as 0 or 1. An unknown name gives -1, which no data row expects.
std::int32_t fieldOf(const AdvancedComparator& c, const QString& field)
{
    if (field == "MaxError")
        return c.MaxError;
    if (field == "CompareLengths")
        return c.CompareLengths;
    if (field == "CompareAngles")
        return c.CompareAngles;
    if (field == "CompareDistances")
        return c.CompareDistances;
    if (field == "CorrectRotation")
        return c.CorrectRotation;
    if (field == "LengthsMaxDiff")
        return c.LengthsMaxDiff;
    if (field == "DistMaxDiff")
        return c.DistMaxDiff;
    if (field == "AnglesMaxDiff")
        return c.AnglesMaxDiff;
    return -1;
}
} // namespace

void DatabasePageTest::edits_data()
{
    // A control ending in a question mark is a check box, where any value but 0 means checked; the
    // others are spin boxes. Each row must differ from the default, since setting a Qt control to
    // the value it already has emits no signal and would push no step.
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");

    // 0.05 in Q30 is 0.05 * 1073741824 = 53687091.2, stored as 53687091.
    QTest::newRow("maximum error") << "error" << 0.05 << "Change maximum error"
                                   << "MaxError" << 53687091;
    QTest::newRow("lengths off") << "lengths?" << 0.0 << "Toggle comparing lengths"
                                 << "CompareLengths" << 0;
    QTest::newRow("angles on") << "angles?" << 2.0 << "Toggle comparing angles"
                               << "CompareAngles" << 1;
    QTest::newRow("distances on") << "distances?" << 2.0 << "Toggle comparing distances"
                                  << "CompareDistances" << 1;
    // The rotation box is disabled at this point because angles are off. setChecked still works on
    // a disabled widget, so the row needs no preparation; likewise the hidden distance and angle
    // boxes accept setValue.
    QTest::newRow("rotation on") << "rotation?" << 2.0 << "Toggle angle correction"
                                 << "CorrectRotation" << 1;
    // 20 px of a 320 px image unit in Q15 and Q28; 10 degrees in Q15 radians.
    QTest::newRow("length difference") << "lengths" << 20.0 << "Change maximum length difference"
                                       << "LengthsMaxDiff" << 2048;
    QTest::newRow("distance difference")
        << "distances" << 20.0 << "Change maximum distance difference"
        << "DistMaxDiff" << 16777216;
    QTest::newRow("angle difference") << "angles" << 10.0 << "Change maximum angle difference"
                                      << "AnglesMaxDiff" << 5719;
}

void DatabasePageTest::edits()
{
    QFETCH(QString, control);
    QFETCH(double, value);
    QFETCH(QString, field);
    AdvancedCompCtrls* panel = advanced();
    QVERIFY(panel != nullptr);
    // Taken before the edit and used twice: to show that the other fields stayed as they were, and
    // to compare the whole record after the undo.
    const auto before = comparatorOf<AdvancedComparator>(*m_client);
    if (control == "error") {
        panel->maxErrorBox()->setValue(value);
    } else if (control == "lengths?") {
        panel->lengthsCheckBox()->setChecked(value != 0.0);
    } else if (control == "angles?") {
        panel->anglesCheckBox()->setChecked(value != 0.0);
    } else if (control == "distances?") {
        panel->distancesCheckBox()->setChecked(value != 0.0);
    } else if (control == "rotation?") {
        panel->rotationCheckBox()->setChecked(value != 0.0);
    } else if (control == "lengths") {
        panel->lengthsBox()->setValue(static_cast<int>(value));
    } else if (control == "distances") {
        panel->distancesBox()->setValue(static_cast<int>(value));
    } else if (control == "angles") {
        panel->anglesBox()->setValue(static_cast<int>(value));
    }
    // Checked without waiting, so the edit has to push its step while the control's signal is
    // being handled. A control name that no branch above knows would leave the count at 0 and fail
    // here.
    QCOMPARE(m_undo->count(), 1);
    QTEST(m_undo->text(0), "text");
    auto after = comparatorOf<AdvancedComparator>(*m_client);
    QVERIFY(after != nullptr);
    QTEST(fieldOf(*after, field), "stored");
    // Only the one field changed.
    for (const char* other :
         {"MaxError", "CompareLengths", "CompareAngles", "CompareDistances", "CorrectRotation",
          "LengthsMaxDiff", "DistMaxDiff", "AnglesMaxDiff"}) {
        // The names in the list must be spelled as fieldOf knows them, because an unknown one
        // would give -1 on both sides and compare equal.
        if (field != other) {
            QCOMPARE(fieldOf(*after, other), fieldOf(*before, other));
        }
    }

    // The page follows the notice without pushing; undo gives the old parameters back.
    QTest::qWait(20);
    QCOMPARE(m_undo->count(), 1);
    m_undo->undo();
    QVERIFY(*comparatorOf<AdvancedComparator>(*m_client) == *before);
    // Fetches the panel on each call and looks at all eight controls together, so it can be polled
    // until the page has caught up with the undo. The client's record is already back before that,
    // as the line above checks without waiting.
    const auto showsDefaults = [this] {
        AdvancedCompCtrls* panel = advanced();
        return panel->maxErrorBox()->value() == 0.01 && panel->lengthsBox()->value() == 10 &&
               panel->distancesBox()->value() == 10 && panel->anglesBox()->value() == 3 &&
               panel->lengthsCheckBox()->isChecked() && !panel->anglesCheckBox()->isChecked() &&
               !panel->distancesCheckBox()->isChecked() && !panel->rotationCheckBox()->isChecked();
    };
    QTRY_VERIFY(showsDefaults());
    QCOMPARE(m_undo->count(), 1);
}

void DatabasePageTest::anglesOffHidesTheirRowAndDisablesRotation()
{
    advanced()->anglesCheckBox()->setChecked(true);
    QTRY_VERIFY(!advanced()->anglesBox()->isHidden());
    advanced()->rotationCheckBox()->setChecked(true);
    QTRY_VERIFY(advanced()->rotationCheckBox()->isChecked());
    QVERIFY(advanced()->rotationCheckBox()->isEnabled());

    // Switching angles off takes effect on the panel at once, hence no waiting below. The rotation
    // box is disabled but keeps its check mark, so the user's choice is there again when angles
    // come back.
    advanced()->anglesCheckBox()->setChecked(false);
    QVERIFY(advanced()->anglesBox()->isHidden());
    QVERIFY(!advanced()->rotationCheckBox()->isEnabled());
    QVERIFY(advanced()->rotationCheckBox()->isChecked());
    // Angles on, rotation on, angles off. Disabling the rotation box must not add a fourth step.
    QCOMPARE(m_undo->count(), 3);

    m_undo->undo();
    QTRY_VERIFY(!advanced()->anglesBox()->isHidden());
    QVERIFY(advanced()->rotationCheckBox()->isEnabled());
    QVERIFY(advanced()->rotationCheckBox()->isChecked());
    QVERIFY(comparatorOf<AdvancedComparator>(*m_client)->CompareAngles);
}

void DatabasePageTest::largestMaximumErrorSaturates()
{
    // 2.0 in Q30 is 2147483648, one more than a 32-bit integer can hold. The conversion has to
    // stop at 2147483647 instead of wrapping to a negative error limit.
    advanced()->maxErrorBox()->setValue(2.0);
    QCOMPARE(comparatorOf<AdvancedComparator>(*m_client)->MaxError, Int32Max);
    // The saturated value reads back as 1.999999999, which four decimals show as 2.0000, so the
    // user sees the number that was entered.
    QTRY_COMPARE(advanced()->maxErrorBox()->toolTip().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Value: 2.0000, Range: [0 - 2]"));
}

void DatabasePageTest::beforeTheFirstHelloLengthsHaveNoRange()
{
    // Without an image width there is no pixel scale to convert with. The explicit refresh makes
    // the page read the new width.
    m_client->imageWidth = 0;
    m_page->refresh();
    QCOMPARE(advanced()->lengthsBox()->maximum(), 0);
    // The box shows 0 only because its range is empty. The count at the end also proves that this
    // drop from 10 to 0 was not taken for an edit.
    QCOMPARE(advanced()->lengthsBox()->value(), 0);
    QCOMPARE(advanced()->distancesBox()->maximum(), 0);
    // The slots are called directly because a box with a maximum of 0 would clamp 4 back to 0 and
    // emit nothing.
    advanced()->onLengthMaxDiffChanged(4);
    advanced()->onDistanceMaxDiffChanged(4);
    QCOMPARE(m_undo->count(), 0);
}

void DatabasePageTest::calibrationSwitchesLengthsToMillimetres()
{
    auto config = m_client->databaseConfig();
    config.transform.CombinedMatrix = Matrix{3276800, 0, 0, 3276800, 0, 0}; // 100 mm per unit
    m_client->setDatabaseConfig(config);
    QTRY_COMPARE(advanced()->lengthsBox()->suffix(), QStringLiteral(" mm"));
    // The stored tolerance stays the same and only its unit changes: 10 px of 320 is 0.03125 image
    // units, which at 100 mm per unit is 3.125 mm, shown as 3.
    QCOMPARE(advanced()->lengthsBox()->value(), 3);
    QCOMPARE(advanced()->distancesBox()->suffix(), QStringLiteral(" mm"));
    // Just under 8 units at 100 mm each, so 799 and not 800.
    QCOMPARE(advanced()->distancesBox()->maximum(), 799);
    advanced()->lengthsBox()->setValue(5);
    // 5 mm is 0.05 units, and 0.05 * 32768 = 1638.4 is stored as 1638.
    QCOMPARE(comparatorOf<AdvancedComparator>(*m_client)->LengthsMaxDiff, 1638);
}

void DatabasePageTest::choosingStereoRebuildsThePanelAndUndoRestoresParameters()
{
    // Two edits away from the defaults, so that undoing the comparator change can be told apart
    // from merely creating a new advanced comparator.
    advanced()->maxErrorBox()->setValue(0.05);
    advanced()->anglesCheckBox()->setChecked(true);
    QCOMPARE(m_undo->count(), 2);

    m_page->comparatorSelector()->setCurrentText(Stereo);
    QCOMPARE(m_undo->count(), 3);
    QCOMPARE(m_undo->text(2), QStringLiteral("Change comparator"));
    // The step exists at once, but the panel is replaced later, so the stereo controls can be used
    // only after this wait.
    QTRY_VERIFY(stereo() != nullptr);
    QCOMPARE(stereo()->maxErrorBox()->value(), 0.01); // a new comparator starts at its defaults
    stereo()->maxErrorBox()->setValue(0.1);
    QCOMPARE(comparatorOf<StereoComparator>(*m_client)->MaxError, 107374182);

    m_undo->undo(); // the stereo parameter
    m_undo->undo(); // the comparator change
    QTRY_VERIFY(advanced() != nullptr);
    QCOMPARE(m_page->comparatorSelector()->currentText(), Advanced);
    // Undoing the change of kind has to bring back the old comparator's parameters too: 0.05 as
    // 53687091, and the angles flag.
    const auto restored = comparatorOf<AdvancedComparator>(*m_client);
    QVERIFY(restored != nullptr);
    QCOMPARE(restored->MaxError, 53687091);
    QVERIFY(restored->CompareAngles);
    QTRY_COMPARE(advanced()->maxErrorBox()->value(), 0.05);
    QVERIFY(advanced()->anglesCheckBox()->isChecked());

    m_undo->redo(); // the new comparator at its defaults again
    QTRY_VERIFY(stereo() != nullptr);
    // 0.01 in Q30, not the 107374182 of the later edit: redo repeats the change of comparator
    // only, and the edit after it stays undone. The count of 4 includes that undone step.
    QCOMPARE(comparatorOf<StereoComparator>(*m_client)->MaxError, 10737418);
    QCOMPARE(m_undo->count(), 4);
}

void DatabasePageTest::panelOfAnotherKindRefusesEdits()
{
    // Has to exist before the refused edits, since their error messages are read back from it
    // below.
    quorva::test::ScopedPrompter prompter;
    // Kept on purpose across the change of comparator. It may be used only until events are
    // processed again, because the wait below lets the page replace the panel.
    AdvancedCompCtrls* panel = advanced();
    chooseComparator(*m_client, Stereo); // the page has not rebuilt its panel yet
    panel->onMaxErrorChanged(0.5);
    panel->onCompareAnglesChanged(Qt::Checked);
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(prompter->lines(),
             QStringList({"critical: Error: Wrong comparator implementation. The value could "
                          "not be set.",
                          "critical: Error: Wrong comparator implementation. The value could "
                          "not be set."}));
    // Now the page follows the change. Moving its selector to the new name must not be recorded as
    // a choice made by the user.
    QTRY_VERIFY(stereo() != nullptr);
    QCOMPARE(m_undo->count(), 0);
}

void DatabasePageTest::configurationWithoutComparatorEntryChangesNothing()
{
    // Stereo is chosen first because it is not the default: a page or client that fell back to the
    // default would show the advanced comparator and fail the checks below.
    m_page->comparatorSelector()->setCurrentText(Stereo);
    QTRY_VERIFY(stereo() != nullptr);
    const int steps = m_undo->count();
    // A configuration that names no comparator (as one from a server whose comparator this
    // client does not know) is refused by the client; page and client keep what they had.
    quorva::database::DatabaseConfig config = m_client->databaseConfig();
    config.implementation = nullptr;
    m_client->setDatabaseConfig(config);
    // Gives any pending notice time to arrive; the refresh then makes the page read the
    // configuration once more, so both ways of reloading are covered.
    QTest::qWait(20);
    m_page->refresh();
    QCOMPARE(m_page->comparatorSelector()->currentText(), Stereo);
    QVERIFY(stereo() != nullptr);
    QVERIFY(m_client->databaseConfig().implementation != nullptr);
    QVERIFY(comparatorOf<StereoComparator>(*m_client) != nullptr);
    QCOMPARE(m_undo->count(), steps);
}

void DatabasePageTest::emptyTextsNameTheSteps()
{
    // Both commands get equal values for before and after, since only their texts matter here and
    // QUndoStack::push runs redo straight away. The stack also takes ownership of the commands.
    const AdvancedComparator parameters;
    const auto config = m_client->databaseConfig();
    m_undo->push(
        new ModifyComparatorCmd<AdvancedComparator>(*m_client, parameters, parameters, QString()));
    m_undo->push(new ChangeComparatorCmd<AdvancedComparator>(*m_client, parameters, config, config,
                                                             QString()));
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify comparator configuration"));
    QCOMPARE(m_undo->text(1), QStringLiteral("Change comparator"));
}

void DatabasePageTest::comparatorChangesReachServerAndConfigFile()
{
    dolvane::test::InProcessServer server;
    server.connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
    // Connecting may reload the page, so the panel is looked up afresh before the first edit.
    QTRY_VERIFY(advanced() != nullptr);

    advanced()->anglesCheckBox()->setChecked(true);
    advanced()->maxErrorBox()->setValue(0.05);
    // The edits travel over the connection, so the server is polled. The test for null comes first
    // and guards the dereference while the server has a comparator of another kind.
    QTRY_VERIFY_WITH_TIMEOUT(
        serverComparatorOf<AdvancedComparator>(server.server()) != nullptr &&
            serverComparatorOf<AdvancedComparator>(server.server())->MaxError == 53687091,
        15000);

    m_page->comparatorSelector()->setCurrentText(Stereo);
    QTRY_VERIFY(stereo() != nullptr);
    stereo()->maxErrorBox()->setValue(0.1);
    QTRY_VERIFY_WITH_TIMEOUT(serverComparatorOf<StereoComparator>(server.server()) != nullptr &&
                                 serverComparatorOf<StereoComparator>(server.server())->MaxError ==
                                     107374182,
                             15000);
    // Angles, maximum error, comparator and stereo error. Connecting and the server's replies have
    // added no steps of their own.
    QCOMPARE(m_undo->count(), 4);

    // Takes back the stereo error and then the comparator change, so the server has to receive the
    // advanced comparator again with both earlier edits.
    m_undo->undo();
    m_undo->undo();
    QTRY_VERIFY(advanced() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        serverComparatorOf<AdvancedComparator>(server.server()) != nullptr &&
            serverComparatorOf<AdvancedComparator>(server.server())->MaxError == 53687091,
        15000);
    QVERIFY(serverComparatorOf<AdvancedComparator>(server.server())->CompareAngles);

    // The disconnect saves the configuration; whatever is in the file then was written after
    // the undo steps.
    std::filesystem::remove(server.folder() / "config.xml");
    m_client->disconnect();
    // Waits for the closing tag and not just for the file, so that a half-written configuration is
    // not examined.
    QTRY_VERIFY_WITH_TIMEOUT(server.configXml().contains(QStringLiteral("</Data>")), 15000);
    const QString xml = server.configXml();
    QVERIFY(xml.contains(QStringLiteral("<ComparatorName>Outer and inner contours<")));
    // Matches only the start of the number, because how many digits follow 0.05 in the file does
    // not matter here.
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<MaxError>0\\.05"))));
    QVERIFY(xml.contains(QStringLiteral("<CompareAngles>1</CompareAngles>")));
}

DOLVANE_TEST_MAIN(DatabasePageTest)

#include "DatabasePageTest.moc"
