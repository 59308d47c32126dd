#pragma once

#include <QWidget>

namespace dolvane::recorder {

// The overlay's return button: a picture that brightens under the mouse; a release on it emits
// clicked().
class ROWCloseButton : public QWidget {
    Q_OBJECT

public:
    explicit ROWCloseButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {46, 36}; }
    bool isHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_hover = false;
};

} // namespace dolvane::recorder
