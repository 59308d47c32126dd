#pragma once

#include <QWidget>

namespace kelm::qt::gui::widgets {
class HyperLabel;
}

namespace tirsel::toolbar {

// The maker's logo at the right end of the tool bar, a link to the maker's web site.
class Link : public QWidget {
    Q_OBJECT
public:
    // The site the logo opens.
    static constexpr const char* Address = "https://www.kelm.example/";

    explicit Link(QWidget* parent = nullptr);

    kelm::qt::gui::widgets::HyperLabel* label() const { return m_label; }

private:
    kelm::qt::gui::widgets::HyperLabel* m_label;
};

} // namespace tirsel::toolbar
