#pragma once

#include <QObject>
#include <atomic>

#include "client/gui/ExplicitSingleton.h"
#include "configclient/SettingsKeys.h"

namespace dolvane {

// The client's recording settings, read from SettingsKeys::Recording when first used and
// written back when destroyed (main destroys it at exit). Whoever changes a field emits
// updated() afterwards. Written on the GUI thread; the frame recorder also reads the fields on
// the protocol client's receive thread, hence atomics.
class DolvaneConfig : public QObject, public quorva::gui::ExplicitSingleton<DolvaneConfig> {
    Q_OBJECT

public:
    static constexpr bool DefaultAutoRecording =
        SettingsKeys::Recording::autoRecording.defaultValue();
    static constexpr int DefaultMaxFrameRecords =
        SettingsKeys::Recording::maxFrameRecords.defaultValue();
    static constexpr int MinFrameRecords = 1;
    static constexpr int MaxFrameRecords = 1000;

    ~DolvaneConfig() override;

    std::atomic<bool> autoRecording{DefaultAutoRecording};
    std::atomic<int> maxFrameRecords{DefaultMaxFrameRecords};

    // Writes both fields to the settings store now.
    void write() const;

signals:
    void updated();

private:
    friend class quorva::gui::ExplicitSingleton<DolvaneConfig>;
    DolvaneConfig();
};

} // namespace dolvane
