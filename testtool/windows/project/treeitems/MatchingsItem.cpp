/*
 * Represents the matchings of one result or reference branch as a single item without children of
 * its own. The kind given at construction is kept unchanged, so that code handling the item can
 * tell which branch's data to show.
 */
#include "testtool/windows/project/treeitems/MatchingsItem.h"

#include <QIcon>

namespace tirsel::windows::project::treeitems {

MatchingsItem::MatchingsItem(QTreeWidgetItem* parent, int kind)
    : ProjectItem(parent, MatchingsType), m_kind(kind)
{
    setText(0, tr("Matchings"));
    setIcon(0, QIcon(QString::fromLatin1(Icon)));
}

QVariant MatchingsItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return tr("<b>Test record matchings</b><br><br>This tree item represents the "
                  "<em>matchings</em> of the test record returned by Quorva Server.");
    }
    return ProjectItem::data(column, role);
}

} // namespace tirsel::windows::project::treeitems
