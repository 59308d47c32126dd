/*
 * Loads both recording settings in the constructor and stores them again in the destructor, so
 * changes persist even if nobody calls write in between.
 */
#include "configclient/DolvaneConfig.h"

namespace dolvane {

namespace {
using Keys = SettingsKeys::Recording;
} // namespace

DolvaneConfig::DolvaneConfig()
{
    autoRecording = Keys::autoRecording.value();
    maxFrameRecords = Keys::maxFrameRecords.value();
}

DolvaneConfig::~DolvaneConfig()
{
    write();
}

void DolvaneConfig::write() const
{
    Keys::autoRecording.setValue(autoRecording.load());
    Keys::maxFrameRecords.setValue(maxFrameRecords.load());
}

} // namespace dolvane
