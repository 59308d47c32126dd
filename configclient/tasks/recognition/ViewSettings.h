#pragma once

#include <cstdint>

namespace dolvane::tasks::recognition {

// What the recognition view draws. Kept in the client settings group "tasks/recognition", one
// key per member under the member's name.
struct ViewSettings {
    static constexpr std::int16_t SmallestFourierSize = 3;
    // A Fourier descriptor holds at most this many coefficients.
    static constexpr std::int16_t LargestFourierSize = 15;
    static constexpr double SmallestGridSize = 0.001;
    static constexpr double LargestGridSize = 100.0;

    bool showPolygons = true;
    bool showPolygonPoints = false;
    bool showBoundingBoxes = false;
    bool showObjArea = true; // the clipping frame
    bool showFourierDescriptors = false;
    bool showMatchings = true;
    bool showStatistics = true;
    bool showGrid = false;
    bool showAxes = true;
    bool showCuts = false;
    bool showInnerContours = true;
    bool showROI = true;
    double gridSize = 10.0; // millimetres
    std::int16_t fourierDescriptorsSize = LargestFourierSize;
    // Matching labels for every unclipped object, or only for the one under the cursor.
    bool matchingsAlways = true;

    // Reads every key (a missing one gives its default). A Fourier size above 15 is used as 15
    // and one below 3 as the default; the grid size is kept within its range.
    void load();
    void save() const;

    static std::int16_t limitFourierSize(long long stored);
    static double limitGridSize(double stored);
};

} // namespace dolvane::tasks::recognition
