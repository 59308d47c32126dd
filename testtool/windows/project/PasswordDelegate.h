#pragma once

#include <QStyledItemDelegate>

class QTreeWidget;

namespace tirsel::windows::project {

// Edits the project tree's password item in a password-echo line edit filled from the item's
// value, so the password never appears in a role a view reads; every other item is edited as
// usual.
class PasswordDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PasswordDelegate(QTreeWidget* tree);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    bool isPassword(const QModelIndex& index) const;

    QTreeWidget* m_tree;
};

} // namespace tirsel::windows::project
