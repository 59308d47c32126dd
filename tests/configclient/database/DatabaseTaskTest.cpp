// The database task without a server: the template list and its thumbnails, the selection that
// every rebuild of the list forgets, removal and editing as undo steps on the client's database,
// the template dialog's stored values, identifier range and grip point, and the view's mapping of
// clicks to image points.

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/database/Controller.h"
#include "configclient/tasks/database/DatabaseModel.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/database/TemplateDialog.h"
#include "configclient/tasks/database/View.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

using dolvane::tasks::database::DatabaseModel;
using dolvane::tasks::database::Task;
using dolvane::tasks::database::TemplateDialog;
using quorva::analysis::PackedPoint;
using quorva::database::Template;

namespace {

// Packs a point as two 16-bit fixed-point numbers with 14 fractional bits, so 1.0 becomes 16384
// and 0.25 becomes 4096. The casts do not clamp: coordinates must stay from -2 to just under 2, or
// the value no longer fits in 16 bits.
PackedPoint q14(double x, double y)
{
    return quorva::util::packPoint(static_cast<std::int16_t>(std::lround(x * 16384)),
                                   static_cast<std::int16_t>(std::lround(y * 16384)));
}

// A template whose outline is the square of half side `half` (image units) about its origin, with
// one square inner contour of half side half / 4 at `hole` when asked.
Template squareTemplate(std::int32_t id, double half, std::optional<QPointF> hole = std::nullopt)
{
    Template t;
    t.ID = id;
    // Heights carry 15 fractional bits per millimetre: 327680 / 32768 = 10 mm, which is the "10.00
    // mm" that dialogShowsTheTemplate expects.
    t.Height = 327680;
    t.Polygon = quorva::analysis::Polygon(5);
    // Five points for four corners: the last repeats the first to close the outline.
    const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        t.Polygon.points[i] = q14(corners[i][0] * half, corners[i][1] * half);
    }
    t.Polygon.update();
    if (hole) {
        // The hole takes slot 0, and IsActive[0] and InnerContourCount are set along with it so
        // that the slot, its flag and the count agree. With half = 0.25 the hole's half side is
        // 0.0625.
        auto& inner = t.InnerContours[0];
        inner = quorva::analysis::Polygon(5);
        for (int i = 0; i < 5; ++i) {
            inner.points[i] =
                q14(hole->x() + corners[i][0] * half / 4, hole->y() + corners[i][1] * half / 4);
        }
        inner.update();
        t.IsActive[0] = true;
        t.InnerContourCount = 1;
    }
    return t;
}

// An outline whose points all lie on the origin.
Template degenerateTemplate(std::int32_t id)
{
    Template t;
    t.ID = id;
    // No point is written here, so the outline is exactly what the constructor leaves. That gives
    // the thumbnail and radius code an outline without any extent.
    t.Polygon = quorva::analysis::Polygon(4);
    return t;
}

// Lists the IDs in slot order, so comparing with an expected list checks each template's place as
// well as its presence. The lock is held for the whole walk, because the templates are read
// straight from the client's live database.
QList<int> ids(quorva::com::client::Client& client)
{
    QList<int> out;
    quorva::concurrent::Lock lock(client.dataLock);
    for (const Template& t : client.database.templates()) {
        out.push_back(t.ID);
    }
    return out;
}

// Replaces the whole database directly on the client, bypassing m_changes, so it leaves no undo
// step. The list model catches up later, which is why the tests wait for the row count with
// QTRY_COMPARE before they touch a row.
void setTemplates(quorva::com::client::Client& client, const std::vector<Template>& templates)
{
    quorva::database::Database database;
    database.setTemplates(templates);
    client.setDatabase(database);
}

// The match is exact, so a faintly tinted antialiased pixel already counts as ink. The coordinates
// must lie inside the image: outside it pixelColor returns an invalid colour, which would count as
// ink too.
bool isWhite(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::white);
}

// Pixels in the rectangle that are not white.
int inked(const QImage& image, const QRect& area)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. QRect(3, 2, 30, 12) covers x 3 to 32 and y 2 to 13, 360 pixels.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += isWhite(image, x, y) ? 0 : 1;
        }
    }
    return count;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each row
