// The recognition task's view settings (stored values limited on reading, written when the task
// ends), its dialog, whose every change takes effect at once, and its controller.

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVariant>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/ViewSettings.h"
#include "configclient/tasks/recognition/ViewSettingsDialog.h"
#include "tests/configclient/DolvaneTestMain.h"

using dolvane::tasks::recognition::Task;
using dolvane::tasks::recognition::ViewSettings;
using dolvane::tasks::recognition::ViewSettingsDialog;

// Drives the settings along each way they can change: loaded from a store filled by hand, carried
// from one task to the next, and edited through the dialog's widgets. The tests share nothing but
// QSettings, so its emptying before each test keeps them independent. The dialog works on the
// ViewSettings it is given by reference, which lets a test set a widget and read the struct on the
// next line.
class RecognitionTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so neither the values of
    // the previous row nor those a task writes when it ends reach the next one.
    void init() { QSettings().clear(); }

    void freshInstallationDefaults();
    void storedValuesAreLimited_data();
    void storedValuesAreLimited();
    void settingsWrittenWhenTaskEnds();
    void dialogChangesTakeEffectAtOnce();
    void dialogShowsStoredEvenFourierSize();
    void controllerShowsViewSettingsButton();
};

void RecognitionTaskTest::freshInstallationDefaults()
{
    ViewSettings settings;
    // Two members start with values other than their defaults. A load() that left members without
    // a stored key alone would therefore fail below.
    settings.showGrid = true;
    settings.fourierDescriptorsSize = 5;
    settings.load();
    QVERIFY(settings.showPolygons && settings.showInnerContours && settings.showObjArea &&
            settings.showROI && settings.showAxes && settings.showStatistics &&
            settings.showMatchings && settings.matchingsAlways);
    QVERIFY(!settings.showGrid && !settings.showPolygonPoints && !settings.showBoundingBoxes &&
            !settings.showFourierDescriptors && !settings.showCuts);
    QCOMPARE(settings.fourierDescriptorsSize, 15);
    QCOMPARE(settings.gridSize, 10.0);
}

// The size is held to 3 to 15 and the grid to 0.001 to 100. The ends differ for the size: above 15
// gives 15, but below 3 gives the default, also 15, and not 3. Text that is no number converts to
// 0 in QVariant, so it ends where -3 and 0.0 do.
void RecognitionTaskTest::storedValuesAreLimited_data()
{
    QTest::addColumn<QVariant>("fourier");
    QTest::addColumn<QVariant>("grid");
    QTest::addColumn<int>("fourierUsed");
    QTest::addColumn<double>("gridUsed");
    QTest::newRow("even size kept, grid in range") << QVariant(14) << QVariant(2.5) << 14 << 2.5;
    QTest::newRow("above 15 is 15") << QVariant(16) << QVariant(100.0) << 15 << 100.0;
    QTest::newRow("below the smallest is the default, grid above range")
        << QVariant(-3) << QVariant(5000.0) << 15 << 100.0;
    QTest::newRow("smallest kept, grid 0 raised") << QVariant(3) << QVariant(0.0) << 3 << 0.001;
    QTest::newRow("far beyond int16") << QVariant(70001) << QVariant(-4.0) << 15 << 0.001;
    QTest::newRow("text") << QVariant(QStringLiteral("many")) << QVariant(QStringLiteral("x")) << 15
                          << 0.001;
}

void RecognitionTaskTest::storedValuesAreLimited()
{
    QFETCH(QVariant, fourier);
    QFETCH(QVariant, grid);
    QFETCH(int, fourierUsed);
    QFETCH(double, gridUsed);
    {
        // The scope ends the writing QSettings before load() reads the values.
        QSettings stored;
        stored.setValue(QStringLiteral("tasks/recognition/fourierDescriptorsSize"), fourier);
        stored.setValue(QStringLiteral("tasks/recognition/gridSize"), grid);
    }
    ViewSettings settings;
    settings.load();
    QCOMPARE(int{settings.fourierDescriptorsSize}, fourierUsed);
    // QCOMPARE compares doubles with a small relative tolerance, so 0.001 need not match to the
    // last bit.
    QCOMPARE(settings.gridSize, gridUsed);
}

