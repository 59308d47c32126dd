/*
 * Traces the contours of a binarized image, thins each outer one to a polygon and measures those
 * within the length limits, along with their holes. The constructor takes the limits from a
 * default AnalyzerConfig. Each analyse call replaces the previous results.
 */
#include "bench/opencv/OpenCvAnalysis.h"

#include <cmath>

#include <benchmark/benchmark.h>

#include "vision/analysis/AnalyzerConfig.h"

namespace quorva::bench {

namespace {

// Pixels per Q15 length unit (one unit is half the image width of 640 pixels).
constexpr double PixelsPerQ15 = 320.0 / 32768.0;

} // namespace

OpenCvAnalysis::OpenCvAnalysis()
{
    const analysis::AnalyzerConfig config;
    m_minLength = config.MinPolygonSize * PixelsPerQ15;
    m_maxLength = config.MaxPolygonSize * PixelsPerQ15;
}

void OpenCvAnalysis::analyse(const cv::Mat& binarized)
{
    m_contours.clear();
    m_hierarchy.clear();
    cv::findContours(binarized, m_contours, m_hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    m_objects.clear();
    for (std::size_t i = 0; i < m_contours.size(); ++i) {
        // Entry 3 is the parent: a contour that has one is a hole, reached through its outer
        // contour below.
        if (m_hierarchy[i][3] >= 0 || m_objects.size() >= MaxObjects) {
            continue;
        }
        if (m_polygons.size() <= m_objects.size()) {
            m_polygons.emplace_back();
        }
        // The slot is the index the object would get, so a rejected polygon is overwritten: with 2
        // objects kept, slot 2 is reused until a polygon passes.
        std::vector<cv::Point>& polygon = m_polygons[m_objects.size()];
        cv::approxPolyDP(m_contours[i], polygon, ApproxEpsilonPixels, true);
        const double length = cv::arcLength(polygon, true);
        if (length < m_minLength || length > m_maxLength) {
            continue;
        }
        OpenCvObject object;
        object.moments = cv::moments(polygon);
        object.length = length;
        object.angle =
            0.5 * std::atan2(2 * object.moments.mu11, object.moments.mu20 - object.moments.mu02);
        // Entry 2 is the first hole, entry 0 the next; -1 ends the chain.
        for (int hole = m_hierarchy[i][2]; hole >= 0;
             hole = m_hierarchy[static_cast<std::size_t>(hole)][0]) {
            cv::approxPolyDP(m_contours[static_cast<std::size_t>(hole)], m_hole,
                             ApproxEpsilonPixels, true);
            const double holeLength = cv::arcLength(m_hole, true);
            if (holeLength < m_minLength || holeLength > m_maxLength) {
                continue;
            }
            const cv::Moments moments = cv::moments(m_hole);
            // The moments are not stored, so this keeps their computation from being optimized
            // away.
            benchmark::DoNotOptimize(moments);
            ++object.holes;
        }
        m_objects.push_back(object);
    }
}

} // namespace quorva::bench
