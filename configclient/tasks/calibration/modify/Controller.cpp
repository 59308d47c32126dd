/*
 * Keeps the panel's inputs and the client's transform in step in both directions. Edits run
 * through modify(), which turns the widget values into one command against the calibration;
 * notices from the client come back as posted events through customEvent() to refresh(), which
 * writes the client's record into the widgets. m_refreshing separates the two paths: while
 * refresh() fills the widgets, their change signals still reach modify() but are dropped there, so
 * showing a value does not become a new change.
 */
#include "configclient/tasks/calibration/modify/Controller.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "configclient/project/commands/ChangeTransformCmd.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/TransformMatrices.h"

namespace dolvane::tasks::calibration::modify {

using quorva::com::client::UpdateEvent;

namespace {

// The record's numbers carry 15 fractional bits: a stored 32768 is shown as 1.0, 16384 as 0.5 and
// -8192 as -0.25.
constexpr double Q15 = 1.0 / 32768.0;

QDoubleSpinBox* spinBox(double minimum, double maximum, double step, const QString& suffix,
                        QWidget* parent)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setDecimals(2);
    spin->setSuffix(suffix);
    // valueChanged then comes when typing ends, not per keystroke, so entering 120 makes one
    // change instead of passing on 1 and 12 first.
    spin->setKeyboardTracking(false);
    return spin;
}

} // namespace

Controller::Controller(Calibration& calibration)
    : m_calibration(calibration), m_client(calibration.client()), m_notices(this)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_scaleX = spinBox(-1000, 1000, 0.1, QString(), this);
    m_scaleY = spinBox(-1000, 1000, 0.1, QString(), this);
    m_offsetX = spinBox(-10000, 10000, 1, QStringLiteral(" mm"), this);
    m_offsetY = spinBox(-10000, 10000, 1, QStringLiteral(" mm"), this);
    m_rotation = spinBox(-180, 180, 5, QStringLiteral(" \u00B0"), this);
    // Stepping up from 180 continues at -180, so the arrows can turn the full circle.
    m_rotation->setWrapping(true);
    const QString labels[] = {QStringLiteral("Scale X:"), QStringLiteral("Scale Y:"),
                              QStringLiteral("Offset X:"), QStringLiteral("Offset Y:"),
                              QStringLiteral("Rotation:")};
    // Same order as labels: the loop pairs both arrays by index.
    QDoubleSpinBox* const spins[] = {m_scaleX, m_scaleY, m_offsetX, m_offsetY, m_rotation};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(labels[row], this), row, 0);
        grid->addWidget(spins[row], row, 1);
    }

    auto* order = new QGroupBox(tr("Transformation order"), this);
    auto* orderLayout = new QVBoxLayout(order);
    m_translateFirst = new QRadioButton(tr("Translate first"), order);
    m_rotateFirst = new QRadioButton(tr("Rotate first"), order);
    orderLayout->addWidget(m_translateFirst);
    orderLayout->addWidget(m_rotateFirst);
    m_flipAxes = new QCheckBox(QStringLiteral("Flip Axes"), this);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(order);
    layout->addWidget(m_flipAxes);
    layout->addWidget(m_reset);
    layout->addStretch();

    // These values go in before the signals are connected, so none of them starts a change.
    const TransformMatrices current = m_calibration.transform();
    m_scaleX->setValue(current.scaleX);
    m_scaleY->setValue(current.scaleY);
    m_offsetX->setValue(current.offsetX);
    m_offsetY->setValue(current.offsetY);
    m_rotation->setValue(current.rotation);
    m_flipAxes->setChecked(current.flipAxes);

    for (QDoubleSpinBox* spin : spins) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, &Controller::modify);
    }
    connect(m_flipAxes, &QCheckBox::toggled, this, &Controller::modify);
    // The two radio buttons exclude each other, so a switch either way toggles this one;
    // connecting both would run modify() twice per switch.
    connect(m_rotateFirst, &QRadioButton::toggled, this, &Controller::modify);
    connect(m_reset, &QPushButton::clicked, this, &Controller::reset);
    // Listening begins before the first read, so a change that falls between the two still brings
    // an event and another refresh().
    m_notices.listen(m_client, {UpdateEvent::DatabaseChanged, UpdateEvent::DatabaseConfigChanged});
    refresh();
}

Controller::~Controller()
{
    m_notices.detach();
}

void Controller::customEvent(QEvent* event)
{
    // take() claims the panel's own notices; other custom events go on to the base class.
    if (m_notices.take(event)) {
        refresh();
        return;
    }
    ControllerWidget::customEvent(event);
}

void Controller::refresh()
{
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    const quorva::database::Transform record = m_client.databaseConfig().transform;
    m_scaleX->setValue(record.ScaleX * Q15);
    m_scaleY->setValue(record.ScaleY * Q15);
    m_offsetX->setValue(record.OffsetX * Q15);
    m_offsetY->setValue(record.OffsetY * Q15);
    m_rotation->setValue(record.Rotation * Q15);
    m_flipAxes->setChecked(record.FlipAxes);
    (record.RotateFirst ? m_rotateFirst : m_translateFirst)->setChecked(true);
    m_refreshing = false;
}

void Controller::modify()
{
    if (m_refreshing) {
        return;
    }
    // Starting from the current transform keeps the calibrated base matrix; only the seven
    // parameters of the panel are replaced.
    TransformMatrices value = m_calibration.transform();
    value.setParameters(m_scaleX->value(), m_scaleY->value(), m_offsetX->value(),
                        m_offsetY->value(), m_rotation->value(), m_flipAxes->isChecked(),
                        m_rotateFirst->isChecked());
    // A value the camera cannot represent is refused there (with the "Error" box) and nothing
    // is pushed: the panel goes back to the transform in force.
    if (!ChangeTransformCmd::execute(value, m_calibration, true)) {
        refresh();
    }
}

void Controller::reset()
{
    m_scaleX->setValue(1.0);
    m_scaleY->setValue(1.0);
    m_offsetX->setValue(0.0);
    m_offsetY->setValue(0.0);
    m_rotation->setValue(0.0);
    m_flipAxes->setChecked(false);
    m_translateFirst->setChecked(true);
    modify();
}

} // namespace dolvane::tasks::calibration::modify
