/*
 * Shows the client's analyzer record in a column of controls and turns user edits into named steps
 * on the change recorder. Data runs in a circle: an edit handler copies the client's record,
 * changes one field and pushes the whole record, and a later update notice makes refresh() load
 * the controls again. Both directions share m_refreshGuard, which keeps values loaded by refresh()
 * from being taken for user edits. Lengths pass through a LengthScale that converts between the
 * stored number and the unit on display.
 */
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/windows/settings/LengthScale.h"

namespace dolvane::windows::settings::analyzer {

using quorva::analysis::AnalyzerConfig;
using quorva::com::client::UpdateEvent;

AnalyzerConfigView::AnalyzerConfigView(quorva::com::client::Client& client,
                                       project::ConfigurationChanges& changes, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_extractorSelector(new QComboBox(this)),
      m_simplificationSlider(new QSlider(Qt::Horizontal, this)),
      m_percentageLabel(new QLabel(this)), m_minimumLengthBox(new QSpinBox(this)),
      m_maximumLengthBox(new QSpinBox(this)),
      m_nestedObjectsBox(new QCheckBox(tr("Allow nested objects"), this)),
      m_lensCorrectionBox(new QCheckBox(tr("Perform lens correction"), this)),
      m_resetButton(new QPushButton(tr("Reset clipping frame"), this)),
      m_notices(client, this,
                {UpdateEvent::AnalyzerConfigChanged, UpdateEvent::DatabaseConfigChanged})
{
    // The entry name serves as item text and as key: refresh() searches the list for it, and
    // onExtractorModuleChanged() looks the entry up by it in the factory.
    for (const auto& entry :
         quorva::analysis::extraction::PolygonExtractorFactory::singleton().entries()) {
        m_extractorSelector->addItem(QString::fromStdString(entry->name()));
    }
    m_extractorSelector->setToolTip(
        tr("Sets the method of extracting polygons from binary images.\nDepending on the selected "
           "camera module, various methods\nmay be offered."));
    m_nestedObjectsBox->setToolTip(
        tr("If checked, outer contours entirely enclosed by other outer\ncountours are considered "
           "as objects. Otherwise they will be discarded."));
    // Without tracking, valueChanged comes when the handle is released, so a drag pushes one step
    // instead of one per movement. sliderMoved still fires during the drag and keeps the
    // percentage current.
    m_simplificationSlider->setTracking(false);
    // The upper end is the largest std::int16_t, the type onPolygonErrorChanged() casts to, so no
    // slider position overflows there.
    m_simplificationSlider->setRange(0, 32767);
    m_simplificationSlider->setToolTip(
        tr("Specifies the extent of polygonal approximation (grade of accuracy).\n0% - Most "
           "detailed object contour, least simplification.\n100% - Strongly approximated object "
           "contour, huge simplification."));
    m_percentageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_percentageLabel->setMinimumSize(28, 16);
    // Without keyboard tracking, typing 120 reports one value on Enter or loss of focus. With it,
    // 1, 12 and 120 could each become a step of their own.
    for (QSpinBox* box : {m_minimumLengthBox, m_maximumLengthBox}) {
        box->setKeyboardTracking(false);
        box->setAlignment(Qt::AlignRight);
    }
    // Set before the signals are connected, so it pushes nothing; refresh() replaces it with the
    // client's value at the end of the constructor.
    m_lensCorrectionBox->setChecked(true);
    m_lensCorrectionBox->setToolTip(
        tr("If checked, all coordinates extracted from the camera image\nwill be corrected in "
           "order to compensate lens distortion.\nQuorva must have been calibrated accurately to "
           "be able to\nperform this correction."));
    m_resetButton->setToolTip(tr("Reset the shape and configuration of the clipping frame."));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Polygon extractor:"), this));
    layout->addWidget(m_extractorSelector);
    layout->addSpacing(10);
    layout->addWidget(m_nestedObjectsBox);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(tr("Polygon simplification:"), this));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(m_simplificationSlider);
    sliderRow->addWidget(m_percentageLabel);
    layout->addLayout(sliderRow);
    const auto lengthRow = [this, layout](const QString& label, QSpinBox* box) {
        layout->addSpacing(10);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        row->addSpacing(5);
        row->addWidget(box);
        row->addSpacing(3);
        layout->addLayout(row);
    };
    lengthRow(tr("Minimum contour length:"), m_minimumLengthBox);
    lengthRow(tr("Maximum contour length:"), m_maximumLengthBox);
    layout->addSpacing(10);
    layout->addWidget(m_lensCorrectionBox);
    layout->addSpacing(10);
    layout->addWidget(m_resetButton);
    layout->addStretch();

    connect(m_extractorSelector, &QComboBox::currentIndexChanged, this,
            [this](int index) { onExtractorModuleChanged(m_extractorSelector->itemText(index)); });
    connect(m_nestedObjectsBox, &QCheckBox::stateChanged, this,
            &AnalyzerConfigView::onAllowNestedObjectsChanged);
    connect(m_simplificationSlider, &QSlider::valueChanged, this,
            &AnalyzerConfigView::onPolygonErrorChanged);
    connect(m_simplificationSlider, &QSlider::sliderMoved, this,
            &AnalyzerConfigView::onPolygonErrorUpdate);
    connect(m_minimumLengthBox, &QSpinBox::valueChanged, this,
            &AnalyzerConfigView::onMinPolygonSizeChanged);
    connect(m_maximumLengthBox, &QSpinBox::valueChanged, this,
            &AnalyzerConfigView::onMaxPolygonSizeChanged);
    connect(m_lensCorrectionBox, &QCheckBox::stateChanged, this,
            &AnalyzerConfigView::onPerformLensCorrectionChanged);
    // pressed fires as the button goes down, so the reset does not wait for the release.
    connect(m_resetButton, &QPushButton::pressed, this,
            &AnalyzerConfigView::onResetClippingFramePressed);

    // Runs after the signals are connected, so the first load depends on the guard in refresh() to
    // push nothing.
    refresh();
}

AnalyzerConfigView::~AnalyzerConfigView()
{
    // The destructor body runs before any member is destroyed, so the page is still complete at
    // this point.
    m_notices.detach();
}

// Returns a copy. The handlers start from it and not from the widgets, so a value that a control
// shows rounded or clamped is not written back by an edit to another field.
AnalyzerConfig AnalyzerConfigView::clientRecord()
{
    return m_client.analyzerConfig();
}

void AnalyzerConfigView::pushCommand(const AnalyzerConfig& config, const QString& text)
{
    m_changes.setAnalyzerConfig(config, text);
}

// Worked out anew on each call, because the transform and the image width can change between a
// refresh and an edit.
LengthScale AnalyzerConfigView::currentScale()
{
    return LengthScale::of(m_client.databaseConfig().transform, m_client.imageWidth.load());
}

namespace {
// The cast to double comes before the division, as an integer division would give 0 for every
// value below the maximum. The result is cut off, not rounded: 16383 of 32767 is 49.998 and shows
// as 49%, and 100% appears only at the maximum itself. The maximum must not be zero.
QString percentage(int value, int maximum)
{
    return QString::number(static_cast<int>(static_cast<double>(value) / maximum * 100.0)) +
           QLatin1Char('%');
}
} // namespace

// Loads one length box in the current unit. The range has to be set before the value, since a spin
// box clamps setValue() to the range it has at that moment; with the range of the former unit
// still in place, a valid length could be cut. Call it with the guard set, because both setters
// can emit valueChanged.
void AnalyzerConfigView::refreshLengthBox(QSpinBox* box, std::int32_t value, const QString& tooltip)
{
    const LengthScale scale = currentScale();
    box->setSuffix(QLatin1Char(' ') + scale.unit());
    box->setRange(scale.shownMinimum(), scale.shownMaximum());
    box->setSingleStep(1);
    box->setValue(scale.toShown(value));
    // Reads the numbers back from the box, so the tooltip names the value after clamping. The four
    // arguments go in together, and %4, the unit, is replaced in both places.
    box->setToolTip(tooltip.arg(QString::number(box->value()), QString::number(box->minimum()),
                                QString::number(box->maximum()), scale.unit()));
}

// The setters emit their signals at once, so the guard must be up before the first of them and
// come down after the last. While it is up, the edit handlers return early and a nested refresh()
// does nothing.
void AnalyzerConfigView::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    m_refreshGuard = true;
    const AnalyzerConfig config = clientRecord();
    // A record whose extractor the client did not know carries none: the selection stays.
    if (config.implementation != nullptr) {
        const int index =
            m_extractorSelector->findText(QString::fromStdString(config.implementation->name()));
        // findText() gives -1 for a name that is not in the list, and setting that index would
        // clear the selection.
        if (index >= 0) {
            m_extractorSelector->setCurrentIndex(index);
        }
    }
    m_nestedObjectsBox->setChecked(config.AllowNestedObjects);
    // Set directly, since sliderMoved is emitted for drags by the user and not for setValue().
    m_percentageLabel->setText(percentage(config.MaxPolygonError, 32767));
    m_simplificationSlider->setValue(config.MaxPolygonError);
    refreshLengthBox(m_minimumLengthBox, config.MinPolygonSize,
                     tr("Value: %1 %4, Range: [%2 - %3] %4\nSpecifies the minimum contour length "
                        "for a\nvalid inner or outer contour. After calibration,\nthis value can "
                        "be specified in millimeters."));
    refreshLengthBox(m_maximumLengthBox, config.MaxPolygonSize,
                     tr("Value: %1 %4, Range: [%2 - %3] %4\nSpecifies the maximum contour length "
                        "for a\nvalid inner or outer contour. After calibration,\nthis value can "
                        "be specified in millimeters."));
    m_lensCorrectionBox->setChecked(config.PerformLensCorrection);
    m_refreshGuard = false;
}

