/*
 * Fills an editable combo box from the stored list and, on Enter, moves the confirmed text to the
 * front before triggered() is emitted. storeCurrentItem() rebuilds the items and the setting from
 * one list, so their order agrees.
 */
#include "configclient/tasks/camera/QHistoryComboBox.h"

#include <QLineEdit>
#include <QStringList>

#include "configclient/SettingsKeys.h"

namespace dolvane::tasks::camera {

namespace {
const auto& History = SettingsKeys::Camera::addressHistory;
} // namespace

QHistoryComboBox::QHistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    const QStringList history = History.value();
    addItems(history.mid(0, MaxEntries));
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        storeCurrentItem();
        emit triggered();
    });
}

void QHistoryComboBox::storeCurrentItem()
{
    const QString text = currentText().trimmed();
    if (text.isEmpty()) {
        return;
    }
    QStringList history;
    history << text;
    // With A, B, C listed, confirming B gives B, A, C.
    for (int i = 0; i < count() && history.size() < MaxEntries; ++i) {
        if (itemText(i) != text) {
            history << itemText(i);
        }
    }
    // clear() also empties the edit text, so it is put back, and blocked signals hide the rebuild
    // from listeners.
    const QString shown = currentText();
    blockSignals(true);
    clear();
    addItems(history);
    setEditText(shown);
    blockSignals(false);
    History.setValue(history);
}

} // namespace dolvane::tasks::camera
