#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kelm::qt::gui::widgets {

// A small balloon with an icon, a bold title and a text pointing at a point of a window: it
// stands above the point (below it where there is no room above), always inside the window and
// the screen's available area. It closes when clicked, after TimeoutMillis, when the next
// balloon opens, and when its window is hidden or closed.
//
// It is drawn inside the window, not as a window of its own: a top-level balloon could outlive
// its window and keep the program from ending (showing a window cancels a pending quit), and
// one opened beside a closing dialog could leave the window without keyboard focus. A window
// that is not shown gets no balloon.
class BalloonToolTip : public QFrame {
    Q_OBJECT

public:
    static constexpr int TimeoutMillis = 5000;
    static constexpr int MaximumWidth = 360;

    // The balloon, or null when the widget's window is not shown.
    static BalloonToolTip* information(QWidget* widget, const QString& title, const QString& text,
                                       const QPoint& globalPoint);
    static BalloonToolTip* critical(QWidget* widget, const QString& title, const QString& text,
                                    const QPoint& globalPoint);

    // Where a balloon of that size pointing at the point stands within the area (one
    // coordinate system for all three).
    static QRect placement(const QSize& size, const QPoint& point, const QRect& area);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    bool isCritical() const { return m_critical; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BalloonToolTip(QWidget* window, const QString& title, const QString& text, bool critical);
    static BalloonToolTip* show(QWidget* widget, const QString& title, const QString& text,
                                const QPoint& globalPoint, bool critical);

    QString m_title;
    QString m_text;
    bool m_critical;
};

} // namespace kelm::qt::gui::widgets