void RecognitionTaskTest::settingsWrittenWhenTaskEnds()
{
    quorva::com::client::Client client;
    QUndoStack undo;
    // Client, undo stack and changes are declared before the tasks that refer to them and so
    // outlive them.
    dolvane::project::ConfigurationChanges changes(client, undo);
    {
        Task task(client, changes);
        QCOMPARE(task.name(), QStringLiteral("Object Recognition"));
        QCOMPARE(task.helpId(), 340);
        // All three values differ from the defaults (false, true and 15); otherwise the second
        // task could show them without having read anything.
        task.settings.showCuts = true;
        task.settings.matchingsAlways = false;
        task.settings.fourierDescriptorsSize = 7;
        // Nothing is stored while the task lives.
        QVERIFY(!QSettings().contains(QStringLiteral("tasks/recognition/showCuts")));
    }
    QSettings stored;
    QCOMPARE(stored.value(QStringLiteral("tasks/recognition/showCuts")).toBool(), true);
    // A missing key would read as false here too. The reload below tells the cases apart, because
    // the default is true.
    QCOMPARE(stored.value(QStringLiteral("tasks/recognition/matchingsAlways")).toBool(), false);
    Task again(client, changes);
    QVERIFY(again.settings.showCuts);
    QVERIFY(!again.settings.matchingsAlways);
    QCOMPARE(again.settings.fourierDescriptorsSize, 7);
}

void RecognitionTaskTest::dialogChangesTakeEffectAtOnce()
{
    ViewSettings settings;
    ViewSettingsDialog dialog(settings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("View Settings"));
    // Slider position v stands for size 2 * v + 1: 7 is the default 15, and 1 gives 3.
    QCOMPARE(dialog.fourierSlider->value(), 7);
    dialog.fourierSlider->setValue(1);
    QCOMPARE(settings.fourierDescriptorsSize, 3);
    dialog.clippingFrameBox->setChecked(false);
    QVERIFY(!settings.showObjArea);
    dialog.roiBox->setChecked(false);
    QVERIFY(!settings.showROI);
    // The widgets signal only a real change of state, so each one has to be set to the state it is
    // not in.
    dialog.onMouseOverButton->setChecked(true);
    QVERIFY(!settings.matchingsAlways);
    QVERIFY(!dialog.alwaysButton->isChecked());
    dialog.alwaysButton->setChecked(true);
    QVERIFY(settings.matchingsAlways);
    dialog.gridGroup->setChecked(true);
    QVERIFY(settings.showGrid);
    dialog.fourierGroup->setChecked(true);
    QVERIFY(settings.showFourierDescriptors);
    dialog.polygonPointsBox->setChecked(true);
    QVERIFY(settings.showPolygonPoints);
}

void RecognitionTaskTest::dialogShowsStoredEvenFourierSize()
{
    ViewSettings settings;
    settings.fourierDescriptorsSize = 14;
    ViewSettingsDialog dialog(settings);
    // The slider has only odd sizes, so 14 is shown at (14 - 1) / 2 = 6, which alone would mean
    // 13. Opening the dialog must not write that 13 back; only moving the slider changes the size,
    // here to 2 * 5 + 1 = 11.
    QCOMPARE(dialog.fourierSlider->value(), 6);
    QCOMPARE(settings.fourierDescriptorsSize, 14);
    dialog.fourierSlider->setValue(5);
    QCOMPARE(settings.fourierDescriptorsSize, 11);
}

void RecognitionTaskTest::controllerShowsViewSettingsButton()
{
    quorva::com::client::Client client;
    QUndoStack undo;
    dolvane::project::ConfigurationChanges changes(client, undo);
    Task task(client, changes);
    const auto buttons = task.controller()->findChildren<QToolButton*>();
    // The size is checked first because first() must not be called on an empty list; a failed
    // QCOMPARE leaves the test.
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("View Settings"));
    QCOMPARE(buttons.first()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

DOLVANE_TEST_MAIN(RecognitionTaskTest)

#include "RecognitionTaskTest.moc"
