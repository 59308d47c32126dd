#include "configclient/tasks/recognition/ViewSettings.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <cmath>

namespace dolvane::tasks::recognition {

namespace {
const QString Group = QStringLiteral("tasks/recognition");

// The keys in the order they are read and written.
template <typename Settings, typename Visit> void forEachFlag(Settings& s, Visit visit)
{
    visit(QStringLiteral("showPolygons"), s.showPolygons, true);
    visit(QStringLiteral("showPolygonPoints"), s.showPolygonPoints, false);
    visit(QStringLiteral("showBoundingBoxes"), s.showBoundingBoxes, false);
    visit(QStringLiteral("showObjArea"), s.showObjArea, true);
    visit(QStringLiteral("showFourierDescriptors"), s.showFourierDescriptors, false);
    visit(QStringLiteral("showMatchings"), s.showMatchings, true);
    visit(QStringLiteral("showStatistics"), s.showStatistics, true);
    visit(QStringLiteral("showGrid"), s.showGrid, false);
    visit(QStringLiteral("showAxes"), s.showAxes, true);
    visit(QStringLiteral("showCuts"), s.showCuts, false);
    visit(QStringLiteral("showInnerContours"), s.showInnerContours, true);
    visit(QStringLiteral("showROI"), s.showROI, true);
}
} // namespace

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
    if (std::isnan(stored)) {
        return 10.0;
    }
    return std::clamp(stored, SmallestGridSize, LargestGridSize);
}

void ViewSettings::load()
{
    QSettings settings;
    settings.beginGroup(Group);
    forEachFlag(*this, [&settings](const QString& key, bool& flag, bool fallback) {
        flag = settings.value(key, fallback).toBool();
    });
    gridSize = limitGridSize(settings.value(QStringLiteral("gridSize"), 10.0).toDouble());
    fourierDescriptorsSize = limitFourierSize(
        settings.value(QStringLiteral("fourierDescriptorsSize"), 15).toLongLong());
    matchingsAlways = settings.value(QStringLiteral("matchingsAlways"), true).toBool();
    settings.endGroup();
}

void ViewSettings::save() const
{
    QSettings settings;
    settings.beginGroup(Group);
    forEachFlag(*this, [&settings](const QString& key, const bool& flag, bool) {
        settings.setValue(key, flag);
    });
    settings.setValue(QStringLiteral("gridSize"), gridSize);
    settings.setValue(QStringLiteral("fourierDescriptorsSize"),
                      static_cast<int>(fourierDescriptorsSize));
    settings.setValue(QStringLiteral("matchingsAlways"), matchingsAlways);
    settings.endGroup();
}

} // namespace dolvane::tasks::recognition
