/*
 * Shows the undo stack of the project singleton in a Qt undo view laid out to fill the widget.
 */
#include "configclient/windows/undo/View.h"

#include <QUndoView>
#include <QVBoxLayout>

#include "configclient/project/Project.h"

namespace dolvane::windows::undo {

View::View(QWidget* parent)
    : QWidget(parent),
      m_undoView(new QUndoView(&dolvane::project::Project::singleton().undoStack(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_undoView);
}

// A preferred size for layouts, not a limit.
QSize View::sizeHint() const
{
    return QSize(150, 150);
}

} // namespace dolvane::windows::undo
