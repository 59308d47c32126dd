// The undoable changes of the configuration: every record kind is one step that applies at once
// and goes back and forth with undo and redo, starting from what the client holds at the push.
#include "configclient/project/ConfigurationChanges.h"

#include <QTest>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

#include "client/Client.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "configclient/tasks/calibration/TransformMatrices.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/Database.h"
#include "vision/database/Template.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"

using dolvane::project::ConfigurationChanges;
using dolvane::tasks::calibration::Calibration;
using dolvane::tasks::calibration::LensCorrection;
using dolvane::tasks::calibration::TransformMatrices;
using quorva::com::client::Client;
using quorva::database::ComparatorFactory;
using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;

namespace {

// An offline client with its undo stack, its changes and the calibration objects that two of the
// steps change as well.
struct Document {
    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse, and each later one is handed objects declared above it.
    Client client;
    QUndoStack undo;
    ConfigurationChanges changes{client, undo};
    Calibration calibration{client, changes};
    LensCorrection lens{client, changes};
};

// One row: what to set up, the change, and a probe that shows the changed field of the client (and
// of the calibration object where the step changes one).
struct Change {
    // May be left empty. It works on the client directly, because a step pushed here would break
    // the check that the change makes exactly one.
    std::function<void(Document&)> prepare;
    std::function<void(Document&)> act;
    // Returns everything the step changes as one string, so the test can compare the states
    // before, after, undone and redone without knowing the kind of record.
    std::function<QString(Document&)> probe;
    // Must differ from what the probe shows before the change, which the test checks first.
    QString after; // what the probe shows once the step is applied
    QString text;  // the step's text
};

QString comparatorOf(Client& client)
{
    std::unique_ptr<quorva::database::Comparator> copy;
    {
        // The lock covers just the copying. The casts below work on the private copy, so they need
        // no lock.
        quorva::concurrent::Lock lock(client.dataLock);
        copy = client.database.comparatorCopy();
    }
    if (const auto* advanced = dynamic_cast<const AdvancedComparator*>(copy.get())) {
        return QStringLiteral("advanced %1").arg(advanced->MaxError);
    }
    if (const auto* stereo = dynamic_cast<const StereoComparator*>(copy.get())) {
        return QStringLiteral("stereo %1").arg(stereo->MaxError);
    }
    // Reached when there is no comparator, as a cast of a null pointer gives null, and also for a
    // comparator of some other class.
    return QStringLiteral("none");
}

// Reads the whole database configuration, exchanges the implementation alone and sets it on the
// client directly. This bypasses the changes object, so no undo step arises, which the callers
// rely on.
void chooseComparator(Client& client, const char* name)
{
    auto config = client.databaseConfig();
    config.implementation = ComparatorFactory::singleton().find(name);
    client.setDatabaseConfig(config);
}

QString templateIds(Client& client)
{
    QStringList ids;
    // Held until the return, because the loop goes over the client's own templates. A database
    // without templates gives "templates []".
    quorva::concurrent::Lock lock(client.dataLock);
    for (const auto& templ : client.database.templates()) {
        ids << QString::number(templ.ID);
    }
    return QStringLiteral("templates [%1]").arg(ids.join(QLatin1Char(' ')));
}

QString gain(Document& d)
{
    return QString::number(d.client.cameraConfig().Gain);
}

QString roi(Document& d)
{
    // Reads the configuration once, so the four numbers belong to the same record. They appear as
    // x, y, width and height, for example "10 20 300 200".
    const auto r = d.client.analyzerConfig().ROI;
    return QStringLiteral("%1 %2 %3 %4").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height);
}

QString divider(Document& d)
{
    const auto c = d.client.breakupConfig();
    return QStringLiteral("%1 %2").arg(c.Enabled).arg(c.MaxCutLength);
}

// The x scale of the client's combined matrix (Q15) and of the calibration's copy.
QString transformScale(Document& d)
{
    // Shows both copies, so a step that changed or undid only one of them would fail. A scale of 2
    // reads 2 * 32768 = 65536 on the client's side and 2 on the calibration's.
    return QStringLiteral("client %1 calibration %2")
        .arg(d.client.databaseConfig().transform.CombinedMatrix[0])
        .arg(d.calibration.transform().combinedMatrix.m11());
}

QString lensCoefficients(Document& d)
{
    // The four coefficients are held twice, in the client's analyzer configuration and in the lens
    // object. Showing both makes the test notice when undo or redo leaves them apart.
    const auto k = d.client.analyzerConfig().LensCorrectionParams.K1;
    const auto own = d.lens.coefficients();
    return QStringLiteral("client %1 %2 %3 %4 lens %5 %6 %7 %8")
        .arg(k[0])
        .arg(k[1])
        .arg(k[2])
        .arg(k[3])
        .arg(own[0])
        .arg(own[1])
        .arg(own[2])
        .arg(own[3]);
}

} // namespace

// Lets Qt keep a Change in a QVariant, which the data column and QFETCH depend on. The macro has
// to stand outside any namespace, after the type is complete and before its first use.
Q_DECLARE_METATYPE(Change)

class ConfigurationChangesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the one of the same name without "_data": it runs first, and
    // the test then runs once for each row it adds.
    void everyKindIsOneStepBackAndForth_data();
    void everyKindIsOneStepBackAndForth();
    void undoReturnsToTheRecordTheClientHeldAtThePush();
    void comparatorParametersOfTheOtherKindPushNothing();
};

void ConfigurationChangesTest::everyKindIsOneStepBackAndForth_data()
{
    // The column's name has to equal the variable named in QFETCH, as the row's value is looked up
    // by it.
    QTest::addColumn<Change>("change");

    QTest::newRow("camera") << Change{{},
                                      [](Document& d) {
                                          // Starts from the client's present record and alters one
                                          // field, so the step replaces the whole record while
                                          // only the gain differs.
                                          auto config = d.client.cameraConfig();
                                          config.Gain = 17;
                                          d.changes.setCameraConfig(config, "Change gain");
                                      },
                                      gain,
                                      "17",
                                      "Change gain"};
    QTest::newRow("camera, no text") << Change{{},
                                               [](Document& d) {
                                                   auto config = d.client.cameraConfig();
                                                   config.Gain = 5;
                                                   // With an empty text the step gets the default for
                                                   // its kind, here "Modify camera configuration".
                                                   d.changes.setCameraConfig(config, {});
                                               },
                                               gain,
                                               "5",
                                               "Modify camera configuration"};
    QTest::newRow("analyzer") << Change{{},
                                        [](Document& d) {
                                            auto config = d.client.analyzerConfig();
                                            // A region other than the one in the row above, though
                                            // the two rows never meet, since every row gets a new
                                            // Document.
                                            config.ROI = {10, 20, 300, 200};
                                            d.changes.setAnalyzerConfig(
                                                config, "Set region of interest (ROI)");
                                        },
                                        roi,
                                        "10 20 300 200",
                                        "Set region of interest (ROI)"};
    QTest::newRow("analyzer, no text") << Change{{},
                                                 [](Document& d) {
                                                     auto config = d.client.analyzerConfig();
                                                     config.ROI = {1, 2, 3, 4};
                                                     d.changes.setAnalyzerConfig(config, {});
                                                 },
                                                 roi,
                                                 "1 2 3 4",
                                                 "Modify analyzer configuration"};
    QTest::newRow("divider") << Change{{},
                                       [](Document& d) {
                                           auto config = d.client.breakupConfig();
                                           // Two fields change in a single step, and the probe
                                           // shows both: true prints as 1, giving "1 1000".
                                           config.Enabled = true;
                                           config.MaxCutLength = 1000;
                                           d.changes.setBreakupConfig(config, {});
                                       },
                                       divider,
                                       "1 1000",
                                       "Modify breakup configuration"};
    QTest::newRow("database") << Change{{},
                                        [](Document& d) {
                                            quorva::database::Database database;
                                            std::vector<quorva::database::Template> templates(2);
                                            templates[0].ID = 7;
                                            templates[1].ID = 9;
                                            // The step takes a complete database, so the two
                                            // templates replace whatever the client held.
                                            database.setTemplates(templates);
                                            // The text given is a detail here and not the whole
                                            // title: the step puts "Modify database: " before it.
                                            // Without a detail, as in the next row, the title ends
                                            // before the colon.
                                            d.changes.setDatabase(database, "Add template");
                                        },
                                        [](Document& d) { return templateIds(d.client); },
                                        "templates [7 9]",
                                        "Modify database: Add template"};
    QTest::newRow("database, no detail")
        << Change{{},
                  [](Document& d) {
                      quorva::database::Database database;
                      std::vector<quorva::database::Template> one(1);
                      one[0].ID = 3;
                      database.setTemplates(one);
                      d.changes.setDatabase(database, {});
                  },
                  [](Document& d) { return templateIds(d.client); },
                  "templates [3]",
                  "Modify database"};
    // Undo brings the replaced comparator back with the parameters it had, not its defaults.
    QTest::newRow("comparator choice") << Change{
        [](Document& d) {
            // Set directly on the client, so the probe reads "advanced 12345" before the change
            // and must read that again after undo. A newly made comparator would show 10737418.
            AdvancedComparator tuned;
            tuned.MaxError = 12345;
            d.client.setDatabaseComparator(tuned);
        },
        [](Document& d) {
            auto config = d.client.databaseConfig();
            config.implementation =
                ComparatorFactory::singleton().find(ComparatorFactory::StereoName);
            // Only the implementation changes, so the new stereo comparator starts with its
            // default error of 10737418.
            d.changes.setDatabaseConfig(config, "Change comparator");
        },
        [](Document& d) { return comparatorOf(d.client); }, "stereo 10737418", "Change comparator"};
    // Needs no preparation, since a new client already holds an advanced comparator, and
    // parameters are taken only for the kind in use.
    QTest::newRow("advanced parameters")
        << Change{{},
                  [](Document& d) {
                      AdvancedComparator parameters;
                      parameters.MaxError = 54321;
                      d.changes.setDatabaseComparator(parameters, {});
                  },
                  [](Document& d) { return comparatorOf(d.client); },
                  "advanced 54321",
                  "Modify comparator configuration"};
    // The client must be switched to the stereo comparator first; with the advanced one in place,
    // these parameters would push nothing.
    QTest::newRow("stereo parameters") << Change{
        [](Document& d) { chooseComparator(d.client, ComparatorFactory::StereoName); },
        [](Document& d) {
            StereoComparator parameters;
            parameters.MaxError = 777;
            d.changes.setDatabaseComparator(parameters, "Change maximum error");
        },
        [](Document& d) { return comparatorOf(d.client); }, "stereo 777", "Change maximum error"};
    QTest::newRow("transform") << Change{{},
                                         [](Document& d) {
                                             // Works on a copy, so the calibration itself changes
                                             // only through the step. The first parameter, 2.0, is
                                             // the scale that the probe shows.
                                             TransformMatrices value = d.calibration.transform();
                                             value.setParameters(2.0, 1.0, 0.0, 0.0, 0.0, false,
                                                                 false);
                                             // A failing QVERIFY leaves just this lambda, not the
                                             // test. The failure is recorded all the same, and the
                                             // calling function goes on with its own checks.
                                             QVERIFY(d.changes.setTransform(d.calibration, value));
                                         },
                                         transformScale,
                                         "client 65536 calibration 2",
                                         "Change transformation"};
    QTest::newRow("lens coefficients")
        << Change{{},
                  [](Document& d) {
                      // The step is given the lens object as well, because it has to change the
                      // copy there together with the client's. Mixed signs show that each value
                      // keeps its sign and place.
                      QVERIFY(d.changes.setLensCoefficients(d.lens, {100, -200, 300, -400}));
                  },
                  lensCoefficients,
                  "client 100 -200 300 -400 lens 100 -200 300 -400",
                  "Change lens correction parameters"};
}