// The bits are not looked at: either kind of notice leads to a full reload, because a new
// transform changes the units and ranges of the length boxes even when the analyzer record is
// unchanged.
void AnalyzerConfigView::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

void AnalyzerConfigView::onExtractorModuleChanged(const QString& name)
{
    if (m_refreshGuard) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    const auto& factory = quorva::analysis::extraction::PolygonExtractorFactory::singleton();
    const auto* entry = factory.find(name.toLatin1().toStdString());
    // A name the factory does not know selects its first entry, so an edit does not clear the
    // extractor by a failed lookup.
    config.implementation = entry != nullptr ? entry : factory.first();
    pushCommand(config, tr("Set polygon extractor"));
}

// Follows the handle during a drag and touches only the label; the record changes when
// onPolygonErrorChanged() runs after the release.
void AnalyzerConfigView::onPolygonErrorUpdate(int value)
{
    if (!m_refreshGuard) {
        m_percentageLabel->setText(percentage(value, m_simplificationSlider->maximum()));
    }
}

void AnalyzerConfigView::onPolygonErrorChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    config.MaxPolygonError = static_cast<std::int16_t>(value);
    pushCommand(config, tr("Change polygon approximation"));
}

// Shared by both length handlers; the member pointer picks the field to write, so minimum and
// maximum are converted by the same rules.
void AnalyzerConfigView::changeLength(QSpinBox* box, int value, std::int32_t AnalyzerConfig::*field,
                                      const QString& text)
{
    if (m_refreshGuard) {
        return;
    }
    const LengthScale current = currentScale();
    // The unit the box shows decides how its number is read back.
    const bool millimetres = box->suffix() != QStringLiteral(" px");
    // The unit may have changed since the box was last refreshed. Suppose the box shows 12 with a
    // suffix other than " px" while the current scale is already in pixels: millimetres is true
    // and current.millimetres() false, so a millimetre scale built with 0.0 is used, and 12 is not
    // taken for 12 pixels.
    const LengthScale scale =
        current.millimetres() == millimetres ? current : LengthScale(millimetres, 0.0);
    const auto stored = scale.toFixed(value);
    // Without a conversion nothing is pushed, and the box keeps the typed number until the next
    // refresh.
    if (!stored) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    config.*field = *stored;
    pushCommand(config, text);
}

