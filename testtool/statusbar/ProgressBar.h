#pragma once

#include <QVariant>
#include <QWidget>

#include "testtool/util/SignalManager.h"

class QLabel;
class QProgressBar;

namespace tirsel::statusbar {

// The progress of long operations (loading, saving, runs) from the signal hub: a bar of 0 to
// 1000 (per cent times ten) and a status text, hidden until an operation shows it.
class ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    QProgressBar* bar() const { return m_bar; }
    QLabel* label() const { return m_label; }

public slots:
    // Carries out one progress message, then lets pending events run (repaints, queued
    // messages) so the progress shows while the GUI thread is busy; user input waits, so a
    // click cannot start another load or save in the middle of one.
    void onReceiveData(tirsel::util::SignalManager::Role role, const QVariant& data);

private:
    QProgressBar* m_bar;
    QLabel* m_label;
};

} // namespace tirsel::statusbar
