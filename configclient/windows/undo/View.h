#pragma once

#include <QWidget>

class QUndoView;

namespace dolvane::windows::undo {

// The project's undo history: Qt's undo view on the project's undo stack.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QUndoView* undoView() const { return m_undoView; }

private:
    QUndoView* m_undoView;
};

} // namespace dolvane::windows::undo