void AnalyzerConfigView::onMinPolygonSizeChanged(int value)
{
    changeLength(m_minimumLengthBox, value, &AnalyzerConfig::MinPolygonSize,
                 tr("Change minimum polygon size"));
}

void AnalyzerConfigView::onMaxPolygonSizeChanged(int value)
{
    changeLength(m_maximumLengthBox, value, &AnalyzerConfig::MaxPolygonSize,
                 tr("Change maximum polygon size"));
}

void AnalyzerConfigView::onAllowNestedObjectsChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    config.AllowNestedObjects = state == Qt::Checked;
    pushCommand(config, tr("Changed allowance of nested objects"));
}

void AnalyzerConfigView::onPerformLensCorrectionChanged(int state)
{
    if (m_refreshGuard) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    config.PerformLensCorrection = state == Qt::Checked;
    pushCommand(config, tr("Toggle lens correction"));
}

void AnalyzerConfigView::onResetClippingFramePressed()
{
    if (m_refreshGuard) {
        return;
    }
    AnalyzerConfig config = clientRecord();
    // Only the clipping frame goes back to its default-constructed state; the rest of the copied
    // record is pushed unchanged.
    config.ClippingFrame = quorva::analysis::ClippingFrameConfig{};
    pushCommand(config, tr("Reset clipping frame"));
}

} // namespace dolvane::windows::settings::analyzer
