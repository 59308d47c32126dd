#pragma once

#include <QPointF>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "vision/analysis/Frame.h"
#include "vision/util/Listener.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::calibration {

// Estimation of the camera's radial lens distortion from one image of the lens pattern, and
// its reset; both reach the analyzer as the undo step "Change lens correction parameters".
//
// The lens pattern is 4n + 1 marks (n from 2 to 6), every object of the frame: a centre mark at
// the image centre (the middle object of the frame) and one straight arm of n equally spaced
// round marks inside each image quadrant. Quadrant q of a point: 0 x >= 0, y < 0; 1 x < 0,
// y < 0; 2 x < 0, y >= 0; 3 x >= 0, y >= 0.
//
// The analyzer maps a point p to p * (1 + k |p|^2) with the coefficient k (Q30) of its
// quadrant; the estimate takes the nearest mark of an arm as undistorted and solves that model
// for the farthest one.
//
// Threads: findPattern runs on the receive thread (the view) and on the GUI thread; the search
// state is guarded by one mutex and read as a whole with pattern(). The coefficients follow the
// client's analyzer configuration (kind 5) on the notifying thread.
class LensCorrection : public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    using Coefficients = std::array<std::int32_t, 4>;

    // What the last successful search found, in image units (1.0 is half the image width).
    struct Pattern {
        std::array<QPointF, 4> innerPoints; // nearest mark of each arm, from the centre mark
        std::array<QPointF, 4> outerPoints; // farthest mark of each arm, from the centre mark
        QPointF centre;
        std::int32_t marksPerArm = 0;
        double markRadius = 0.0; // mean radius of the four nearest marks
    };

    // Copies the client's coefficients and listens to the client; changes are steps of
    // `changes`. Both outlive the object.
    LensCorrection(quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    ~LensCorrection() override;
    LensCorrection(const LensCorrection&) = delete;
    LensCorrection& operator=(const LensCorrection&) = delete;

    quorva::com::client::Client& client() const { return m_client; }
    project::ConfigurationChanges& changes() const { return m_changes; }

    // The client's current coefficients, the "old" side of the next change.
    Coefficients coefficients() const;
    void setCoefficients(const Coefficients& value);

    // Kind 5 refreshes the coefficients.
    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    void refresh();

    // Searches the frame for the lens pattern; on success stores the search state.
    bool findPattern(const quorva::analysis::Frame& frame);
    // As findPattern, and hands out what this very search found.
    bool findPattern(const quorva::analysis::Frame& frame, Pattern& found);
    // The state of the last successful search.
    Pattern pattern() const;

    // The four coefficients (as doubles) for a found pattern; NaN or infinite where an arm's
    // farthest mark lies on an image axis.
    static std::array<double, 4> estimate(const Pattern& pattern);
    // The coefficients in Q30 when every estimate is finite, fits the int32 and keeps the
    // analyzer's correction factor in range for the image size; false otherwise.
    static bool toCoefficients(const std::array<double, 4>& k, std::int32_t imageWidth,
                               std::int32_t imageHeight, Coefficients& coefficients);

    // On a copy of the client's frame (GUI thread): finds the pattern (else the "Error" box),
    // estimates, refuses an out-of-range estimate with the "Error" box (nothing pushed), else
    // pushes the change; "Estimation successful" only when the step went through.
    void estimateDistortion(const quorva::analysis::Frame& frame);
    // Pushes four zero coefficients, then "Reset successful" when the step went through.
    void resetParameters();

    // Fixed-point length of a Q14 offset, rounded to 28 fraction bits, as a double.
    static double fixedDistance(std::int32_t x, std::int32_t y);
    // Quadrant of a Q14 point by its signs (see above).
    static int quadrant(std::int32_t x, std::int32_t y);

private:
    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    mutable std::mutex m_coefficientsMutex;
    Coefficients m_coefficients{};
    mutable std::mutex m_searchMutex;
    std::array<std::map<double, std::int32_t>, 4> m_armMaps;
    Pattern m_pattern;
};

} // namespace dolvane::tasks::calibration
