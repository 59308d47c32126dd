/*
 * Creates the three status widgets as children, which Qt deletes with the bar; each then follows
 * its own source without further calls from here.
 */
#include "testtool/statusbar/StatusBar.h"

#include "testtool/statusbar/ConnectionStatus.h"
#include "testtool/statusbar/ProgressBar.h"
#include "testtool/statusbar/ProjectStatus.h"

namespace tirsel::statusbar {

StatusBar::StatusBar(project::Project& project, QWidget* parent)
    : QStatusBar(parent), m_connection(new ConnectionStatus(project, this)),
      m_project(new ProjectStatus(project, this)), m_progress(new ProgressBar(this))
{
    setSizeGripEnabled(true);
    // Widgets added this way can be covered by temporary status messages.
    addWidget(m_connection);
    addWidget(m_project);
    addWidget(m_progress);
}

} // namespace tirsel::statusbar
