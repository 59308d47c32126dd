/*
 * Gives password items of the project tree their own editor and leaves the rest to
 * QStyledItemDelegate. createEditor and setEditorData both ask isPassword, so they agree on which
 * items are special. Writing the edited text back is not overridden and follows the base class.
 */
#include "testtool/windows/project/PasswordDelegate.h"

#include <QLineEdit>
#include <QTreeWidget>

#include "testtool/windows/project/treeitems/PasswordItem.h"

namespace tirsel::windows::project {

PasswordDelegate::PasswordDelegate(QTreeWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

bool PasswordDelegate::isPassword(const QModelIndex& index) const
{
    return index.column() == 0 &&
           dynamic_cast<treeitems::PasswordItem*>(m_tree->itemFromIndex(index)) != nullptr;
}

QWidget* PasswordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!isPassword(index)) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* editor = new QLineEdit(parent);
    editor->setEchoMode(QLineEdit::Password);
    editor->setFrame(false);
    return editor;
}

void PasswordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Both tests are needed: the base class may also create a line edit for an ordinary text item.
    if (line == nullptr || !isPassword(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const auto* item = dynamic_cast<treeitems::PasswordItem*>(m_tree->itemFromIndex(index));
    line->setText(item->boundValue());
}

} // namespace tirsel::windows::project
