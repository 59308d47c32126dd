#pragma once

namespace quorva::gui {

// A program's dock (Dock, a QDockWidget with its own constructors) whose whole content is one
// view. The derived constructor builds the view with the dock as parent and hands it to
// setView().
template <typename Dock, typename View> class ViewDock : public Dock {
public:
    using Dock::Dock;

    View* view() const { return m_view; }

protected:
    void setView(View* view)
    {
        m_view = view;
        this->setWidget(view);
    }

private:
    View* m_view = nullptr;
};

} // namespace quorva::gui
