#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace quorva::bench {

// What the baseline reports per object, the counterpart of our outline measures.
struct OpenCvObject {
    cv::Moments moments;
    double angle = 0.0;  // principal axis, radians
    double length = 0.0; // pixels
    int holes = 0;
};

// The OpenCV counterpart of our analyzer on a binarized image, one thread: findContours
// (RETR_CCOMP, CHAIN_APPROX_SIMPLE), approxPolyDP with our thinning tolerance, our default
// length limits, at most 25 objects, moments and an orientation per object, and every hole of
// an object approximated, filtered and measured too.
class OpenCvAnalysis {
public:
    // Largest distance of a dropped vertex: half the default maximum error, sqrt(8192 / 2^28)
    // half image widths, in pixels of a 640-wide image.
    static constexpr double ApproxEpsilonPixels = 1.7678;
    static constexpr std::size_t MaxObjects = 25;

    OpenCvAnalysis();

    // Analyses the image (CV_8UC1, non-zero is object); the image is not changed.
    void analyse(const cv::Mat& binarized);

    const std::vector<OpenCvObject>& objects() const { return m_objects; }
    // Approximated outline of object i.
    const std::vector<cv::Point>& outline(std::size_t i) const { return m_polygons[i]; }

private:
    double m_minLength = 0.0;
    double m_maxLength = 0.0;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<std::vector<cv::Point>> m_polygons; // approximated outlines of m_objects
    std::vector<cv::Point> m_hole;
    std::vector<OpenCvObject> m_objects;
};

} // namespace quorva::bench