void ConfigurationChangesTest::everyKindIsOneStepBackAndForth()
{
    QFETCH(Change, change);
    Document d;
    // Calling an empty std::function would throw std::bad_function_call.
    if (change.prepare) {
        change.prepare(d);
    }
    const QString before = change.probe(d);
    // If the state already matched, the checks below would pass without the change having done
    // anything.
    QVERIFY(before != change.after);

    change.act(d);
    // Checked before any undo or redo, as the push itself must already apply the change.
    QCOMPARE(change.probe(d), change.after);
    // Exactly one step has to be on the stack, even where two objects or several fields change, so
    // that a single undo takes it all back.
    QCOMPARE(d.undo.count(), 1);
    QCOMPARE(d.undo.text(0), change.text);

    d.undo.undo();
    // Compares with the state recorded before the change, which includes anything prepare set up.
    QCOMPARE(change.probe(d), before);

    d.undo.redo();
    QCOMPARE(change.probe(d), change.after);
}

// A connect may replace the client's record after a page read it: the step starts from the
// record as the client holds it when it is pushed, so undo never brings back an older one.
void ConfigurationChangesTest::undoReturnsToTheRecordTheClientHeldAtThePush()
{
    Document d;
    // Both copies come from the same first record: edited stands for what a page read and changed,
    // fetched for what a connect brings in meanwhile.
    auto edited = d.client.cameraConfig();
    edited.Gain = 9;
    auto fetched = d.client.cameraConfig();
    fetched.Gain = 30;
    // Set on the client directly, so this replacement is no undo step of its own.
    d.client.setCameraConfig(fetched);

    d.changes.setCameraConfig(edited, "Change gain");
    QCOMPARE(d.client.cameraConfig().Gain, 9);

    d.undo.undo();
    // 30 is the gain held at the push. The gain that the edited copy was read with must not come
    // back.
    QCOMPARE(d.client.cameraConfig().Gain, 30);

    d.undo.redo();
    // Redo applies the edited record again and not the fetched one.
    QCOMPARE(d.client.cameraConfig().Gain, 9);
}

void ConfigurationChangesTest::comparatorParametersOfTheOtherKindPushNothing()
{
    // A new client holds an advanced comparator, so parameters for the stereo kind have nothing to
    // apply to.
    Document d;
    StereoComparator stereo;
    stereo.MaxError = 777;
    d.changes.setDatabaseComparator(stereo, {});
    QCOMPARE(d.undo.count(), 0);
    // Besides the empty stack, the comparator must be unchanged in kind and error; 10737418 is its
    // default, not the 777 passed in.
    QCOMPARE(comparatorOf(d.client), QStringLiteral("advanced 10737418"));

    // Now the reverse case. The switch goes past the changes object, so the stack is still empty
    // and the count below measures only the call that follows.
    chooseComparator(d.client, ComparatorFactory::StereoName);
    AdvancedComparator advanced;
    d.changes.setDatabaseComparator(advanced, {});
    QCOMPARE(d.undo.count(), 0);
    QCOMPARE(comparatorOf(d.client), QStringLiteral("stereo 10737418"));
}

// Supplies main, which sets up the application object and runs the private slots. The class with
// Q_OBJECT is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(ConfigurationChangesTest)
#include "ConfigurationChangesTest.moc"
