#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::project {
class Project;
}

namespace dolvane::windows::settings {

// One page of the settings window's tool box: its item text (fixed, not translated) and how to
// build it (no parent; the tool box takes it over).
struct SettingsPage {
    QString title;
    std::function<QWidget*(dolvane::project::Project&)> create;
};

// The settings window's pages in tool box order. A new page is one line in SettingsPages.cpp, at
// its place in the order "Camera Configuration", "Analyzer Configuration", "Database
// Configuration", "Breakup Configuration"; the stored open page is an index into this list.
std::vector<SettingsPage> settingsPages();

} // namespace dolvane::windows::settings
