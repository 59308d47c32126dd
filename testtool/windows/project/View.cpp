/*
 * Fills a plain widget with one project tree, which it owns as a child; with zero margins the tree
 * covers it completely.
 */
#include "testtool/windows/project/View.h"

#include <QVBoxLayout>

#include "testtool/windows/project/ProjectTreeWidget.h"

namespace tirsel::windows::project {

View::View(tirsel::project::Project& project, QWidget* parent)
    : QWidget(parent), m_tree(new ProjectTreeWidget(project, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

} // namespace tirsel::windows::project