// starts with an empty client, an empty undo stack and nothing selected. A slot ending in _data
// fills the table for the slot of the same name without the suffix.
class DatabaseTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void thumbnails();
    void degenerateThumbnailShowsOnlyItsId();
    void rebuildForgetsTheSelection();
    void removeIsAnUndoStep_data();
    void removeIsAnUndoStep();
    void editReplacesTheSlot();
    void editOfAStaleIndexFails();

    void dialogShowsTheTemplate();
    void storedValues_data();
    void storedValues();
    void identifierRange_data();
    void identifierRange();
    void gripPointTable_data();
    void gripPointTable();
    void choosingTheGripPoint_data();
    void choosingTheGripPoint();
    void clicksFarOutSaturate();
    void resetGripPoint();
    void snapToInnerContour();
    void previewFollowsThePointerWithoutRepaintLoop();

    void viewMapsClicksInsideTheImageOnly_data();
    void viewMapsClicksInsideTheImageOnly();

private:
    void selectRow(int row);

    // These are pointers so that init() can build the objects anew for each test and cleanup() can
    // choose the order in which they go.
    std::unique_ptr<quorva::com::client::Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Task> m_task;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;
};

// The order follows the constructors: the changes object needs the client and the undo stack, and
// the task needs the client and the changes object.
void DatabaseTaskTest::init()
{
    m_client = std::make_unique<quorva::com::client::Client>();
    m_undo = std::make_unique<QUndoStack>();
    // QUndoStack accepts a limit only while it is empty, so it is set before anything can push a
    // step.
    m_undo->setUndoLimit(20);
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
}

void DatabaseTaskTest::cleanup()
{
    // The task, the changes object, the undo stack and the client go in the reverse of their
    // construction, so none of them outlives an object it was built from. The prompter, though
    // built last, is released last.
    m_task.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
    m_prompter.reset();
}

// Selects through the list view, as a user would, so that the task learns of it from the view
// instead of having its index set by hand. The row must already exist, so callers wait for the row
// count first.
void DatabaseTaskTest::selectRow(int row)
{
    QListView* list = m_task->templateList()->listView();
    list->setCurrentIndex(list->model()->index(row, 0));
}

void DatabaseTaskTest::thumbnails()
{
    DatabaseModel& model = m_task->templateList()->model();
    QCOMPARE(model.rowCount(), 0);
    // The buttons stay, following their actions.
    QCOMPARE(m_task->templateList()->findChildren<QToolButton*>().size(), 3);

    std::vector<Template> templates;
    for (int i = 0; i < 32; ++i) {
        // The half sides run from 0.05 to 0.36, yet the same pixel checks hold for rows 0, 17 and
        // 31: each thumbnail is scaled by its own outline's radius. The IDs run from 100 to 131.
        templates.push_back(squareTemplate(100 + i, 0.05 + 0.01 * i));
    }
    setTemplates(*m_client, templates);
    QTRY_COMPARE(model.rowCount(), 32);
    for (int row : {0, 17, 31}) {
        const QVariant decoration = model.data(model.index(row), Qt::DecorationRole);
        QVERIFY(decoration.canConvert<QPixmap>());
        // The ID is painted into the thumbnail, so the row offers no text of its own that the view
        // would draw beside it.
        QVERIFY(!model.data(model.index(row), Qt::DisplayRole).isValid());
        const QImage image = decoration.value<QPixmap>().toImage();
        QCOMPARE(image.size(), QSize(100, 100));
        // A one-pixel border around white, and the square centred: its corners lie on the
        // circle of the outline's radius, which touches the border, so it spans the middle
        // 100 / sqrt(2) pixels.
        QVERIFY(!isWhite(image, 0, 50) && !isWhite(image, 99, 50));
        // The bottom left corner is inside the border but outside the circle around the outline,
        // so it must stay blank.
        QVERIFY(isWhite(image, 3, 97));
        QVERIFY(!isWhite(image, 50, 50));
        // The side is 100 / sqrt(2), about 70.7 pixels, so the square reaches from about 14.6 to
        // 85.4. Pixels 17 and 83 therefore fall just inside it, and 11 and 89 on the next line
        // just outside.
        QVERIFY(!isWhite(image, 17, 17) && !isWhite(image, 83, 83));
        QVERIFY(isWhite(image, 11, 50) && isWhite(image, 89, 50) && isWhite(image, 50, 89));
        // The ID at the top left, different for every template.
        QVERIFY(inked(image, QRect(3, 2, 30, 12)) > 5);
        // The neighbouring row serves for comparison; the modulo pairs the last row, 31, with row
        // 0.
        const QImage other =
            model.data(model.index((row + 1) % 32), Qt::DecorationRole).value<QPixmap>().toImage();
        // The copied strip starts inside the border and ends at y = 13, above the square's top
        // edge near 14.6. A difference between two strips thus comes from the ID and not from the
        // outline.
        QVERIFY(image.copy(2, 1, 30, 13) != other.copy(2, 1, 30, 13));
    }
}

