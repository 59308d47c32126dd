#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kelm::qt::gui::widgets {

// A small balloon with an icon, a bold title and a text pointing at a point of the screen: it
// stands above the point (below it where there is no room above), always inside the screen's
// available area. It closes when clicked, after TimeoutMillis, when the next balloon opens, and
// when the window of its widget is hidden or closed. A widget whose window is not shown gets no
// balloon: one would stay on screen after its window has gone and keep the program from ending.
// While a modal dialog is open in front of that window the balloon waits until the dialog has
// gone (its time starts then).
class BalloonToolTip : public QFrame {
    Q_OBJECT

public:
    static constexpr int TimeoutMillis = 5000;

    // The balloon, or null when the widget's window is not shown.
    static BalloonToolTip* information(QWidget* widget, const QString& title, const QString& text,
                                       const QPoint& globalPoint);
    static BalloonToolTip* critical(QWidget* widget, const QString& title, const QString& text,
                                    const QPoint& globalPoint);

    // Where a balloon of that size pointing at the point stands within the area.
    static QRect placement(const QSize& size, const QPoint& globalPoint, const QRect& area);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    bool isCritical() const { return m_critical; }
    // Whether it waits for a modal dialog to go.
    bool isWaiting() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BalloonToolTip(QWidget* widget, const QString& title, const QString& text, bool critical);
    static BalloonToolTip* show(QWidget* widget, const QString& title, const QString& text,
                                const QPoint& globalPoint, bool critical);
    void appear();

    QString m_title;
    QString m_text;
    bool m_critical;
    QPointer<QWidget> m_modal;
    // The dialog has gone; the balloon waits for its window to be active again.
    bool m_returning = false;
    static constexpr int ReturnMillis = 500;
};

} // namespace kelm::qt::gui::widgets
