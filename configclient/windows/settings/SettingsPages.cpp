#include "configclient/windows/settings/SettingsPages.h"

#include "configclient/project/Project.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"

namespace dolvane::windows::settings {

std::vector<SettingsPage> settingsPages()
{
    std::vector<SettingsPage> pages;
    pages.push_back({QStringLiteral("Analyzer Configuration"), [](project::Project& project) {
                         return new analyzer::AnalyzerConfigView(project.client(),
                                                                 project.undoStack());
                     }});
    return pages;
}

} // namespace dolvane::windows::settings
