/*
 * Ties a tree of titles to a stack of pages and runs the pages' apply() from the buttons. Each
 * tree item holds its Page pointer as UserRole data; the selection handler uses it to show the
 * page, and itemOf uses it to find a parent's item. A parent page has to be added before its
 * children, since a page whose parent is not in the tree goes to the top level.
 */
#include "platform/kelm_qt/gui/option/Dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/kelm_qt/gui/option/Page.h"

namespace kelm::qt::gui::option {

Dialog::Dialog(QWidget* parent, QAction* openingAction)
    : QDialog(parent), m_action(openingAction), m_tree(new QTreeWidget(this)),
      m_pages(new QStackedWidget(this)),
      m_buttons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this))
{
    // Closing deletes the object, so it has to be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setMaximumWidth(200);

    auto* row = new QHBoxLayout();
    row->addWidget(m_tree);
    row->addWidget(m_pages, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &Dialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &Dialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &Dialog::applyAll);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The current item can become null, for instance when the tree is emptied; the shown page
        // then stays.
        if (item != nullptr) {
            m_pages->setCurrentWidget(item->data(0, Qt::UserRole).value<Page*>());
        }
    });
    if (m_action) {
        m_action->setEnabled(false);
    }
}

Dialog::~Dialog()
{
    // The QPointer turns null if the action was destroyed before the dialog, so it is tested again
    // here.
    if (m_action) {
        m_action->setEnabled(true);
    }
}

void Dialog::addPage(Page* page, Page* parentPage)
{
    auto* item = new QTreeWidgetItem(QStringList(page->title()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(page));
    if (QTreeWidgetItem* parentItem = itemOf(parentPage)) {
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        m_tree->addTopLevelItem(item);
    }
    // The lambda keeps the bare item pointer, so an item must not be removed while its page can
    // still change its title.
    connect(page, &Page::titleChanged, this,
            [item](const QString& title) { item->setText(0, title); });
    // The page must be in the stack before its item is made current below: that selection calls
    // setCurrentWidget, which needs a widget the stack already holds.
    m_pages->addWidget(page);
    if (m_tree->currentItem() == nullptr) {
        m_tree->setCurrentItem(item);
    }
}

int Dialog::pageCount() const
{
    return m_pages->count();
}

Page* Dialog::page(int index) const
{
    // An index out of range gives null.
    return qobject_cast<Page*>(m_pages->widget(index));
}

QTreeWidgetItem* Dialog::itemOf(const Page* page) const
{
    if (page == nullptr) {
        return nullptr;
    }
    QTreeWidgetItemIterator it(m_tree);
    for (; *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).value<Page*>() == page) {
            return *it;
        }
    }
    return nullptr;
}

bool Dialog::applyAll()
{
    bool all = true;
    for (int i = 0; i < m_pages->count(); ++i) {
        if (Page* p = page(i)) {
            // apply() stands left of && so that it runs even after a refusal: if the second of
            // three pages refuses, the third is still applied and the result is false.
            all = p->apply() && all;
        }
    }
    return all;
}

void Dialog::accept()
{
    if (applyAll()) {
        QDialog::accept();
    }
}

} // namespace kelm::qt::gui::option
