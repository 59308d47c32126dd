#pragma once

#include <QString>
#include <QWidget>

namespace kelm::qt::gui::option {

// One page of an options dialog. The dialog shows its title in the page tree and calls apply()
// when the user confirms (OK or Apply); the page then takes its widgets' values into the
// program's settings.
class Page : public QWidget {
    Q_OBJECT

public:
    explicit Page(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Takes over the page's values; false keeps the dialog open.
    virtual bool apply() = 0;

signals:
    void titleChanged(const QString& title);

private:
    QString m_title;
};

} // namespace kelm::qt::gui::option
