#pragma once

#include <QTreeWidgetItem>
#include <memory>

#include "configclient/recorder/FrameRecord.h"

namespace dolvane::windows::record {

// One entry of the record list: the record's time stamp; it holds the record weakly, so a
// record the recorder dropped is not kept alive by its entry.
class RecordItem : public QTreeWidgetItem {
public:
    explicit RecordItem(const dolvane::recorder::FrameRecordPtr& record);

    // The record, or null once nobody else holds it.
    dolvane::recorder::FrameRecordPtr record() const { return m_record.lock(); }

private:
    std::weak_ptr<const dolvane::recorder::FrameRecord> m_record;
};

} // namespace dolvane::windows::record
