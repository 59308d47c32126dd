/*
 * Builds the dialog around a single page, created without a parent and then handed over through
 * addPage.
 */
#include "configclient/option/Dialog.h"

#include "configclient/option/RecordSettings.h"

namespace dolvane::option {

Dialog::Dialog(QWidget* parent, QAction* openingAction)
    : kelm::qt::gui::option::Dialog(parent, openingAction), m_recordSettings(new RecordSettings())
{
    setWindowTitle(tr("Options"));
    addPage(m_recordSettings);
}

} // namespace dolvane::option