// With a radius of 0 there is no scale that would fit the outline into the thumbnail. The
// thumbnail must still come out at full size, with border and ID but no outline.
void DatabaseTaskTest::degenerateThumbnailShowsOnlyItsId()
{
    const QImage image = DatabaseModel::thumbnail(degenerateTemplate(7)).toImage();
    QCOMPARE(image.size(), QSize(100, 100));
    QVERIFY(inked(image, QRect(3, 2, 30, 12)) > 3);
    // This area, x 2 to 96 and y 16 to 97, is everything below the ID and within the border. Not
    // one stray pixel is allowed, not even a dot at the centre.
    QCOMPARE(inked(image, QRect(2, 16, 95, 82)), 0);
    QCOMPARE(DatabaseModel::templateRadius(degenerateTemplate(7)), 0.0);
    // A default template, whose outline was never set, must also give 0 rather than fail.
    QCOMPARE(DatabaseModel::templateRadius(Template{}), 0.0);
    // The radius is the distance to the farthest corner, not the half side. 0.25 is exactly 4096
    // in the packed format, so rounding does not disturb the expected value.
    QCOMPARE(DatabaseModel::templateRadius(squareTemplate(1, 0.25)), std::sqrt(2.0) * 0.25);
}

void DatabaseTaskTest::rebuildForgetsTheSelection()
{
    setTemplates(*m_client, {squareTemplate(3, 0.1), squareTemplate(7, 0.1)});
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 2);
    selectRow(1);
    QCOMPARE(m_task->selectedTemplateIndex, 1);
    QVERIFY(m_task->removeTemplateAction->isEnabled());
    QVERIFY(m_task->editTemplateAction->isEnabled());

    // Any replacement of the database (here one from outside the task) rebuilds the list.
    setTemplates(*m_client, {squareTemplate(7, 0.1)});
    // Template 7 is still in the database, now in row 0, but the selection does not move along
    // with it. A remembered index of 1 would now point past the end.
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 1);
    QCOMPARE(m_task->selectedTemplateIndex, -1);
    QVERIFY(!m_task->removeTemplateAction->isEnabled());
    QVERIFY(!m_task->editTemplateAction->isEnabled());
    QVERIFY(!m_task->templateList()->listView()->currentIndex().isValid());
    // The replacements came from setTemplates, not from the task, so there is nothing to undo.
    QCOMPARE(m_undo->count(), 0);
}

void DatabaseTaskTest::removeIsAnUndoStep_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("yes") << QMessageBox::Yes << QList<int>{3, 9};
    QTest::newRow("cancel") << QMessageBox::Cancel << QList<int>{3, 7, 9};
}

// The middle one of three templates is removed, so the test sees both that the others keep their
// order and that undo puts ID 7 back between them instead of at the end.
void DatabaseTaskTest::removeIsAnUndoStep()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<int>, after);
    setTemplates(*m_client,
                 {squareTemplate(3, 0.1), squareTemplate(7, 0.1), squareTemplate(9, 0.1)});
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 3);
    selectRow(1);
    (*m_prompter)->answers << answer;
    m_task->removeTemplateAction->trigger();
    // The prompter records each question as kind, title and text. Comparing the whole list also
    // proves that exactly one question was asked.
    QCOMPARE((*m_prompter)->lines(),
             QStringList{"question: Remove template?: Are you sure to remove the selected "
                         "template from the database?"});
    QCOMPARE(ids(*m_client), after);
    const bool removed = answer == QMessageBox::Yes;
    QCOMPARE(m_undo->count(), removed ? 1 : 0);
    // Checked without waiting: the selection is already gone when trigger() returns, although the
    // row count further down may take until the next events are processed. After Cancel no rebuild
    // takes place, so row 1 stays selected.
    QCOMPARE(m_task->selectedTemplateIndex, removed ? -1 : 1);
    QCOMPARE(m_task->removeTemplateAction->isEnabled(), !removed);
    if (removed) {
        QCOMPARE(m_undo->text(0), QStringLiteral("Modify database: Remove template"));
        QTRY_COMPARE(m_task->templateList()->model().rowCount(), 2);
        m_undo->undo();
        QCOMPARE(ids(*m_client), (QList<int>{3, 7, 9}));
        QTRY_COMPARE(m_task->templateList()->model().rowCount(), 3);
    }
}

