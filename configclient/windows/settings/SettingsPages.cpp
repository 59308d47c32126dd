/*
 * Builds the ordered list of settings pages, pairing each title with a factory that makes the
 * page's widget from the client and change recorder of a project. No widget is created here: View
 * runs the factories while it fills its tool box, and the widgets come without a parent because
 * the tool box adopts them.
 */
#include "configclient/windows/settings/SettingsPages.h"

#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"
#include "configclient/windows/settings/breakup/BreakupConfigView.h"
#include "configclient/windows/settings/camera/CameraConfigView.h"
#include "configclient/windows/settings/database/DatabaseConfigView.h"

namespace dolvane::windows::settings {

std::vector<SettingsPage> settingsPages()
{
    std::vector<SettingsPage> pages;
    // The factories capture nothing and get the project as an argument, so the list can be built
    // before a project exists and used for more than one.
    pages.push_back(
        {QStringLiteral("Camera Configuration"), [](project::Project& project) {
             // Without a task tree (a window built on its own) the colour editor
             // arms no selection.
             auto* root = tasks::RootTask::exists() ? &tasks::RootTask::singleton() : nullptr;
             // The root may be null here; the page only hands it on to the colour threshold
             // editor.
             return new camera::CameraConfigView(project.client(), project.changes(), root);
         }});
    pages.push_back({QStringLiteral("Analyzer Configuration"), [](project::Project& project) {
                         return new analyzer::AnalyzerConfigView(project.client(),
                                                                 project.changes());
                     }});
    pages.push_back({QStringLiteral("Database Configuration"), [](project::Project& project) {
                         return new database::DatabaseConfigView(project.client(),
                                                                 project.changes());
                     }});
    pages.push_back({QStringLiteral("Breakup Configuration"), [](project::Project& project) {
                         return new breakup::BreakupConfigView(project.client(), project.changes());
                     }});
    return pages;
}

} // namespace dolvane::windows::settings
