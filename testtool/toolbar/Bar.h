#pragma once

#include <QToolBar>

namespace tirsel::toolbar {

class Link;

// The main window's tool bar "Toolbar": project commands, the connect toggle, the dock toggles,
// what's-this, help and exit, and the maker's logo at the right edge. Buttons show their icon
// only, raised on hover, at least 31 x 30 pixels.
class Bar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int MinimumButtonWidth = 31;
    static constexpr int MinimumButtonHeight = 30;

    explicit Bar(QWidget* parent = nullptr);

    Link* link() const { return m_link; }

public slots:
    void translate();

private:
    Link* m_link;
};

} // namespace tirsel::toolbar
