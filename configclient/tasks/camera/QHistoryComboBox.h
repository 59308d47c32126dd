#pragma once

#include <QComboBox>

namespace dolvane::tasks::camera {

// An editable combo box of the addresses used before, newest first, kept in the program's
// settings (SettingsKeys::Camera::addressHistory, at most MaxEntries). Confirming the text with
// Enter stores it and emits triggered().
class QHistoryComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int MaxEntries = 10;

    explicit QHistoryComboBox(QWidget* parent = nullptr);

signals:
    void triggered();

public slots:
    // Moves the current text to the top of the history (an empty text is not stored).
    void storeCurrentItem();
};

} // namespace dolvane::tasks::camera
