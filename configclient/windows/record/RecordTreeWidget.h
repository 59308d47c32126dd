#pragma once

#include <QTreeWidget>

#include "configclient/recorder/FrameRecord.h"

namespace dolvane::recorder {
class FrameRecorder;
}

namespace dolvane::windows::record {

class RecordItem;

// The list of the recorder's records, one entry per record in the recorder's order. The
// recorder's signals may arrive queued from its recording thread after the list changed again,
// so entries are matched to records by identity: an entry appears only for a record the
// recorder still holds, entries of dropped records go, and choosing an entry replays exactly its
// record.
class RecordTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    RecordTreeWidget(dolvane::recorder::FrameRecorder& recorder, QWidget* parent = nullptr);

    RecordItem* recordItem(int index) const;

public slots:
    void addRecordItem(dolvane::recorder::FrameRecordPtr record);
    void onFirstRecordDeleted();
    void onItemChanged(QTreeWidgetItem* item);

private:
    dolvane::recorder::FrameRecorder& m_recorder;
};

} // namespace dolvane::windows::record
