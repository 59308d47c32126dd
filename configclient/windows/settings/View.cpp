/*
 * Fills a tool box from the page factories and keeps its minimum width large enough for the widest
 * page. The constructor measures once all pages are in; after that, an event filter on each page
 * measures again on layout requests.
 */
#include "configclient/windows/settings/View.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>

namespace dolvane::windows::settings {

View::View(dolvane::project::Project& project, const std::vector<SettingsPage>& pages,
           QWidget* parent, Qt::WindowFlags flags)
    : QToolBox(parent, flags)
{
    for (const SettingsPage& page : pages) {
        QWidget* widget = page.create(project);
        widget->installEventFilter(this);
        addItem(widget, page.title);
    }
    fitPages();
}

int View::pagesWidth() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, widget(i)->minimumSizeHint().width());
    }
    // For example, pages 200 and 260 wide, a scroll bar of 16 and a frame of 1 give 260 + 16 + 2 =
    // 278.
    return widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
           2 * frameWidth();
}

void View::fitPages()
{
    const int width = pagesWidth();
    if (width != minimumWidth()) {
        setMinimumWidth(width);
    }
}

bool View::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        fitPages();
    }
    return QToolBox::eventFilter(watched, event);
}

} // namespace dolvane::windows::settings
