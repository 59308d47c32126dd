#pragma once

#include <QWidget>

namespace dolvane::toolbar {

// The maker's logo at the right end of the tool bar, a link to the maker's web site.
class Link : public QWidget {
    Q_OBJECT
public:
    // The site the logo opens.
    static constexpr const char* Address = "https://www.kelm.example/";

    explicit Link(QWidget* parent = nullptr);
};

} // namespace dolvane::toolbar
