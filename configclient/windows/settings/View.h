#pragma once

#include <QToolBox>
#include <vector>

#include "configclient/windows/settings/SettingsPages.h"

namespace dolvane::windows::settings {

// The tool box of the settings window: one item per page, in the order given.
//
// A tool box shows each page in a scroll area, which would let the dock become narrower than a
// page and cut it off behind a horizontal scroll bar. The box therefore keeps its minimum width
// at that of its widest page (plus a vertical scroll bar, for pages taller than the dock), and
// recomputes it whenever a page's layout changes (the camera page swaps its threshold editor).
class View : public QToolBox {
    Q_OBJECT

public:
    View(dolvane::project::Project& project, const std::vector<SettingsPage>& pages,
         QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The width every page needs, with room for a vertical scroll bar.
    int pagesWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitPages();
};

} // namespace dolvane::windows::settings
