#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "client/Client.h"
#include "vision/analysis/AnalyzerConfig.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/camera/CameraConfig.h"
#include "vision/database/Database.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"

class QUndoStack;

namespace dolvane::tasks::calibration {
class Calibration;
class LensCorrection;
struct TransformMatrices;
} // namespace dolvane::tasks::calibration

namespace dolvane::project {

// Every undoable change of the configuration: the one way pages, views and tasks change a
// record. Each operation takes the new value, captures the old one (the client's copy, taken
// under its data lock; for the calibration, the calibration object's own copy) and pushes the
// step on the undo stack. Pushing runs the step's redo at once, so the call applies the change:
// the client stores the record, sends it while connected and notifies. Steps never merge.
//
// An empty text gives the step its command's own name ("Modify camera configuration", ...). The
// commands are built here only; they live together in project/commands/, each under the
// namespace of the page or task whose edits it carries. The project owns one object for its
// client and undo stack; tests build one on theirs. GUI thread only; the client and the stack
// outlive the object.
class ConfigurationChanges {
public:
    using LensCoefficients = std::array<std::int32_t, 4>;

    ConfigurationChanges(quorva::com::client::Client& client, QUndoStack& undoStack);

    quorva::com::client::Client& client() const { return m_client; }
    QUndoStack& undoStack() const { return m_undoStack; }

    void setCameraConfig(const quorva::camera::CameraConfig& config, const QString& text);
    void setAnalyzerConfig(const quorva::analysis::AnalyzerConfig& config, const QString& text);
    void setBreakupConfig(const quorva::breakup::BreakupConfig& config, const QString& text);
    // The whole template database; the step is "Modify database" or "Modify database: " and the
    // detail.
    void setDatabase(const quorva::database::Database& database, const QString& detail);
    // Another comparator (the new configuration's): the step keeps the parameters of the one it
    // replaces, so undo brings them back with it. Nothing while the database holds a comparator
    // of no known kind.
    void setDatabaseConfig(const quorva::database::DatabaseConfig& config, const QString& text);
    // New parameters of the current comparator; nothing when it is of the other kind.
    void setDatabaseComparator(const quorva::database::comparators::AdvancedComparator& parameters,
                               const QString& text);
    void setDatabaseComparator(const quorva::database::comparators::StereoComparator& parameters,
                               const QString& text);
    // The calibration's transform and the lens coefficients, with the calibration's and the
    // lens correction's own copies as the old values. True when the first redo applied the value
    // without failure.
    bool setTransform(tasks::calibration::Calibration& calibration,
                      const tasks::calibration::TransformMatrices& value);
    bool setLensCoefficients(tasks::calibration::LensCorrection& lensCorrection,
                             const LensCoefficients& value);

private:
    template <typename C> void setComparator(const C& parameters, const QString& text);

    quorva::com::client::Client& m_client;
    QUndoStack& m_undoStack;
};

} // namespace dolvane::project
