#pragma once

#include <QToolBox>
#include <vector>

#include "configclient/windows/settings/SettingsPages.h"

namespace dolvane::windows::settings {

// The tool box of the settings window: one item per page, in the order given.
class View : public QToolBox {
    Q_OBJECT

public:
    View(dolvane::project::Project& project, const std::vector<SettingsPage>& pages,
         QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

} // namespace dolvane::windows::settings
