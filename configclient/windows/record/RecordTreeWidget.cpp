/*
 * Keeps a flat list in step with the recorder: added records are appended, leading entries go when
 * the recorder drops their records, and choosing an entry hands its record back for showing. The
 * add and delete slots ask the recorder what it holds now, because a signal may arrive late.
 */
#include "configclient/windows/record/RecordTreeWidget.h"

#include <QHeaderView>
#include <memory>
#include <unordered_set>

#include "configclient/recorder/FrameRecorder.h"
#include "configclient/windows/record/RecordItem.h"

namespace dolvane::windows::record {

using dolvane::recorder::FrameRecorder;
using dolvane::recorder::FrameRecordPtr;

RecordTreeWidget::RecordTreeWidget(FrameRecorder& recorder, QWidget* parent)
    : QTreeWidget(parent), m_recorder(recorder)
{
    setMinimumHeight(100);
    setColumnCount(1);
    setHeaderLabels({tr("Records")});
    setRootIsDecorated(false);
    connect(&recorder, &FrameRecorder::recordAdded, this, &RecordTreeWidget::addRecordItem);
    connect(&recorder, &FrameRecorder::firstRecordDeleted, this,
            &RecordTreeWidget::onFirstRecordDeleted);
    connect(&recorder, &FrameRecorder::cleared, this, &QTreeWidget::clear);
    // Both signals are needed: the first also covers keyboard moves, the second a click on the
    // entry that is already current, which changes nothing but should show its record again.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onItemChanged(current); });
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { onItemChanged(item); });
}

// The cast relies on the entries being RecordItems, as addRecordItem makes them; an index out of
// range gives null.
RecordItem* RecordTreeWidget::recordItem(int index) const
{
    return static_cast<RecordItem*>(topLevelItem(index));
}

void RecordTreeWidget::addRecordItem(FrameRecordPtr record)
{
    // A record cleared or trimmed away before this queued signal arrived gets no entry.
    if (record && m_recorder.holds(record)) {
        addTopLevelItem(new RecordItem(record));
    }
}

void RecordTreeWidget::onFirstRecordDeleted()
{
    // Drops the leading entries whose records the recorder no longer holds; several removals
    // may have happened before their queued signals arrive, and later ones then find nothing.
    const std::vector<FrameRecordPtr> held = m_recorder.records();
    // The raw pointers stay valid because held owns the records until the method returns.
    std::unordered_set<const dolvane::recorder::FrameRecord*> live;
    for (const FrameRecordPtr& record : held) {
        live.insert(record.get());
    }
    // With entries A, B, C and only B and C still held, A is removed and B ends the loop. An
    // expired record reads as null and goes too.
    while (topLevelItemCount() > 0) {
        const FrameRecordPtr record = recordItem(0)->record();
        if (record && live.count(record.get()) != 0) {
            break;
        }
        std::unique_ptr<QTreeWidgetItem> first(takeTopLevelItem(0));
    }
}

void RecordTreeWidget::onItemChanged(QTreeWidgetItem* item)
{
    // The current item becomes null when the list empties, and while recording no record is
    // replayed.
    if (m_recorder.isRecording() || item == nullptr) {
        return;
    }
    if (const FrameRecordPtr record = static_cast<RecordItem*>(item)->record()) {
        m_recorder.showRecord(record);
    }
}

} // namespace dolvane::windows::record
