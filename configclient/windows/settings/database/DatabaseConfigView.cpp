/*
 * Lets the user pick the comparator and shows the parameter panel that fits it. A choice in the
 * combo box goes through onComparatorModuleChanged to the configuration changes; the client's
 * notices come back through customEvent to refresh, which selects the current entry and builds a
 * new panel. Both directions share m_refreshGuard, so that loading the page is not taken for a
 * user's choice.
 */
#include "configclient/windows/settings/database/DatabaseConfigView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>
#include <memory>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/windows/settings/database/AdvancedCompCtrls.h"
#include "configclient/windows/settings/database/ComparatorUnits.h"
#include "configclient/windows/settings/database/StereoCompCtrls.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"

namespace dolvane::windows::settings::database {

using quorva::com::client::UpdateEvent;
using quorva::database::ComparatorFactory;
using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;

DatabaseConfigView::DatabaseConfigView(quorva::com::client::Client& client,
                                       project::ConfigurationChanges& changes, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_groupBox(new QGroupBox(tr("Comparator"), this)),
      m_comparatorSelector(new QComboBox(m_groupBox)),
      m_notices(client, this, {UpdateEvent::DatabaseChanged, UpdateEvent::DatabaseConfigChanged})
{
    m_groupBox->setToolTip(tr("Choose the properties to be used to compare\nextracted objects to "
                              "database templates."));
    for (const auto& entry : ComparatorFactory::singleton().entries()) {
        m_comparatorSelector->addItem(QString::fromStdString(entry->name()));
    }
    auto* inner = new QVBoxLayout(m_groupBox);
    inner->addWidget(m_comparatorSelector);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_groupBox);
    layout->addStretch();

    // Connected only after the list is filled: adding the first item to an empty combo box selects
    // it and emits currentTextChanged, which would push a comparator change just by opening the
    // page.
    connect(m_comparatorSelector, &QComboBox::currentTextChanged, this,
            &DatabaseConfigView::onComparatorModuleChanged);

    refresh();
}

DatabaseConfigView::~DatabaseConfigView()
{
    // Runs while the page and its members still exist, as the notice poster was given a pointer to
    // this page.
    m_notices.detach();
}

void DatabaseConfigView::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    // setCurrentIndex below emits currentTextChanged synchronously; with the guard set,
    // onComparatorModuleChanged returns without pushing a command.
    m_refreshGuard = true;
    // A configuration whose comparator the client did not know carries no entry: the choice
    // stays as it is.
    const auto config = m_client.databaseConfig();
    if (config.implementation != nullptr) {
        const int index =
            m_comparatorSelector->findText(QString::fromStdString(config.implementation->name()));
        // findText gives -1 for a name that is not in the list, and setting that index would clear
        // the selection.
        if (index >= 0) {
            m_comparatorSelector->setCurrentIndex(index);
        }
    }
    // Deleted at once, so the refresh events posted to the old panel go with it.
    delete m_panel.data();
    // Serves only to choose the panel type, since the panel fetches its own copy. The QPointer
    // became null with the deletion above, so a null or other comparator leaves the page without a
    // panel.
    const auto current = currentComparator(m_client);
    if (dynamic_cast<const AdvancedComparator*>(current.get()) != nullptr) {
        m_panel = new AdvancedCompCtrls(m_client, m_changes, m_groupBox);
    } else if (dynamic_cast<const StereoComparator*>(current.get()) != nullptr) {
        m_panel = new StereoCompCtrls(m_client, m_changes, m_groupBox);
    }
    if (m_panel) {
        m_groupBox->layout()->addWidget(m_panel);
    }
    m_refreshGuard = false;
}

void DatabaseConfigView::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

void DatabaseConfigView::onComparatorModuleChanged(const QString& name)
{
    if (m_refreshGuard) {
        return;
    }
    const auto& factory = ComparatorFactory::singleton();
    // Starts from the client's present configuration and replaces only the implementation; a name
    // the factory does not find falls back to its first entry.
    auto config = m_client.databaseConfig();
    const auto* entry = factory.find(name.toStdString());
    config.implementation = entry != nullptr ? entry : factory.first();
    m_changes.setDatabaseConfig(config, QStringLiteral("Change comparator"));
}

} // namespace dolvane::windows::settings::database
