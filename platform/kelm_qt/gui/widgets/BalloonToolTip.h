#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

class QWidget;

namespace kelm::qt::gui::widgets {

// A small balloon with an icon, a bold title and a text at a point of the screen. It closes
// when clicked, after TimeoutMillis, or when the next balloon opens.
class BalloonToolTip : public QFrame {
    Q_OBJECT

public:
    static constexpr int TimeoutMillis = 10000;

    static BalloonToolTip* information(QWidget* widget, const QString& title, const QString& text,
                                       const QPoint& globalPoint);
    static BalloonToolTip* critical(QWidget* widget, const QString& title, const QString& text,
                                    const QPoint& globalPoint);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    bool isCritical() const { return m_critical; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    BalloonToolTip(QWidget* widget, const QString& title, const QString& text, bool critical);
    static BalloonToolTip* show(QWidget* widget, const QString& title, const QString& text,
                                const QPoint& globalPoint, bool critical);

    QString m_title;
    QString m_text;
    bool m_critical;
};

} // namespace kelm::qt::gui::widgets
