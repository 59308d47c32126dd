/*
 * Turns one frame record into a list row, whose text and icon are set once while the record itself
 * is held weakly.
 */
#include "configclient/windows/record/RecordItem.h"

#include <QCoreApplication>
#include <QIcon>

namespace dolvane::windows::record {

RecordItem::RecordItem(const dolvane::recorder::FrameRecordPtr& record)
    : QTreeWidgetItem(0), m_record(record)
{
    // Replaces the default item flags, so an entry can be chosen but not dragged or checked.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setIcon(0, QIcon(QStringLiteral(":/images/icons/page_white_picture.png")));
    setText(0, record->time().toString(QStringLiteral("HH:mm:ss.zzz (dd.MM.yyyy)")));
    setToolTip(0, QCoreApplication::translate("dolvane::windows::record::RecordItem",
                                              "Record time stamp"));
}

} // namespace dolvane::windows::record
