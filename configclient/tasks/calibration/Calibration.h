#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/tasks/calibration/TransformMatrices.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/database/Transform.h"
#include "vision/util/Listener.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::calibration {

// The client's floating-point copy of the image-to-robot transform and the calibration around
// it: conversion from and to the fixed-point record, the search for the calibration pattern in
// a frame, and the calibration itself, which asks the user in the "Transformation Setup" dialog
// and applies the result as an undo step ("Change transformation").
//
// The calibration pattern is one frame object whose holes are the marks: an origin mark O (one
// of the three longest inner contours), an X-axis mark X, a mark half way from O to X, and two
// marks at a quarter and at three quarters of |OX| from O a quarter turn counter-clockwise
// (on the image) from OX; the last is the Y-axis mark. Each may be off by less than |OX| / 10.
//
// Threads: the transform is stored and read on the GUI thread; a database notice from another
// thread (the connecting thread) reloads it through a queued call. findPattern runs on any
// thread (the view calls it on the receive thread) and keeps the three found points under one
// lock, read together with patternPoints().
class Calibration : public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    // Largest record matrix value, in real units, that the camera represents: 32767 / 64.
    static constexpr double CameraRangeLimit = 32767.0 / 64.0;

    // The three marks of the last pattern found, in image units.
    struct PatternPoints {
        QPointF origin;
        QPointF xAxisPoint;
        QPointF yAxisPoint;
    };

    // Takes the client's current transform and listens to the client; changes are steps of
    // `changes`. Both outlive the object.
    Calibration(quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    ~Calibration() override;
    Calibration(const Calibration&) = delete;
    Calibration& operator=(const Calibration&) = delete;

    quorva::com::client::Client& client() const { return m_client; }
    project::ConfigurationChanges& changes() const { return m_changes; }

    // The current transform: as last stored by the transform command or reloaded from the
    // client.
    TransformMatrices transform() const;
    void setTransform(const TransformMatrices& value);

    // Kind 3 (a whole database arrived or was set) reloads the transform on the GUI thread.
    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    // Converts the transform of the client's database configuration into `transform`; a call
    // while one runs (from the modal loop of its overflow box) returns at once.
    void reloadTransform();

    // Record (Q15) to matrices. Shows the "Overflow" box (on the GUI thread, queued there
    // when called from another one) when a matrix value exceeds CameraRangeLimit; the value is
    // converted whether or not.
    static TransformMatrices fromCameraTransform(const quorva::database::Transform& transform);
    // Matrices to record: every value trunc(v * 32768 + 0.5), saturated to int32 (NaN gives 0).
    static quorva::database::Transform toCameraTransform(const TransformMatrices& value);
    // The six values in stored order m11, m21, m12, m22, dx, dy, converted as above.
    static void toFixedMatrix(const QTransform& matrix, std::int32_t (&values)[6]);
    static quorva::database::Transform::Matrix toFixedMatrix(const QTransform& matrix);
    // The range test of fromCameraTransform: true when one of the twelve matrix values (base,
    // then combined) is greater than CameraRangeLimit. Only the upper bound counts.
    static bool exceedsCameraRange(const TransformMatrices& value);
    static bool exceedsCameraRange(const quorva::database::Transform& transform);

    // Searches the objects of the frame in index order for the pattern; the first that holds it
    // gives the stored points. False leaves the stored points as they were.
    bool findPattern(const quorva::analysis::Frame& frame);
    // As findPattern, and hands out the points found by this very search.
    bool findPattern(const quorva::analysis::Frame& frame, PatternPoints& found);
    PatternPoints patternPoints() const;

    // The pattern test of one object: at least 10 inner contours, the 16 longest of them as
    // candidates. Outputs are written only on success.
    static bool findCalibrationPoints(const quorva::analysis::FrameObject& object, QPointF& origin,
                                      QPointF& xAxisPoint, QPointF& yAxisPoint);
    // First candidate strictly closer to p than sqrt(maxSquaredDistance); p becomes it.
    static bool findCandidateNear(const QList<QPointF>& candidates, QPointF& p,
                                  double maxSquaredDistance);

    // The image-to-pattern matrix of found points: O to (0, 0), X to (1, 0), the Y-axis mark to
    // (0, 1); an inverted axis maps its mark to -1.
    static QTransform imageToPattern(const PatternPoints& points, bool invertXAxis,
                                     bool invertYAxis);

    // The calibration on a copy of the client's frame (GUI thread): finds the pattern (else the
    // "Error" box), runs the "Transformation Setup" dialog and applies its result with scales 1,
    // no offsets, rotation or flags. "Calibration successful" only when the step went through.
    void calibrate(const quorva::analysis::Frame& frame, bool invertXAxis, bool invertYAxis);

private:
    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    mutable std::mutex m_transformMutex;
    TransformMatrices m_transform;
    bool m_updating = false;
    mutable std::mutex m_pointsMutex;
    PatternPoints m_points;
    // Receiver of the queued reloads; deleting it drops those still pending.
    std::unique_ptr<QObject> m_guiContext;
};

} // namespace dolvane::tasks::calibration