void DatabaseTaskTest::editReplacesTheSlot()
{
    setTemplates(*m_client, {squareTemplate(3, 0.1), squareTemplate(7, 0.1)});
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 2);
    selectRow(0);
    bool cancel = true;
    // Stands in for showing the dialog: it fills the fields and returns whether the dialog was
    // accepted. The flag is captured by reference, so the same function cancels the first time and
    // accepts the second.
    m_task->runDialog = [&cancel](TemplateDialog& dialog) {
        dialog.idField()->setText(QStringLiteral("12"));
        dialog.heightBox()->setValue(25.0);
        return !cancel;
    };
    // The fields were changed before the dialog was cancelled, so this shows that the edits stay
    // in the dialog's own copy until it is accepted.
    m_task->editTemplateAction->trigger();
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(ids(*m_client), (QList<int>{3, 7}));

    cancel = false;
    // Works without selecting again, because the cancelled edit left the database alone and so did
    // not rebuild the list.
    m_task->editTemplateAction->trigger();
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify database: Edit template"));
    // The slot keeps its place; no check against the other IDs.
    QCOMPARE(ids(*m_client), (QList<int>{12, 7}));
    {
        // The inner block releases the lock before undo() changes the database again.
        quorva::concurrent::Lock lock(m_client->dataLock);
        QCOMPARE(m_client->database.templates()[0].Height, 25 * 32768);
    }
    m_undo->undo();
    QCOMPARE(ids(*m_client), (QList<int>{3, 7}));
}

// With one template only index 0 is valid. The loop tries no selection (-1), the first index past
// the end (1) and one further out (5).
void DatabaseTaskTest::editOfAStaleIndexFails()
{
    setTemplates(*m_client, {squareTemplate(3, 0.1)});
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 1);
    int dialogs = 0;
    m_task->runDialog = [&dialogs](TemplateDialog&) {
        ++dialogs;
        return true;
    };
    for (std::int32_t index : {-1, 1, 5}) {
        // The index is set by hand and editTemplate() is called directly instead of through its
        // action, so the exception arrives in this catch block and does not have to pass through
        // Qt's signal delivery.
        m_task->selectedTemplateIndex = index;
        try {
            m_task->editTemplate();
            QFAIL("no exception");
        } catch (const quorva::Exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid template index."));
        }
    }
    // The index is checked before the dialog opens, so a user is not left editing a template that
    // cannot be stored.
    QCOMPARE(dialogs, 0);
    QCOMPARE(m_undo->count(), 0);
}

void DatabaseTaskTest::dialogShowsTheTemplate()
{
    Template t = squareTemplate(6, 0.2);
    t.GripRotation = Template::DefaultGripRotation;
    TemplateDialog dialog(t);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Template"));
    QCOMPARE(dialog.idField()->text(), QStringLiteral("6"));
    QCOMPARE(dialog.rotationBox()->text(), QStringLiteral("0.00 \u00B0"));
    QCOMPARE(dialog.heightBox()->text(), QStringLiteral("10.00 mm"));
    QCOMPARE(dialog.gripHeightBox()->text(), QStringLiteral("0.00 mm"));
    QCOMPARE(dialog.gripRotationBox()->text(), QStringLiteral("90.00 \u00B0"));
    // squareTemplate sets nothing about inner contours, so this also fixes the default: they are
    // considered unless someone turns them off.
    QVERIFY(dialog.considerInnerContoursBox()->isChecked());
    QVERIFY(dialog.showAxesBox()->isChecked());
    QVERIFY(dialog.okButton()->isEnabled());

    // Unchecking the consider box and Show Axes: stored, and the axes are hidden.
    dialog.considerInnerContoursBox()->setChecked(false);
    dialog.showAxesBox()->setChecked(false);
    QVERIFY(!dialog.editedTemplate().ConsiderInnerContours);
    QVERIFY(!dialog.showAxes());
}

