/*
 * Edits the two grey thresholds of the client's camera record with sliders. Each slider has two
 * paths: sliderMoved only redraws the swatch, number and tooltip, while valueChanged copies the
 * current record, replaces one threshold and pushes it through CameraConfigView::pushCommand(). A
 * change notice leads back to refresh(), which sets both sliders under m_refreshGuard so that
 * loading is not taken for an edit.
 */
#include "configclient/windows/settings/camera/GrayscaleThresholdConfigBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "configclient/windows/settings/camera/CameraConfigView.h"
#include "configclient/windows/settings/camera/ColoredBox.h"

namespace dolvane::windows::settings::camera {

using quorva::com::client::UpdateEvent;

GrayscaleThresholdConfigBox::GrayscaleThresholdConfigBox(quorva::com::client::Client& client,
                                                         project::ConfigurationChanges& changes,
                                                         QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_lowSlider(new QSlider(Qt::Horizontal, this)), m_lowSwatch(new ColoredBox(this)),
      m_lowLabel(new QLabel(this)), m_highSlider(new QSlider(Qt::Horizontal, this)),
      m_highSwatch(new ColoredBox(this)), m_highLabel(new QLabel(this)),
      m_notices(client, this, {UpdateEvent::CameraConfigChanged})
{
    auto* layout = new QVBoxLayout(this);
    const auto row = [this, layout](const QString& title, QSlider* slider, ColoredBox* swatch,
                                    QLabel* label) {
        layout->addWidget(new QLabel(title, this));
        // Without tracking, valueChanged waits for the release of the handle. With tracking, every
        // step of a drag would push its own command.
        slider->setTracking(false);
        slider->setRange(0, 255);
        label->setText(QString::number(slider->value()));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumSize(22, 16);
        auto* line = new QHBoxLayout;
        line->addWidget(slider);
        line->addWidget(swatch);
        line->addWidget(label);
        layout->addLayout(line);
    };
    row(tr("Threshold low:"), m_lowSlider, m_lowSwatch, m_lowLabel);
    row(tr("Threshold high:"), m_highSlider, m_highSwatch, m_highLabel);

    connect(m_lowSlider, &QSlider::valueChanged, this,
            &GrayscaleThresholdConfigBox::onThresholdLowChanged);
    connect(m_lowSlider, &QSlider::sliderMoved, this,
            &GrayscaleThresholdConfigBox::onThresholdLowUpdate);
    connect(m_highSlider, &QSlider::valueChanged, this,
            &GrayscaleThresholdConfigBox::onThresholdHighChanged);
    connect(m_highSlider, &QSlider::sliderMoved, this,
            &GrayscaleThresholdConfigBox::onThresholdHighUpdate);

    // Replaces the start values of the sliders with the record's. The slots are connected by now,
    // and the guard inside refresh() keeps them from pushing.
    refresh();
}

GrayscaleThresholdConfigBox::~GrayscaleThresholdConfigBox()
{
    // Ends the notices while the widget they are delivered to is still whole.
    m_notices.detach();
}

void GrayscaleThresholdConfigBox::onThresholdLowUpdate(int value)
{
    m_lowSwatch->setColor(QColor(value, value, value, 255));
    m_lowLabel->setText(QString::number(value));
    m_lowSlider->setToolTip(
        tr("Value: %1, Range: [0 - 255]\n8-Bit grayscale intensity.").arg(value));
}

void GrayscaleThresholdConfigBox::onThresholdHighUpdate(int value)
{
    m_highSwatch->setColor(QColor(value, value, value, 255));
    m_highLabel->setText(QString::number(value));
    m_highSlider->setToolTip(
        tr("Value: %1, Range: [0-255]\n8-Bit grayscale intensity.").arg(value));
}

void GrayscaleThresholdConfigBox::onThresholdLowChanged(int value)
{
    // refresh() moves the slider as well, and that must not become an undo step.
    if (m_refreshGuard) {
        return;
    }
    // Taken fresh for each edit, so changes made elsewhere to the other fields are kept.
    auto config = m_client.cameraConfig();
    // The slider's range of 0 to 255 makes this cast lossless.
    config.ThresholdLow = static_cast<std::uint8_t>(value);
    CameraConfigView::pushCommand(m_changes, config,
                                  QStringLiteral("Change lower threshold value"));
}

void GrayscaleThresholdConfigBox::onThresholdHighChanged(int value)
{
    if (m_refreshGuard) {
        return;
    }
    // Read at the time of the edit, as for the lower threshold, so that a low value pushed just
    // before is not overwritten by an older copy.
    auto config = m_client.cameraConfig();
    config.ThresholdHigh = static_cast<std::uint8_t>(value);
    CameraConfigView::pushCommand(m_changes, config,
                                  QStringLiteral("Change higher threshold value"));
}

void GrayscaleThresholdConfigBox::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    m_refreshGuard = true;
    const auto config = m_client.cameraConfig();
    m_lowSlider->setValue(config.ThresholdLow);
    // Called directly because setValue() emits no sliderMoved, and the valueChanged slot returns
    // early under the guard; the swatch and number would otherwise stay old.
    onThresholdLowUpdate(config.ThresholdLow);
    m_highSlider->setValue(config.ThresholdHigh);
    onThresholdHighUpdate(config.ThresholdHigh);
    m_refreshGuard = false;
}

void GrayscaleThresholdConfigBox::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    // Only one kind of notice is subscribed to, so the bits need no test.
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

} // namespace dolvane::windows::settings::camera
