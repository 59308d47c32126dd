#pragma once

#include "platform/kelm_qt/gui/option/Dialog.h"

namespace dolvane::option {

class RecordSettings;

// The options dialog "Options" with its one page, the recording settings.
class Dialog : public kelm::qt::gui::option::Dialog {
    Q_OBJECT

public:
    Dialog(QWidget* parent, QAction* openingAction);

    RecordSettings* recordSettings() const { return m_recordSettings; }

private:
    RecordSettings* m_recordSettings;
};

} // namespace dolvane::option
