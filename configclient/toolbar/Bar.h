#pragma once

#include <QToolBar>

class QAction;
class QHideEvent;
class QShowEvent;

namespace dolvane::tasks {
class RootTask;
}

namespace dolvane::toolbar {

// The main window's tool bar "Toolbar": project file actions, undo and redo, the options, the
// root task's actions and the maker's logo. Visible and the "Toolbar" action's check mark go
// together both ways.
class Bar : public QToolBar {
    Q_OBJECT
public:
    Bar(dolvane::tasks::RootTask& rootTask, QWidget* parent);

    QAction* linkAction() const { return m_linkAction; }

public slots:
    void on_showToolbar_triggered();
    void translate();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAction* m_linkAction;
};

} // namespace dolvane::toolbar
