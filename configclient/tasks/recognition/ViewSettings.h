#pragma once

#include <cstdint>

#include "configclient/SettingsKeys.h"

namespace dolvane::tasks::recognition {

// What the recognition view draws. Kept in the client settings (SettingsKeys::Recognition), one
// key per member under the member's name; a new object holds the keys' defaults.
struct ViewSettings {
    using Keys = SettingsKeys::Recognition;

    static constexpr std::int16_t SmallestFourierSize = 3;
    // A Fourier descriptor holds at most this many coefficients.
    static constexpr std::int16_t LargestFourierSize = 15;
    static constexpr double SmallestGridSize = 0.001;
    static constexpr double LargestGridSize = 100.0;

    bool showPolygons = Keys::showPolygons.defaultValue();
    bool showPolygonPoints = Keys::showPolygonPoints.defaultValue();
    bool showBoundingBoxes = Keys::showBoundingBoxes.defaultValue();
    bool showObjArea = Keys::showObjArea.defaultValue(); // the clipping frame
    bool showFourierDescriptors = Keys::showFourierDescriptors.defaultValue();
    bool showMatchings = Keys::showMatchings.defaultValue();
    bool showStatistics = Keys::showStatistics.defaultValue();
    bool showGrid = Keys::showGrid.defaultValue();
    bool showAxes = Keys::showAxes.defaultValue();
    bool showCuts = Keys::showCuts.defaultValue();
    bool showInnerContours = Keys::showInnerContours.defaultValue();
    bool showROI = Keys::showROI.defaultValue();
    double gridSize = Keys::gridSize.defaultValue(); // millimetres
    std::int16_t fourierDescriptorsSize = Keys::fourierDescriptorsSize.defaultValue();
    // Matching labels for every unclipped object, or only for the one under the cursor.
    bool matchingsAlways = Keys::matchingsAlways.defaultValue();

    // Reads every key (a missing one gives its default). A Fourier size above 15 is used as 15
    // and one below 3 as the default; the grid size is kept within its range.
    void load();
    void save() const;

    static std::int16_t limitFourierSize(long long stored);
    static double limitGridSize(double stored);
};

} // namespace dolvane::tasks::recognition
