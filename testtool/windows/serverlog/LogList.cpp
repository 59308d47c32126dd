/*
 * Shows log entries as rows of a two-column tree and limits how many are kept. Each appended entry
 * is formatted, given the icon of its level and placed at the end, after which surplus rows leave
 * from the top.
 */
#include "testtool/windows/serverlog/LogList.h"

#include <QHeaderView>
#include <QIcon>
#include <QStringList>
#include <QStyle>
#include <QTreeWidgetItem>

#include "client/gui/LogFormat.h"

namespace tirsel::windows::serverlog {

LogList::LogList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Date/Time"), tr("Message")});
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(true);
    // The whole time text beside its icon: every row's time has the same width.
    const int timeWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00.000"));
    setColumnWidth(0, timeWidth + style()->pixelMetric(QStyle::PM_SmallIconSize) + 24);
}

QString LogList::levelIconPath(std::int32_t level)
{
    switch (level) {
    case quorva::logging::FINE:
        return QStringLiteral(":/icons/accept.png");
    case quorva::logging::INFO:
        return QStringLiteral(":/icons/info.png");
    case quorva::logging::WARNING:
        return QStringLiteral(":/icons/warning.png");
    case quorva::logging::FATAL:
        return QStringLiteral(":/icons/cancel.png");
    // An unknown level gives an empty path, which appendEntry takes as a row without an icon.
    default:
        return {};
    }
}

void LogList::appendEntry(const quorva::logging::LogEntry& entry)
{
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::fromLatin1(quorva::gui::formatLogTime(entry.time)));
    const QString icon = levelIconPath(entry.level);
    if (!icon.isEmpty()) {
        item->setIcon(0, QIcon(icon));
    }
    // The length is passed explicitly, so the text needs no terminating zero.
    item->setText(
        1, QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size())));
    // With 10000 rows present, the next entry makes 10001 and row 0 goes. Taking an item out hands
    // over its ownership, hence the delete.
    while (topLevelItemCount() > MaxRows) {
        delete takeTopLevelItem(0);
    }
}

} // namespace tirsel::windows::serverlog
