#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QDialogButtonBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelm::qt::gui::option {

class Page;

// An options dialog: a tree of pages at the left, the chosen page at the right, and OK, Apply
// and Cancel. OK and Apply call every page's apply(); OK closes the dialog when all of them
// succeed. The action that opened the dialog is disabled while it is open, so that one dialog
// is open at a time. The dialog deletes itself when closed.
class Dialog : public QDialog {
    Q_OBJECT

public:
    Dialog(QWidget* parent, QAction* openingAction);
    ~Dialog() override;

    // Adds a page below `parentPage` (at the top level when null); the dialog takes it over.
    void addPage(Page* page, Page* parentPage = nullptr);
    int pageCount() const;
    Page* page(int index) const;

public slots:
    // Applies every page in the order they were added; false when one of them refused.
    bool applyAll();
    void accept() override;

private:
    QTreeWidgetItem* itemOf(const Page* page) const;

    QPointer<QAction> m_action;
    QTreeWidget* m_tree;
    QStackedWidget* m_pages;
    QDialogButtonBox* m_buttons;
};

} // namespace kelm::qt::gui::option
