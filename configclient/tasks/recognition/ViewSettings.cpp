/*
 * Moves the recognition view's drawing options between a ViewSettings object and the stored client
 * settings. load and save walk the same list of flags, one reading and one writing, and then
 * handle the three values outside that list. Only load passes the numbers through the limits; save
 * writes the members as they stand.
 */
#include "configclient/tasks/recognition/ViewSettings.h"

#include <algorithm>
#include <cmath>

namespace dolvane::tasks::recognition {

namespace {
using Keys = SettingsKeys::Recognition;

// The flags with their keys, in the order they are read and written; the grid size, the Fourier
// size and matchingsAlways follow them.
template <typename Settings, typename Visit> void forEachFlag(Settings& s, Visit visit)
{
    visit(Keys::showPolygons, s.showPolygons);
    visit(Keys::showPolygonPoints, s.showPolygonPoints);
    visit(Keys::showBoundingBoxes, s.showBoundingBoxes);
    visit(Keys::showObjArea, s.showObjArea);
    visit(Keys::showFourierDescriptors, s.showFourierDescriptors);
    visit(Keys::showMatchings, s.showMatchings);
    visit(Keys::showStatistics, s.showStatistics);
    visit(Keys::showGrid, s.showGrid);
    visit(Keys::showAxes, s.showAxes);
    visit(Keys::showCuts, s.showCuts);
    visit(Keys::showInnerContours, s.showInnerContours);
    visit(Keys::showROI, s.showROI);
}
} // namespace

// Too small a size goes to the largest one, not to the nearest: 20 gives 15, 2 gives 15 as well,
// and 8 stays 8. The cast comes after both checks, so it cannot alter the value.
std::int16_t ViewSettings::limitFourierSize(long long stored)
{
    if (stored > LargestFourierSize) {
        return LargestFourierSize;
    }
    if (stored < SmallestFourierSize) {
        return LargestFourierSize;
    }
    return static_cast<std::int16_t>(stored);
}

double ViewSettings::limitGridSize(double stored)
{
    // NaN compares false with both bounds, so std::clamp would not catch it. Other values go to
    // the nearest bound: 0 gives 0.001 and 250 gives 100.
    if (std::isnan(stored)) {
        return Keys::gridSize.defaultValue();
    }
    return std::clamp(stored, SmallestGridSize, LargestGridSize);
}

void ViewSettings::load()
{
    forEachFlag(*this,
                [](const quorva::gui::Setting<bool>& key, bool& flag) { flag = key.value(); });
    gridSize = limitGridSize(Keys::gridSize.value());
    fourierDescriptorsSize = limitFourierSize(Keys::fourierDescriptorsSize.value());
    matchingsAlways = Keys::matchingsAlways.value();
}

void ViewSettings::save() const
{
    forEachFlag(
        *this, [](const quorva::gui::Setting<bool>& key, const bool& flag) { key.setValue(flag); });
    Keys::gridSize.setValue(gridSize);
    Keys::fourierDescriptorsSize.setValue(fourierDescriptorsSize);
    Keys::matchingsAlways.setValue(matchingsAlways);
}

} // namespace dolvane::tasks::recognition
