#include "configclient/DolvaneConfig.h"

#include <QSettings>

namespace dolvane {

namespace {
const char* const Group = "recording";
const char* const AutoRecordingKey = "autoRecording";
const char* const MaxFrameRecordsKey = "maxFrameRecords";
} // namespace

DolvaneConfig::DolvaneConfig()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Group));
    autoRecording = settings.value(QLatin1String(AutoRecordingKey), autoRecording.load()).toBool();
    maxFrameRecords =
        settings.value(QLatin1String(MaxFrameRecordsKey), maxFrameRecords.load()).toInt();
    settings.endGroup();
}

DolvaneConfig::~DolvaneConfig()
{
    write();
}

void DolvaneConfig::write() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Group));
    settings.setValue(QLatin1String(AutoRecordingKey), autoRecording.load());
    settings.setValue(QLatin1String(MaxFrameRecordsKey), maxFrameRecords.load());
    settings.endGroup();
}

} // namespace dolvane
