/*
 * Builds a record from moved-in parts and turns a time into an id.
 */
#include "configclient/recorder/FrameRecord.h"

#include <utility>

namespace dolvane::recorder {

FrameRecord::FrameRecord(FrameRecordData data, const QDateTime& time, const QString& id)
    : m_data(std::move(data)), m_time(time), m_id(id)
{
}

QString FrameRecord::idOf(const QDateTime& time)
{
    // The day comes first, so sorting ids as text does not give recording order.
    return time.toString(QStringLiteral("ddMMyyyyHHmmsszzz"));
}

} // namespace dolvane::recorder
