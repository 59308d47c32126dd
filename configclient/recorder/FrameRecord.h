#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <memory>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

namespace dolvane::recorder {

// The four parts of one streamed frame, as the protocol client held them.
struct FrameRecordData {
    quorva::image::Image originalImage;
    quorva::image::Image binarizedImage;
    quorva::analysis::Frame frame;
    quorva::database::Matchings matchings;
};

// One recorded frame: deep copies of its parts, the local time it was recorded (or loaded) and
// an identifier unique within its recorder. Records never change once made and are shared
// between the recorder's list, the record window and queued signals, so a record dropped from
// the list stays valid for whoever still holds it.
class FrameRecord {
public:
    FrameRecord(FrameRecordData data, const QDateTime& time, const QString& id);

    // The identifier of a record made at `time`: "ddMMyyyyHHmmsszzz" (17 digits).
    static QString idOf(const QDateTime& time);

    const QString& id() const { return m_id; }
    const QDateTime& time() const { return m_time; }
    const quorva::image::Image& originalImage() const { return m_data.originalImage; }
    const quorva::image::Image& binarizedImage() const { return m_data.binarizedImage; }
    const quorva::analysis::Frame& frame() const { return m_data.frame; }
    const quorva::database::Matchings& matchings() const { return m_data.matchings; }

private:
    FrameRecordData m_data;
    QDateTime m_time;
    QString m_id;
};

using FrameRecordPtr = std::shared_ptr<const FrameRecord>;

} // namespace dolvane::recorder

Q_DECLARE_METATYPE(dolvane::recorder::FrameRecordPtr)