// Angles are stored as radians and heights as millimetres, both times 32768. For example 90
// degrees is 51471.85, plus 0.5 and truncated 51472; 0.1 mm is 3276.8, which becomes 3277.
void DatabaseTaskTest::storedValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("shown");
    QTest::addColumn<std::int32_t>("stored");
    QTest::newRow("rotation 90") << "rotation" << 90.0 << 51472;
    QTest::newRow("rotation 180") << "rotation" << 180.0 << 102944;
    // 0.5 is added before truncating toward zero: one closer to zero than -51472.
    QTest::newRow("rotation -90") << "rotation" << -90.0 << -51471;
    QTest::newRow("grip rotation -180") << "gripRotation" << -180.0 << -102943;
    QTest::newRow("height 10") << "height" << 10.0 << 327680;
    QTest::newRow("height 0.1") << "height" << 0.1 << 3277;
    QTest::newRow("grip height 99.9") << "gripHeight" << 99.9 << 3273523;
}

void DatabaseTaskTest::storedValues()
{
    QFETCH(QString, name);
    QFETCH(double, shown);
    QFETCH(std::int32_t, stored);
    Template t = squareTemplate(1, 0.2);
    // Starting from 1000 instead of 0 shows that a changed box replaces the old stored value
    // rather than adding to it or leaving it.
    t.Rotation = 1000;
    t.GripRotation = 1000;
    t.GripHeight = 1000;
    using Box = std::function<QDoubleSpinBox*(const TemplateDialog&)>;
    // Ties each row's name to the box it types into and to the template member that must receive
    // the value. An unknown name makes at() throw, so a misspelt row cannot pass unnoticed.
    const std::map<QString, std::pair<Box, std::int32_t Template::*>> boxes{
        {"rotation", {&TemplateDialog::rotationBox, &Template::Rotation}},
        {"gripRotation", {&TemplateDialog::gripRotationBox, &Template::GripRotation}},
        {"height", {&TemplateDialog::heightBox, &Template::Height}},
        {"gripHeight", {&TemplateDialog::gripHeightBox, &Template::GripHeight}}};
    const auto& [box, field] = boxes.at(name);
    TemplateDialog dialog(t);
    box(dialog)->setValue(shown);
    QCOMPARE(dialog.editedTemplate().*field, stored);
    // Opened again, the stored value shows as the value typed.
    const Template edited = dialog.editedTemplate();
    TemplateDialog reopened(edited);
    // Storing loses a little, but less than the two decimals shown: -51471 is about -89.9985
    // degrees, which the box rounds back to -90.00.
    QCOMPARE(box(reopened)->value(), shown);
}

// The limit is the largest signed 16-bit number, 32767. The rejected rows expect 5 because that is
// the ID the template starts with. Empty text counts as 0 and is accepted.
void DatabaseTaskTest::identifierRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<std::int32_t>("stored");
    QTest::newRow("0") << "0" << true << 0;
    QTest::newRow("32767") << "32767" << true << 32767;
    QTest::newRow("32768") << "32768" << false << 5;
    QTest::newRow("65535") << "65535" << false << 5;
    QTest::newRow("empty") << "" << true << 0;
}

void DatabaseTaskTest::identifierRange()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(std::int32_t, stored);
    TemplateDialog dialog(squareTemplate(5, 0.2));
    // Five digits pass the validator; beyond 32767 nothing is stored and OK waits.
    dialog.idField()->setText(text);
    QCOMPARE(dialog.okButton()->isEnabled(), accepted);
    QCOMPARE(dialog.editedTemplate().ID, stored);
    QCOMPARE(TemplateDialog::parseId(text).has_value(), accepted);
    // Typed, the same digits reach the field, and a sixth never does.
    dialog.idField()->clear();
    // One more digit is typed after the text. "0" becomes "01" and the empty text becomes "1", but
    // a five-digit text stays as it was because the sixth key is refused.
    QTest::keyClicks(dialog.idField(), text + QStringLiteral("1"));
    QCOMPARE(dialog.idField()->text(), text.size() == 5 ? text : text + QStringLiteral("1"));
}

