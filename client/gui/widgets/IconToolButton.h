#pragma once

#include <QPixmap>
#include <QWidget>

namespace quorva::gui::widgets {

// A tool button drawn from one icon: brighter while hovered or checked, shifted while pressed,
// and drawn from a grey copy of the icon while disabled. The owner may set checkable and
// checked directly (then repaint).
class IconToolButton : public QWidget {
    Q_OBJECT

public:
    explicit IconToolButton(const QPixmap& icon);

    bool hovered = false;
    bool checked = false;
    bool checkable = false;
    bool pressed = false;

    const QPixmap& icon() const { return m_icon; }
    const QPixmap& greyIcon() const { return m_greyIcon; }

    // Opacity the next paint uses: 1.0 enabled and hovered or checked, 0.75 enabled otherwise,
    // 0.6 disabled.
    double paintOpacity() const;

public slots:
    // Clears hovered, pressed and checked, then enables or disables the widget.
    virtual void setEnabled(bool enabled);

signals:
    void clicked(bool checked = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    QPixmap m_greyIcon;
};

} // namespace quorva::gui::widgets
