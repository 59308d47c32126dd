/*
 * Edits the single parameter of the stereo comparator, its maximum error. refresh loads the box
 * from a copy of the client's comparator, and onMaxErrorChanged takes a fresh copy, changes the
 * error and pushes it as one step. m_refreshGuard keeps the first path from triggering the second.
 */
#include "configclient/windows/settings/database/StereoCompCtrls.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/windows/settings/database/ComparatorUnits.h"

namespace dolvane::windows::settings::database {

using quorva::com::client::UpdateEvent;
using quorva::database::comparators::StereoComparator;

StereoCompCtrls::StereoCompCtrls(quorva::com::client::Client& client,
                                 project::ConfigurationChanges& changes, QWidget* parent)
    : QWidget(parent), m_client(client), m_changes(changes),
      m_maxErrorBox(new QDoubleSpinBox(this)),
      m_notices(client, this, {UpdateEvent::DatabaseChanged, UpdateEvent::ComparatorConfigChanged})
{
    m_maxErrorBox->setAlignment(Qt::AlignRight);
    // Without keyboard tracking, typing 0.015 emits valueChanged once when the entry is finished,
    // not at each digit, so it makes one undo step.
    m_maxErrorBox->setKeyboardTracking(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Maximum outer contour error:"), this));
    layout->addWidget(m_maxErrorBox);
    connect(m_maxErrorBox, &QDoubleSpinBox::valueChanged, this,
            &StereoCompCtrls::onMaxErrorChanged);
    refresh();
}

StereoCompCtrls::~StereoCompCtrls()
{
    m_notices.detach();
}

void StereoCompCtrls::pushCommand(const StereoComparator& parameters, const QString& text)
{
    m_changes.setDatabaseComparator(parameters, text);
}

void StereoCompCtrls::refresh()
{
    if (m_refreshGuard) {
        return;
    }
    const auto current = currentComparator(m_client);
    // The cast gives null both for a missing comparator and for one of another kind.
    const auto* parameters = dynamic_cast<const StereoComparator*>(current.get());
    if (parameters == nullptr) {
        return; // the page replaces this panel on the next notice
    }
    // Setting the box's range or value can emit valueChanged. Unguarded, that would push a step
    // and lose precision: a stored 1000000 shows as 0.0009, which converts back to 966368.
    m_refreshGuard = true;
    loadMaxErrorBox(m_maxErrorBox, parameters->MaxError);
    m_refreshGuard = false;
}

void StereoCompCtrls::customEvent(QEvent* event)
{
    std::uint32_t bits = 0;
    if (m_notices.take(event, bits)) {
        refresh();
    }
}

void StereoCompCtrls::onMaxErrorChanged(double value)
{
    if (m_refreshGuard) {
        return;
    }
    // Read again at each edit, because the comparator may have been replaced since the last
    // refresh; if its kind no longer matches, the user is told and nothing is pushed.
    const auto current = currentComparator(m_client);
    const auto* parameters = dynamic_cast<const StereoComparator*>(current.get());
    if (parameters == nullptr) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"),
                                         QStringLiteral("Wrong comparator implementation. The "
                                                        "value could not be set."));
        return;
    }
    // The changed copy goes into the command; the client's own comparator is not written here.
    StereoComparator changed = *parameters;
    changed.MaxError = maxErrorStored(value);
    pushCommand(changed, QStringLiteral("Change maximum error"));
}

} // namespace dolvane::windows::settings::database
