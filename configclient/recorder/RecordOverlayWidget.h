#pragma once

#include <QMutex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "client/Client.h"
#include "configclient/recorder/FrameRecord.h"

class QMainWindow;

namespace dolvane::recorder {

class FrameRecorder;
class ROWCloseButton;

// The translucent overlay at the top left of the main window's central area while a recorded
// frame is shown: the record's date and time and a button back to the live frames. It fades in
// when shown, follows the main window, and fades out, closes and deletes itself after the
// button. GUI thread only.
class RecordOverlayWidget : public QWidget {
    Q_OBJECT

public:
    enum State { Hidden = 0, FadingIn = 1, FadingOut = 2, Shown = 3 };
    static constexpr int FadeMillis = 15;
    static constexpr double OpacityStep = 0.08;
    static constexpr double ShownOpacity = 0.8;

    // A frameless tool window of mainWindow, shown at once; selectedRecord of the recorder
    // updates its texts.
    RecordOverlayWidget(FrameRecorder& recorder, quorva::com::client::Client& client,
                        QMainWindow* mainWindow);
    ~RecordOverlayWidget() override;

    QSize sizeHint() const override { return {300, 60}; }
    int state() const { return m_state; }
    QString dateText() const;
    QString timeText() const;
    ROWCloseButton* returnButton() const { return m_returnButton; }
    // Where the overlay sits: (15, 15) of the main window's central area, in screen pixels.
    QPoint homePosition() const;

signals:
    void clicked();

public slots:
    void updateRecordInfo(dolvane::recorder::FrameRecordPtr record);
    void onCloseTriggered();
    // Fades in from the current opacity (also an overlay that was fading out).
    void fadeIn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restartTimer();

    quorva::com::client::Client& m_client;
    QMainWindow* m_mainWindow;
    QString m_dateText;
    QString m_timeText;
    ROWCloseButton* m_returnButton;
    int m_state = Hidden;
    int m_timerId = 0;
    mutable QMutex m_textLock;
};

} // namespace dolvane::recorder
