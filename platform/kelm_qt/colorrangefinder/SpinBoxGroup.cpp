/*
 * Arranges six spin boxes in a grid and merges their separate change signals into two signals for
 * the whole group. Every box reports to onBoxChanged, which passes the change on unless setRanges
 * is at work; setRanges mutes the boxes with m_setting and then emits once itself. ranges() turns
 * the bounds into the six whole numbers that ColorBox::updateColors takes.
 */
#include "platform/kelm_qt/colorrangefinder/SpinBoxGroup.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

namespace kelm::qt::colorrangefinder {

namespace {
QSpinBox* hueBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 359);
    // Stepping up from 359 continues at 0 and down from 0 at 359, as on the colour circle.
    box->setWrapping(true);
    box->setSuffix(QStringLiteral(" \u00b0"));
    return box;
}

QDoubleSpinBox* percentBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0.0, 100.0);
    box->setDecimals(1);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" %"));
    return box;
}

int whole(double value)
{
    // Halves go up: 49.5 becomes 50 and 49.4 becomes 49.
    return static_cast<int>(std::floor(value + 0.5));
}
} // namespace

SpinBoxGroup::SpinBoxGroup(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_hueMin(hueBox(this)), m_hueMax(hueBox(this)), m_satMin(percentBox(this)),
      m_satMax(percentBox(this)), m_valMin(percentBox(this)), m_valMax(percentBox(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString names[] = {tr("Hue:"), tr("Saturation:"), tr("Value:")};
    // The rows must stay in the order of the names above, because both are indexed by the same
    // row.
    QAbstractSpinBox* const boxes[3][2] = {
        {m_hueMin, m_hueMax}, {m_satMin, m_satMax}, {m_valMin, m_valMax}};
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(names[row], this);
        if (orientation == Qt::Vertical) {
            // Label above its two bounds: one block per channel.
            layout->addWidget(label, row * 2, 0, 1, 2);
            // Each channel takes two grid rows, so the value label lands in row 4 and its boxes in
            // row 5.
            layout->addWidget(boxes[row][0], row * 2 + 1, 0);
            layout->addWidget(boxes[row][1], row * 2 + 1, 1);
        } else {
            // Here each channel takes two columns instead: the value label spans columns 4 and 5,
            // with its boxes below it.
            layout->addWidget(label, 0, row * 2, 1, 2);
            layout->addWidget(boxes[row][0], 1, row * 2);
            layout->addWidget(boxes[row][1], 1, row * 2 + 1);
        }
    }
    for (QSpinBox* box : {m_hueMin, m_hueMax}) {
        // With tracking on, typing 120 would report 1, 12 and 120; without it only the finished
        // number is reported.
        box->setKeyboardTracking(false);
        box->setToolTip(tr("Hue range in degrees; a lower bound above the upper bound\nselects "
                           "a range through 0 degrees."));
        connect(box, &QSpinBox::valueChanged, this, &SpinBoxGroup::onBoxChanged);
    }
    for (QDoubleSpinBox* box : {m_satMin, m_satMax, m_valMin, m_valMax}) {
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::valueChanged, this, &SpinBoxGroup::onBoxChanged);
    }
    m_satMin->setToolTip(tr("Saturation range in percent."));
    m_satMax->setToolTip(m_satMin->toolTip());
    m_valMin->setToolTip(tr("Value (brightness) range in percent."));
    m_valMax->setToolTip(m_valMin->toolTip());
}

void SpinBoxGroup::setRanges(double hueMin, double hueMax, double satMin, double satMax,
                             double valMin, double valMax)
{
    // Each setValue that changes a box emits valueChanged at once. Without the flag listeners
    // would be called up to six times, with old and new bounds mixed, and editingFinished would be
    // emitted too.
    m_setting = true;
    m_hueMin->setValue(whole(hueMin));
    m_hueMax->setValue(whole(hueMax));
    m_satMin->setValue(satMin);
    m_satMax->setValue(satMax);
    m_valMin->setValue(valMin);
    m_valMax->setValue(valMax);
    m_setting = false;
    // Sent after the flag is cleared and also when no bound changed, so a caller can count on one
    // signal per call.
    emit valuesChanged();
}

void SpinBoxGroup::onBoxChanged()
{
    if (m_setting) {
        return;
    }
    emit valuesChanged();
    emit editingFinished();
}

int SpinBoxGroup::hueMin() const
{
    return m_hueMin->value();
}

int SpinBoxGroup::hueMax() const
{
    return m_hueMax->value();
}

double SpinBoxGroup::satMin() const
{
    return m_satMin->value();
}

double SpinBoxGroup::satMax() const
{
    return m_satMax->value();
}

double SpinBoxGroup::valMin() const
{
    return m_valMin->value();
}

double SpinBoxGroup::valMax() const
{
    return m_valMax->value();
}

std::vector<int> SpinBoxGroup::ranges() const
{
    // The decimal of the percentages is lost here: a saturation of 12.5 is given as 13.
    return {hueMin(), hueMax(), whole(satMin()), whole(satMax()), whole(valMin()), whole(valMax())};
}

} // namespace kelm::qt::colorrangefinder
