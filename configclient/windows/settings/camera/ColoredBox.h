#pragma once

#include <QColor>
#include <QMutex>
#include <QWidget>

namespace dolvane::windows::settings::camera {

// A small swatch of one colour, framed in black.
class ColoredBox : public QWidget {
    Q_OBJECT

public:
    explicit ColoredBox(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
    QColor m_frameColor = Qt::black;
    bool m_framed = true;
    mutable QMutex m_lock; // the colour while it is set and painted
};

} // namespace dolvane::windows::settings::camera
