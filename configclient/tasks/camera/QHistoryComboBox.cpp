#include "configclient/tasks/camera/QHistoryComboBox.h"

#include <QLineEdit>
#include <QSettings>
#include <QStringList>

namespace dolvane::tasks::camera {

namespace {
const char* const HistoryKey = "tasks/camera/addressHistory";
} // namespace

QHistoryComboBox::QHistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    const QStringList history = QSettings().value(HistoryKey).toStringList();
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
    for (int i = 0; i < count() && history.size() < MaxEntries; ++i) {
        if (itemText(i) != text) {
            history << itemText(i);
        }
    }
    const QString shown = currentText();
    blockSignals(true);
    clear();
    addItems(history);
    setEditText(shown);
    blockSignals(false);
    QSettings().setValue(HistoryKey, history);
}

} // namespace dolvane::tasks::camera