// Clicked points are turned by the negative of the template's rotation: x' = x cos + y sin and y'
// = y cos - x sin. In the 45 degree corner row x' is about 46339, which is held at 32767, while y'
// cancels to 0.
void DatabaseTaskTest::gripPointTable_data()
{
    QTest::addColumn<double>("rotationDegrees");
    QTest::addColumn<int>("clickedX");
    QTest::addColumn<int>("clickedY");
    QTest::addColumn<int>("gripX");
    QTest::addColumn<int>("gripY");
    // The fixed-point cosine of 0 is 32767, so (16384, 0) comes back one short.
    QTest::newRow("rotation 0") << 0.0 << 16384 << 0 << 16383 << 0;
    // Turned back by a quarter turn: the clicked x axis is the template's -y axis.
    QTest::newRow("rotation 90") << 90.0 << 16384 << 0 << 0 << -16384;
    QTest::newRow("rotation -90") << -90.0 << 0 << 16384 << -16384 << 0;
    // Near the preview's corner, turned by 45 degrees, the point lies beyond 16 bits: it stays
    // at the edge instead of wrapping to the far side.
    QTest::newRow("corner, rotation 45") << 45.0 << 32767 << 32767 << 32767 << 0;
    QTest::newRow("corner, rotation -45") << -45.0 << -32768 << -32768 << 0 << -32768;
}

void DatabaseTaskTest::gripPointTable()
{
    QFETCH(double, rotationDegrees);
    QFETCH(int, clickedX);
    QFETCH(int, clickedY);
    QFETCH(int, gripX);
    QFETCH(int, gripY);
    const PackedPoint grip =
        TemplateDialog::gripPointFor(quorva::util::packPoint(static_cast<std::int16_t>(clickedX),
                                                             static_cast<std::int16_t>(clickedY)),
                                     TemplateDialog::storedAngle(rotationDegrees));
    // The fixed-point sine and cosine are good to about 41 units.
    QVERIFY2(std::abs(quorva::util::pointX(grip) - gripX) <= 45,
             qPrintable(QString::number(quorva::util::pointX(grip))));
    QVERIFY2(std::abs(quorva::util::pointY(grip) - gripY) <= 45,
             qPrintable(QString::number(quorva::util::pointY(grip))));
    // Without rotation the result must match to the unit. The tolerance of 45 above would hide a
    // change in the table's 16383.
    if (rotationDegrees == 0.0) {
        QCOMPARE(int{quorva::util::pointX(grip)}, gripX);
        QCOMPARE(int{quorva::util::pointY(grip)}, gripY);
    }
}

// Each of the three clicks ends the choosing, but only a left click inside the preview may change
// the grip point.
void DatabaseTaskTest::choosingTheGripPoint_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("inPreview");
    QTest::addColumn<bool>("changed");
    QTest::newRow("left in the preview") << Qt::LeftButton << true << true;
    QTest::newRow("right in the preview") << Qt::RightButton << true << false;
    QTest::newRow("left beside the preview") << Qt::LeftButton << false << false;
}

void DatabaseTaskTest::choosingTheGripPoint()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, inPreview);
    QFETCH(bool, changed);
    Template t = squareTemplate(1, 0.25);
    // A recognisable point other than the origin, so an unwanted reset to 0 would show up as well
    // as an unwanted move.
    t.GripPoint = quorva::util::packPoint(100, 200);
    TemplateDialog dialog(t);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Choosing starts on the press already. The release that follows on the same button must not
    // be taken for the click that ends it, which is why the state is checked again after it.
    QTest::mousePress(dialog.chooseGripPointButton(), Qt::LeftButton);
    QVERIFY(dialog.choosing());
    QCOMPARE(dialog.chooseGripPointButton()->text(), QStringLiteral("Click on the object"));
    QTest::mouseRelease(dialog.chooseGripPointButton(), Qt::LeftButton);
    QVERIFY(dialog.choosing());

    // Half the radius right of the origin in the preview.
    const QPointF origin = dialog.transform().imageToWidget.map(QPointF(0, 0));
    const QPointF half = dialog.transform().imageToWidget.map(QPointF(0.125, 0));
    if (inPreview) {
        // The transform gives positions in the dialog, while mouseClick expects them relative to
        // the preview area, so the area's position is subtracted.
        QTest::mouseClick(dialog.previewArea(), button, {},
                          half.toPoint() - dialog.previewArea()->pos());
    } else {
        // The dialog's own margin, below the preview.
        QTest::mouseClick(&dialog, button, {}, QPoint(3, dialog.height() - 3));
    }
    QVERIFY(!dialog.choosing());
    QCOMPARE(dialog.chooseGripPointButton()->text(), QStringLiteral("Choose grip point"));
    const PackedPoint grip = dialog.editedTemplate().GripPoint;
    if (!changed) {
        QCOMPARE(grip, quorva::util::packPoint(100, 200));
        return;
    }
    // 0.125 image units in Q15, within the pixel the click was rounded to.
    const double pixel = 32768.0 * 0.125 / (half.x() - origin.x());
    QVERIFY2(std::abs(quorva::util::pointX(grip) - 4096) <= pixel,
             qPrintable(QString::number(quorva::util::pointX(grip))));
    QVERIFY(std::abs(quorva::util::pointY(grip)) <= pixel);
}

