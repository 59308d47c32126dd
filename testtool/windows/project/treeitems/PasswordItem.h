#pragma once

#include <QString>

#include "testtool/windows/project/treeitems/EditorItem.h"

namespace tirsel::windows::project::treeitems {

// The camera password: shown as one asterisk per character in every role a view or tool tip
// reads (display, edit, tool tip). The tree's delegate edits it in a password-echo line edit,
// taking the value from boundValue(); the text entered becomes the password.
class PasswordItem : public EditorItem<QString> {
public:
    PasswordItem(QTreeWidgetItem* parent, QString* password);

    QVariant data(int column, int role) const override;
};

} // namespace tirsel::windows::project::treeitems
