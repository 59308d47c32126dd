#include "configclient/windows/settings/View.h"

namespace dolvane::windows::settings {

View::View(dolvane::project::Project& project, const std::vector<SettingsPage>& pages,
           QWidget* parent, Qt::WindowFlags flags)
    : QToolBox(parent, flags)
{
    for (const SettingsPage& page : pages) {
        addItem(page.create(project), page.title);
    }
}

} // namespace dolvane::windows::settings