void DatabaseTaskTest::clicksFarOutSaturate()
{
    // An outline reaching 1.2 image units from its origin: the preview's corner lies beyond the
    // 16 bits of a Q15 point.
    TemplateDialog dialog(squareTemplate(1, 1.2 / std::sqrt(2.0)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRectF preview = dialog.transform().widgetRect;
    const auto topLeft = dialog.mapToTemplatePoint(preview.topLeft() + QPointF(0.5, 0.5));
    QVERIFY(topLeft.has_value());
    // At 1.2 units the coordinate would be about -39322. Cut to 16 bits it would turn into 26214,
    // a point on the opposite side, so it has to stop at -32768.
    QCOMPARE(int{quorva::util::pointX(*topLeft)}, -32768);
    QCOMPARE(int{quorva::util::pointY(*topLeft)}, -32768);
    // The width is used for both coordinates because the preview is taken to be square.
    // Subtracting 1 keeps the point inside it.
    const auto bottomRight = dialog.mapToTemplatePoint(
        preview.topLeft() + QPointF(preview.width() - 1, preview.width() - 1));
    QVERIFY(bottomRight.has_value());
    QCOMPARE(int{quorva::util::pointX(*bottomRight)}, 32767);
    QCOMPARE(int{quorva::util::pointY(*bottomRight)}, 32767);
    // Beside the preview there is no template point.
    QVERIFY(!dialog.mapToTemplatePoint(QPointF(dialog.width() - 5, 5)).has_value());
}

void DatabaseTaskTest::resetGripPoint()
{
    Template t = squareTemplate(1, 0.25);
    t.GripPoint = quorva::util::packPoint(300, -400);
    TemplateDialog dialog(t);
    (*m_prompter)->answers << QMessageBox::Cancel << QMessageBox::Yes;
    // The first press uses up the queued Cancel and must leave the point alone. The second gets
    // Yes and resets it to 0, which is the packed origin (0, 0).
    QTest::mousePress(dialog.resetGripPointButton(), Qt::LeftButton);
    QTest::mouseRelease(dialog.resetGripPointButton(), Qt::LeftButton);
    QCOMPARE(dialog.editedTemplate().GripPoint, quorva::util::packPoint(300, -400));
    QTest::mousePress(dialog.resetGripPointButton(), Qt::LeftButton);
    QTest::mouseRelease(dialog.resetGripPointButton(), Qt::LeftButton);
    QCOMPARE(dialog.editedTemplate().GripPoint, 0);
    QCOMPARE((*m_prompter)->lines().value(0),
             QStringLiteral("question: Reset grip point: Do you want to reset the grip point to "
                            "the object's center of mass?"));
}

void DatabaseTaskTest::snapToInnerContour()
{
    TemplateDialog dialog(squareTemplate(1, 0.25, QPointF(0.1, -0.05)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const Template& t = dialog.editedTemplate();
    // The contour's position has 14 fractional bits, hence the division by 16384 below to get
    // image units. Grip points have 15, so the same place has twice the number there.
    const PackedPoint position = t.InnerContours[0].Position;
    const QPoint at = dialog.transform()
                          .imageToWidget
                          .map(QPointF(quorva::util::pointX(position) / 16384.0,
                                       quorva::util::pointY(position) / 16384.0))
                          .toPoint();
    QWidget* preview = dialog.previewArea();

    // Not choosing: the contour under the pointer is highlighted.
    QTest::mouseMove(preview, at - preview->pos());
    QTRY_COMPARE(dialog.highlightedInnerContour(), 0);
    // A point near the preview's corner, far from the contour, must clear the highlight again.
    QTest::mouseMove(preview, QPoint(2, 2));
    QTRY_COMPARE(dialog.highlightedInnerContour(), -1);

    // Choosing: within a Manhattan distance of 6 the pointer sticks to the contour's position.
    QTest::mousePress(dialog.chooseGripPointButton(), Qt::LeftButton);
    QTest::mouseRelease(dialog.chooseGripPointButton(), Qt::LeftButton);
    // An offset of (3, -3) has a Manhattan distance of 6 and still snaps; (4, 3) below has 7 and
    // lets go.
    QTest::mouseMove(preview, at - preview->pos() + QPoint(3, -3));
    QTRY_VERIFY(dialog.snapPoint().has_value());
    QCOMPARE(*dialog.snapPoint(), at);
    // While the pointer sticks to the position, the contour itself is no longer highlighted: the
    // two markings exclude each other.
    QCOMPARE(dialog.highlightedInnerContour(), -1);
    QTest::mouseMove(preview, at - preview->pos() + QPoint(4, 3));
    QTRY_VERIFY(!dialog.snapPoint().has_value());

    QTest::mouseClick(preview, Qt::LeftButton, {}, at - preview->pos());
    const PackedPoint grip = dialog.editedTemplate().GripPoint;
    // The contour's position in Q15, within a pixel of the preview.
    const double pixel = 32768.0 / dialog.transform().imageToWidget.m11();
    QVERIFY(std::abs(quorva::util::pointX(grip) - 2 * quorva::util::pointX(position)) <= pixel);
    QVERIFY(std::abs(quorva::util::pointY(grip) - 2 * quorva::util::pointY(position)) <= pixel);
}

namespace {
// Counts the paint events of the object it is installed on; events sent to child widgets do not
// pass through it. Returning false lets each event go on, so the watched widget still paints
// normally.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
} // namespace

void DatabaseTaskTest::previewFollowsThePointerWithoutRepaintLoop()
{
    TemplateDialog dialog(squareTemplate(1, 0.25, QPointF(0.1, 0.1)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets the paints that come with showing the window finish before counting starts.
    QTest::qWait(200);
    PaintCounter counter;
    dialog.installEventFilter(&counter);
    // repaint() paints before it returns, unlike update(), so the count can be compared at once.
    dialog.repaint();
    QCOMPARE(counter.paints, 1);
    // A paint asks for no further paint: the dialog rests until something changes.
    QTest::qWait(300);
    // A paint handler that requested another paint would have raised the count during the wait.
    QCOMPARE(counter.paints, 1);
    // A mouse move over the preview repaints it.
    QTest::mouseMove(dialog.previewArea(), QPoint(30, 30));
    QTRY_VERIFY(counter.paints > 1);
}

// Widget positions are written for a 640 by 480 view and scaled by the test. Image points here
// have 14 fractional bits, so the left edge at -1.0 is -16384 and the top edge at -0.75 is -12288.
// The rows outside the image carry unused zeros.
void DatabaseTaskTest::viewMapsClicksInsideTheImageOnly_data()
{
    QTest::addColumn<QPointF>("widget");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("centre") << QPointF(320, 240) << true << 0 << 0;
    QTest::newRow("top left") << QPointF(0, 0) << true << -16384 << -12288;
    QTest::newRow("last pixel") << QPointF(639.99, 479.99) << true << 16384 << 12288;
    QTest::newRow("right margin") << QPointF(700, 200) << false << 0 << 0;
    QTest::newRow("below") << QPointF(100, 520) << false << 0 << 0;
    QTest::newRow("far left") << QPointF(-1e6, 100) << false << 0 << 0;
}

void DatabaseTaskTest::viewMapsClicksInsideTheImageOnly()
{
    QFETCH(QPointF, widget);
    QFETCH(bool, inside);
    QFETCH(int, x);
    QFETCH(int, y);
    const quorva::gui::ImageViewTransform transform(QRectF(-1.0, -0.75, 2.0, 1.5),
                                                    QRectF(0, 0, 800, 600), true);
    // The factor 1.25 stretches the table's positions to the 800 by 600 widget, where one image
    // unit is 400 pixels. The centre (320, 240) becomes (400, 300), hence (0, 0); the x of 700
    // becomes 875, beyond the right edge.
    const auto point = dolvane::tasks::database::mapToImagePoint(widget * 1.25, transform);
    QCOMPARE(point.has_value(), inside);
    if (inside) {
        // One unit of slack covers rounding and the last pixel, which lies just short of the edge:
        // 639.99 maps to about 16383.5, not 16384.
        QVERIFY(std::abs(quorva::util::pointX(*point) - x) <= 1);
        QVERIFY(std::abs(quorva::util::pointY(*point) - y) <= 1);
    }
}

// The test class with Q_OBJECT is declared in this source file and not in a header, so moc's
// output has to be included here, after the class.
DOLVANE_TEST_MAIN(DatabaseTaskTest)
#include "DatabaseTaskTest.moc"
