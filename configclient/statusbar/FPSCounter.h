#pragma once

#include <QLabel>
#include <QTimer>
#include <atomic>

#include "client/Client.h"
#include "client/gui/NoticePoster.h"

namespace dolvane::statusbar {

// While connected, shows how many frames per second arrive: the frames notified within each
// period of PeriodMillis, as "<rate> fps" with one decimal. Hidden while disconnected.
class FPSCounter : public QLabel {
    Q_OBJECT

public:
    static constexpr int PeriodMillis = 1500;

    FPSCounter(quorva::com::client::Client& client, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(70, 15); }
    bool isCounting() const { return m_timer.isActive(); }

public slots:
    // One period is over: shows the rate and starts counting again.
    void updateRate();

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    QTimer m_timer;
    // Counted on the notifying thread, read and reset on the GUI thread.
    std::atomic<int> m_frames{0};
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::statusbar
