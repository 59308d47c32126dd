#pragma once

#include <QFrame>

class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tirsel::util {
class SignalManager;
}

namespace tirsel::visualizers {

class ImageObjectsView;
class MatchingsView;

// The main window's central area: shows what the project tree asks for through the signal hub,
// on a stack of pages (nothing, an image with its objects, a table of matchings) in a scroll
// area. With auto-resize on, the page is fitted into the visible area; off, it keeps its native
// size with scroll bars. The flag is kept as "AutoResize" in the settings group "visualizer".
class Visualizer : public QFrame {
    Q_OBJECT

public:
    enum Page { EmptyPage = 0, ImagePage = 1, MatchingsPage = 2 };

    // Follows the show requests of hub (the process-wide one when null).
    explicit Visualizer(QWidget* parent = nullptr, util::SignalManager* hub = nullptr);
    ~Visualizer() override;

    bool autoResize() const { return m_autoResize; }
    QToolButton* autoResizeButton() const { return m_autoResizeButton; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QStackedWidget* stack() const { return m_stack; }
    ImageObjectsView* imageView() const { return m_imageView; }
    MatchingsView* matchingsView() const { return m_matchingsView; }

public slots:
    void on_autoResize_toggled(bool on);
    // Makes the given page the current one.
    void on_widget_activate(QWidget* page);
    void showNothing();

private:
    bool m_autoResize = true;
    QToolButton* m_autoResizeButton = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    ImageObjectsView* m_imageView = nullptr;
    MatchingsView* m_matchingsView = nullptr;
};

} // namespace tirsel::visualizers
