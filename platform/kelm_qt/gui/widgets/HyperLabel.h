#pragma once

#include <QLabel>
#include <QString>

namespace kelm::qt::gui::widgets {

// A label (text or picture) that opens its link with the desktop's handler when clicked.
class HyperLabel : public QLabel {
    Q_OBJECT

public:
    explicit HyperLabel(QWidget* parent = nullptr);

    void setLink(const QString& link);
    QString link() const { return m_link; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_link;
};

} // namespace kelm::qt::gui::widgets
