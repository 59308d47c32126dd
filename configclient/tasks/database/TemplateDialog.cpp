/*
 * Lets the user edit a copy of one template beside a live preview. The input slots write into
 * m_editedTemplate and request a repaint, and the caller takes that copy when the dialog was
 * accepted. The dialog paints the preview and handles the mouse itself, in its own coordinates,
 * using the geometry of an otherwise empty child widget. m_transform links those pixels to image
 * units and is refitted before painting and pointer tracking. Pointer moves either highlight an
 * inner contour or, while a grip point is being chosen, snap to a contour's position.
 */
#include "configclient/tasks/database/TemplateDialog.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/gui/Prompter.h"
#include "configclient/tasks/database/DatabaseModel.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::database {

using quorva::analysis::PackedPoint;

namespace {
const QString Degrees = QStringLiteral(" \u00B0");

std::int32_t truncToInt32(double value)
{
    // Converting a double outside the target range to an integer is undefined in C++, so the value
    // is clamped before the cast.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

std::int16_t saturate16(double value)
{
    return static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

// Takes the rotated 64-bit sums as they are, without a detour through double.
std::int16_t saturate16(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

QDoubleSpinBox* spinBox(double minimum, double maximum, const QString& suffix, double step,
                        bool wrapping, double value)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    box->setSingleStep(step);
    // With wrapping, a step up from the maximum continues at the minimum, so an angle can be
    // turned through 180 degrees without a stop.
    box->setWrapping(wrapping);
    // Typing then reports a value once it is finished instead of after each digit, so half-typed
    // numbers do not reach the template.
    box->setKeyboardTracking(false);
    // The box rounds to two decimals and clamps to its range. The value is set before the slots
    // are connected, so opening the dialog leaves the template's stored number untouched.
    box->setValue(value);
    return box;
}
} // namespace

std::int32_t TemplateDialog::storedAngle(double degrees)
{
    return truncToInt32(degrees * std::numbers::pi / 180.0 * 32768.0 + 0.5);
}

double TemplateDialog::shownAngle(std::int32_t stored)
{
    // The way back from the stored form: 51472 gives 90.0003 degrees, which the box shows as
    // 90.00.
    return stored / 32768.0 * 180.0 / std::numbers::pi;
}

std::int32_t TemplateDialog::storedHeight(double millimetres)
{
    // Heights are stored as millimetres times 32768, so 12.5 mm becomes 409600. 0.1 mm is 3276.8
    // and is stored as 3277, which still shows as 0.10.
    return truncToInt32(millimetres * 32768.0 + 0.5);
}

double TemplateDialog::shownHeight(std::int32_t stored)
{
    return stored / 32768.0;
}

std::optional<std::int32_t> TemplateDialog::parseId(const QString& text)
{
    // An emptied field counts as ID 0, so it is a valid entry and keeps OK enabled.
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Parsing in 64 bits lets a number too big for 32 bits reach this range check and be refused:
    // 32767 passes, 32768 does not.
    if (!ok || value < 0 || value > Task::MaxTemplateId) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Turns the clicked point by minus the template's rotation, so the stored grip point does not
// depend on the rotation set at the time. With a rotation of 90 degrees a click at (16384, 0) ends
// up close to (0, -16384). Sine and cosine are scaled by 32768, which the shift by 15 takes out
// again.
PackedPoint TemplateDialog::gripPointFor(PackedPoint clicked, std::int32_t rotation)
{
    const std::int32_t unit = quorva::util::fixedSinCos(-rotation);
    // 64 bits are needed: two products of 16-bit values can add up to 2147483648, one more than a
    // signed 32-bit integer holds.
    const std::int64_t c = quorva::util::packedCos(unit);
    const std::int64_t s = quorva::util::packedSin(unit);
    const std::int64_t x = quorva::util::pointX(clicked);
    const std::int64_t y = quorva::util::pointY(clicked);
    // A point near the preview's corner turned by a multiple of 45 degrees lies beyond 16 bits:
    // it stays at the edge instead of wrapping to the far side.
    return quorva::util::packPoint(saturate16((c * x - s * y) >> 15),
                                   saturate16((s * x + c * y) >> 15));
}

TemplateDialog::TemplateDialog(const quorva::database::Template& templ)
    : m_editedTemplate(std::make_unique<quorva::database::Template>(templ))
{
    const quorva::database::Template& t = *m_editedTemplate;
    // These rectangles are a starting value: the image side is set from the outline's radius
    // below, and the widget side follows the preview's geometry in fitTransform.
    m_transform = quorva::gui::ImageViewTransform(QRectF(-1.0, -0.75, 2.0, 1.5),
                                                  QRectF(0, 0, 640, 480), true);
    setWindowTitle(QStringLiteral("Edit Template"));

    m_previewArea = new QWidget(this);
    m_previewArea->setMinimumSize(100, 100);
    m_previewArea->setAttribute(Qt::WA_MouseTracking);
    // Leave events are sent to the preview widget itself and do not pass on to the dialog, so a
    // filter has to catch them.
    m_previewArea->installEventFilter(this);
    // The preview leaves mouse moves unhandled and they pass on to the dialog. Both widgets need
    // tracking, or moves without a pressed button would not arrive here.
    setAttribute(Qt::WA_MouseTracking);

    m_idField = new QLineEdit(QString::number(t.ID));
    m_idField->setValidator(new QIntValidator(0, Task::MaxTemplateId, m_idField));
    m_rotationBox = spinBox(-180, 180, Degrees, 5, true, shownAngle(t.Rotation));
    m_heightBox = spinBox(0.1, 99.9, QStringLiteral(" mm"), 1, false, shownHeight(t.Height));
    m_gripHeightBox = spinBox(0, 99.9, QStringLiteral(" mm"), 1, false, shownHeight(t.GripHeight));
    m_gripRotationBox = spinBox(-180, 180, Degrees, 1, true, shownAngle(t.GripRotation));
    m_chooseGripPointButton = new QPushButton(QStringLiteral("Choose grip point"));
    m_resetGripPointButton = new QPushButton(QStringLiteral("Reset grip point"));
    m_considerInnerContoursBox = new QCheckBox(tr("Consider inner contours"));
    m_considerInnerContoursBox->setChecked(t.ConsiderInnerContours);
    m_showAxesBox = new QCheckBox(QStringLiteral("Show Axes"));
    m_showAxesBox->setChecked(true);
    m_buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_previewArea, 1);
    auto* panel = new QWidget;
    layout->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(5, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ID:")), 0, 0);
    grid->addWidget(m_idField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rotation:")), 1, 0);
    grid->addWidget(m_rotationBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:")), 2, 0);
    grid->addWidget(m_heightBox, 2, 1);
    column->addLayout(grid);
    auto* group = new QGroupBox(QStringLiteral("Grabbing options"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_chooseGripPointButton);
    groupLayout->addWidget(m_resetGripPointButton);
    auto* gripGrid = new QGridLayout;
    gripGrid->addWidget(new QLabel(QStringLiteral("Height:")), 0, 0);
    gripGrid->addWidget(m_gripHeightBox, 0, 1);
    gripGrid->addWidget(new QLabel(QStringLiteral("Rotation:")), 1, 0);
    gripGrid->addWidget(m_gripRotationBox, 1, 1);
    groupLayout->addLayout(gripGrid);
    column->addWidget(group);
    column->addWidget(m_considerInnerContoursBox);
    column->addStretch();
    column->addWidget(m_showAxesBox);
    column->addWidget(m_buttonBox);
    // 150 pixels, or wider where the fonts need more: the texts and spin box values are never cut.
    panel->setFixedWidth(std::max(150, panel->sizeHint().width()));
    resize(600, 400);

    connect(m_idField, &QLineEdit::textChanged, this, &TemplateDialog::idChanged);
    connect(m_rotationBox, &QDoubleSpinBox::valueChanged, this, &TemplateDialog::rotationChanged);
    connect(m_heightBox, &QDoubleSpinBox::valueChanged, this, &TemplateDialog::heightChanged);
    connect(m_gripHeightBox, &QDoubleSpinBox::valueChanged, this,
            &TemplateDialog::gripHeightChanged);
    connect(m_gripRotationBox, &QDoubleSpinBox::valueChanged, this,
            &TemplateDialog::gripRotationChanged);
    connect(m_chooseGripPointButton, &QPushButton::pressed, this, &TemplateDialog::chooseGripPoint);
    connect(m_resetGripPointButton, &QPushButton::pressed, this, &TemplateDialog::resetGripPoint);
    connect(m_considerInnerContoursBox, &QCheckBox::stateChanged, this,
            &TemplateDialog::considerInnerContoursChanged);
    connect(m_showAxesBox, &QCheckBox::stateChanged, this, &TemplateDialog::showAxesChanged);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    const double radius = DatabaseModel::templateRadius(t);
    // A radius of 0 would make the image rectangle empty and the mapping useless, so a degenerate
    // outline gets radius 1 and paintEvent leaves the outline out.
    m_degenerate = radius <= 0.0;
    m_radius = m_degenerate ? 1.0 : radius;
    m_transform.imageRect = QRectF(-m_radius, -m_radius, 2 * m_radius, 2 * m_radius);
    m_transform.update();
    // idChanged has not run yet, so OK gets its first state here; a template with an ID outside
    // the range opens with OK disabled.
    okButton()->setEnabled(parseId(m_idField->text()).has_value());
    m_buttonBox->setFocus();
}

TemplateDialog::~TemplateDialog() = default;

QPushButton* TemplateDialog::okButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Ok);
}

bool TemplateDialog::choosing() const
{
    // The disabled button is itself the record that a grip point is being chosen. Enabling or
    // disabling it anywhere else would switch the mode.
    return !m_chooseGripPointButton->isEnabled();
}

std::optional<PackedPoint> TemplateDialog::mapToTemplatePoint(const QPointF& point) const
{
    // The point and the preview's geometry are both in dialog coordinates, so they can be compared
    // directly.
    if (!QRectF(m_previewArea->geometry()).contains(point)) {
        return std::nullopt;
    }
    const QPointF mapped = m_transform.widgetToImage.map(point);
    // Grip points count 1/32768 of an image unit: 0.25 becomes 8192, while 1.0 would be 32768 and
    // is held at 32767.
    return quorva::util::packPoint(saturate16(mapped.x() * 32768.0 + 0.5),
                                   saturate16(mapped.y() * 32768.0 + 0.5));
}

void TemplateDialog::idChanged(const QString& text)
{
    // A number beyond the 16-bit ID range can be typed (the field holds as many digits as
    // 32767) but is never stored, and OK waits for a valid one.
    const std::optional<std::int32_t> id = parseId(text);
    okButton()->setEnabled(id.has_value());
    if (id) {
        m_editedTemplate->ID = *id;
    }
}

void TemplateDialog::rotationChanged(double value)
{
    m_editedTemplate->Rotation = storedAngle(value);
    update();
}

void TemplateDialog::heightChanged(double value)
{
    m_editedTemplate->Height = storedHeight(value);
    update();
}

void TemplateDialog::gripHeightChanged(double value)
{
    m_editedTemplate->GripHeight = storedHeight(value);
    update();
}

void TemplateDialog::gripRotationChanged(double value)
{
    m_editedTemplate->GripRotation = storedAngle(value);
    update();
}

void TemplateDialog::considerInnerContoursChanged(int state)
{
    m_editedTemplate->ConsiderInnerContours = state == Qt::Checked;
    update();
}

void TemplateDialog::showAxesChanged(int state)
{
    m_showAxes = state == Qt::Checked;
    update();
}

void TemplateDialog::chooseGripPoint()
{
    m_chooseGripPointButton->setEnabled(false);
    m_chooseGripPointButton->setText(QStringLiteral("Click on the object"));
    m_previewArea->setCursor(Qt::CrossCursor);
    // Contours are not highlighted while choosing, so a highlight left from before is dropped.
    m_highlightedInnerContour = -1;
}

void TemplateDialog::resetGripPoint()
{
    const QMessageBox::StandardButton answer = quorva::gui::prompter().question(
        this, tr("Reset grip point"),
        tr("Do you want to reset the grip point to the object's center of mass?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        // Packed 0 is the point (0, 0), the template's origin.
        m_editedTemplate->GripPoint = 0;
        update();
    }
}

void TemplateDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (!choosing()) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    // A release of any button ends the choosing, but only the left one inside the preview sets the
    // point. A right click or a click beside the preview therefore cancels and keeps the old grip
    // point.
    if (event->button() == Qt::LeftButton) {
        if (const auto clicked = mapToTemplatePoint(event->position())) {
            m_editedTemplate->GripPoint = gripPointFor(*clicked, m_editedTemplate->Rotation);
            update();
        }
    }
    m_chooseGripPointButton->setEnabled(true);
    m_chooseGripPointButton->setText(QStringLiteral("Choose grip point"));
    m_previewArea->setCursor(Qt::ArrowCursor);
    m_snapPoint.reset();
    event->accept();
}

void TemplateDialog::mouseMoveEvent(QMouseEvent* event)
{
    followPointer(event->position());
    event->accept();
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_previewArea && event->type() == QEvent::Leave) {
        // Without a point the highlight and the snap mark are cleared. The event is not consumed
        // here, so the preview still receives it.
        followPointer(std::nullopt);
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitTransform();
}

void TemplateDialog::fitTransform()
{
    // The image rectangle stays and the widget rectangle is read anew, so mapping and drawing
    // agree with the current layout.
    m_transform = quorva::gui::ImageViewTransform(m_transform.imageRect,
                                                  QRectF(m_previewArea->geometry()), true);
}

void TemplateDialog::followPointer(const std::optional<QPointF>& point)
{
    fitTransform();
    // The old highlight and snap point are kept to tell at the end whether leaving the preview
    // changed something that has to be redrawn.
    const std::int32_t before = m_highlightedInnerContour;
    const std::optional<QPoint> snapBefore = m_snapPoint;
    m_highlightedInnerContour = -1;
    m_snapPoint.reset();
    const bool inside = point && QRectF(m_previewArea->geometry()).contains(*point);
    const quorva::database::Template& t = *m_editedTemplate;
    const std::int32_t count = t.usedInnerContours();
    if (inside && !choosing()) {
        const QPointF image = m_transform.widgetToImage.map(*point);
        // Contours count 1/16384 of an image unit, half as fine as the grip point: 0.5 is 8192
        // here but 16384 in mapToTemplatePoint. Mixing the two scales would put the pointer at
        // double or half its distance from the origin.
        const PackedPoint q14 = quorva::util::packPoint(saturate16(image.x() * 16384.0 + 0.5),
                                                        saturate16(image.y() * 16384.0 + 0.5));
        for (std::int32_t i = 0; i < count; ++i) {
            if (t.InnerContours[static_cast<std::size_t>(i)].contains(q14)) {
                m_highlightedInnerContour = i;
                // Where contours overlap, the one with the lowest index is highlighted.
                break;
            }
        }
        m_previewArea->setCursor(m_highlightedInnerContour >= 0 ? Qt::PointingHandCursor
                                                                : Qt::ArrowCursor);
    } else if (inside) {
        const QPoint pointer = point->toPoint();
        for (std::int32_t i = 0; i < count; ++i) {
            const PackedPoint position = t.InnerContours[static_cast<std::size_t>(i)].Position;
            const QPoint at = m_transform.imageToWidget
                                  .map(QPointF(quorva::util::pointX(position) / 16384.0,
                                               quorva::util::pointY(position) / 16384.0))
                                  .toPoint();
            // The distance is the sum of both offsets in pixels: 4 and 2 make 6 and snap, 4 and 3
            // make 7 and do not. The loop runs on, so of several contours in reach the last one
            // wins.
            if ((pointer - at).manhattanLength() < 7) {
                m_snapPoint = at;
            }
        }
        // The pointer sticks to the contour's position; a pointer already there stays put, so
        // the move this causes ends here.
        if (m_snapPoint && *m_snapPoint != pointer) {
            QCursor::setPos(mapToGlobal(*m_snapPoint));
        }
    } else if (!choosing()) {
        m_previewArea->setCursor(Qt::ArrowCursor);
    }
    // Moves inside the preview repaint each time; outside it, a repaint follows only when a
    // highlight or snap mark has changed.
    if (before != m_highlightedInnerContour || snapBefore != m_snapPoint || inside) {
        update();
    }
}

void TemplateDialog::paintEvent(QPaintEvent*)
{
    fitTransform();
    painting::ViewPainter viewPainter;
    // Painting goes to the dialog, not the preview widget, which draws nothing of its own and so
    // lets the picture show through.
    painting::beginPainter(viewPainter, this, &m_transform);
    QPainter& painter = viewPainter.painter;
    const QRect area = m_previewArea->geometry();
    painter.setBrush(Qt::white);
    painter.drawRect(area);
    // The clip keeps the outline and the axes from spilling over the panel beside the preview.
    painter.setClipRect(area, Qt::ReplaceClip);
    if (!m_degenerate) {
        painting::renderTemplatePreview(viewPainter, *m_editedTemplate, m_showAxes,
                                        m_highlightedInnerContour);
    }
    if (m_snapPoint) {
        // The snap point is already in widget pixels, so the red cross keeps its size of 7 by 7
        // pixels at any zoom.
        const QPoint& s = *m_snapPoint;
        painter.setPen(QColor(220, 0, 0, 255));
        painter.drawLine(s.x() - 3, s.y() - 3, s.x() + 3, s.y() + 3);
        painter.drawLine(s.x() - 3, s.y() + 3, s.x() + 3, s.y() - 3);
    }
    if (m_showAxes) {
        drawLegend(painter, area);
    }
}

void TemplateDialog::drawLegend(QPainter& painter, const QRect& area)
{
    // 130 pixels wide, or wider where the font needs more for the texts.
    const QFontMetrics metrics(painter.font());
    // The texts start 35 pixels in and need 10 more after their end: a text of 100 pixels makes
    // the box 145 wide, one of 80 needs 125 and gets the minimum of 130. The longest of the three
    // texts is the one measured.
    const int width =
        std::max(130, 35 + metrics.horizontalAdvance(QStringLiteral("main object axis")) + 10);
    const int x0 = area.right() - 10 - width;
    // The box is 55 pixels high, so starting 65 above the bottom leaves a margin of 10, as on the
    // right.
    const int y0 = area.bottom() - 65;
    painter.setPen(
        QPen(QBrush(QColor(0, 0, 0, 128)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 215, 150));
    painter.drawRoundedRect(QRectF(x0, y0, width, 55), 2.5, 2.5, Qt::AbsoluteSize);
    painter.setPen(
        QPen(QBrush(QColor(255, 0, 0, 255)), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(x0 + 10, y0 + 13, x0 + 26, y0 + 13);
    painter.setPen(
        QPen(QBrush(QColor(80, 50, 170, 255)), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(x0 + 10, y0 + 28, x0 + 25, y0 + 28);
    QPen cross(QColor(80, 50, 170, 255));
    cross.setCosmetic(true);
    painter.setPen(cross);
    // The rows are 15 pixels apart, with their symbols at 13, 28 and 43; the text baselines lie 3
    // pixels lower. A further row would need a taller box and a higher y0.
    const int x = x0 + 18;
    const int y = y0 + 43;
    painter.drawLine(x - 2, y - 2, x + 2, y + 2);
    painter.drawLine(x - 2, y + 2, x + 2, y - 2);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x0 + 35, y0 + 16), QStringLiteral("main object axis"));
    painter.drawText(QPointF(x0 + 35, y0 + 31), QStringLiteral("gripper axis"));
    painter.drawText(QPointF(x0 + 35, y0 + 46), QStringLiteral("grip point"));
}

} // namespace dolvane::tasks::database
