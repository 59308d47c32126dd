/*
 * Turns each requested configuration change into one undo command that carries the value before
 * and the value after, and applies it by pushing it on the undo stack. The setters read the old
 * value first, build the command and hand it to push, whose redo then writes the new value.
 * Comparator changes also look at the concrete type of the current comparator, which picks the
 * command's template argument or stops the change. The two calibration setters return what their
 * command recorded about that first redo.
 */
#include "configclient/project/ConfigurationChanges.h"

#include <QUndoStack>
#include <memory>

#include "configclient/project/commands/ChangeComparatorCmd.h"
#include "configclient/project/commands/ChangeLCParamsCmd.h"
#include "configclient/project/commands/ChangeTransformCmd.h"
#include "configclient/project/commands/ModifyAnalyzerConfigCmd.h"
#include "configclient/project/commands/ModifyBreakupConfigCmd.h"
#include "configclient/project/commands/ModifyCameraConfigCmd.h"
#include "configclient/project/commands/ModifyComparatorCmd.h"
#include "configclient/project/commands/ModifyDatabaseCmd.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::project {

using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;

namespace {

// Hands the step to the stack, which runs its redo and keeps it as the newest step, so the
// reference stays valid until the next push.
template <typename Command> Command& push(QUndoStack& stack, std::unique_ptr<Command> command)
{
    // The reference is taken before release() empties the pointer. From the push on the stack owns
    // the command and deletes it, and a push also discards steps that were undone and not redone.
    Command& pushed = *command;
    stack.push(command.release());
    return pushed;
}

// A copy of the client's comparator with its parameters: a connect or a configuration change
// replaces the comparator object, so it is never read through a reference.
std::unique_ptr<quorva::database::Comparator> comparatorNow(quorva::com::client::Client& client)
{
    // The lock is held until the copy is complete; the caller then works on its own object with
    // the lock already released.
    quorva::concurrent::Lock lock(client.dataLock);
    return client.database.comparatorCopy();
}

} // namespace

ConfigurationChanges::ConfigurationChanges(quorva::com::client::Client& client,
                                           QUndoStack& undoStack)
    : m_client(client), m_undoStack(undoStack)
{
}

void ConfigurationChanges::setCameraConfig(const quorva::camera::CameraConfig& config,
                                           const QString& text)
{
    using windows::settings::camera::ModifyCameraConfigCmd;
    // The old configuration is read while the command is built, before push runs the redo that
    // overwrites it. It is not compared with the new one, so an equal configuration still adds a
    // step.
    push(m_undoStack,
         std::make_unique<ModifyCameraConfigCmd>(m_client, m_client.cameraConfig(), config, text));
}

void ConfigurationChanges::setAnalyzerConfig(const quorva::analysis::AnalyzerConfig& config,
                                             const QString& text)
{
    using windows::settings::analyzer::ModifyAnalyzerConfigCmd;
    push(m_undoStack, std::make_unique<ModifyAnalyzerConfigCmd>(m_client, m_client.analyzerConfig(),
                                                                config, text));
}

void ConfigurationChanges::setBreakupConfig(const quorva::breakup::BreakupConfig& config,
                                            const QString& text)
{
    using windows::settings::breakup::ModifyBreakupConfigCmd;
    push(m_undoStack, std::make_unique<ModifyBreakupConfigCmd>(m_client, m_client.breakupConfig(),
                                                               config, text));
}

void ConfigurationChanges::setDatabase(const quorva::database::Database& database,
                                       const QString& detail)
{
    using tasks::database::ModifyDatabaseCmd;
    std::unique_ptr<quorva::database::Database> before;
    {
        // The lock covers the copy only, so the redo that push runs does not start with the data
        // lock held by this function.
        quorva::concurrent::Lock lock(m_client.dataLock);
        before = std::make_unique<quorva::database::Database>(m_client.database);
    }
    push(m_undoStack, std::make_unique<ModifyDatabaseCmd>(m_client, *before, database, detail));
}

void ConfigurationChanges::setDatabaseConfig(const quorva::database::DatabaseConfig& config,
                                             const QString& text)
{
    using windows::settings::database::ChangeComparatorCmd;
    const auto before = m_client.databaseConfig();
    const auto current = comparatorNow(m_client);
    // The comparator in place decides the template argument, not the one config asks for: going
    // from an AdvancedComparator to a stereo one builds ChangeComparatorCmd<AdvancedComparator>,
    // whose undo can restore the advanced parameters. When neither cast matches, or the copy is
    // null, no step is pushed.
    if (const auto* advanced = dynamic_cast<const AdvancedComparator*>(current.get())) {
        push(m_undoStack, std::make_unique<ChangeComparatorCmd<AdvancedComparator>>(
                              m_client, *advanced, before, config, text));
    } else if (const auto* stereo = dynamic_cast<const StereoComparator*>(current.get())) {
        push(m_undoStack, std::make_unique<ChangeComparatorCmd<StereoComparator>>(
                              m_client, *stereo, before, config, text));
    }
}

template <typename C>
void ConfigurationChanges::setComparator(const C& parameters, const QString& text)
{
    using windows::settings::database::ModifyComparatorCmd;
    const auto current = comparatorNow(m_client);
    // StereoComparator parameters given while an AdvancedComparator is current fail this cast, so
    // the undo history stays as it was, including steps that could still be redone.
    if (const auto* before = dynamic_cast<const C*>(current.get())) {
        push(m_undoStack,
             std::make_unique<ModifyComparatorCmd<C>>(m_client, *before, parameters, text));
    }
}

void ConfigurationChanges::setDatabaseComparator(const AdvancedComparator& parameters,
                                                 const QString& text)
{
    setComparator(parameters, text);
}

void ConfigurationChanges::setDatabaseComparator(const StereoComparator& parameters,
                                                 const QString& text)
{
    setComparator(parameters, text);
}

bool ConfigurationChanges::setTransform(tasks::calibration::Calibration& calibration,
                                        const tasks::calibration::TransformMatrices& value)
{
    using tasks::calibration::ChangeTransformCmd;
    // This command takes the new value first and the old one second, the reverse of
    // ChangeLCParamsCmd. Both have the same type, so swapped arguments would compile and make redo
    // apply the old transform.
    return push(m_undoStack,
                std::make_unique<ChangeTransformCmd>(value, calibration.transform(), calibration))
        .applied();
}

bool ConfigurationChanges::setLensCoefficients(tasks::calibration::LensCorrection& lensCorrection,
                                               const LensCoefficients& value)
{
    using tasks::calibration::ChangeLCParamsCmd;
    // A false result means the redo caught a failure; the step is on the stack all the same.
    return push(m_undoStack, std::make_unique<ChangeLCParamsCmd>(
                                 lensCorrection, lensCorrection.coefficients(), value))
        .applied();
}

} // namespace dolvane::project
