#pragma once

#include <QString>
#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/breakup/BreakupConfig.h"

class QGroupBox;
class QLabel;
class QSpinBox;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings {
class LengthScale;
}

namespace dolvane::windows::settings::breakup {

// The settings page "Breakup Configuration": whether the server cuts objects that match no
// template into smaller parts, and the longest cut it may make, shown in pixels or (after a
// calibration) millimetres. Every edit is a ModifyBreakupConfigCmd on the undo stack; the page
// re-reads the client on the notices of kinds 8 (divider) and 6 (database configuration, whose
// transform decides the unit).
class BreakupConfigView : public QWidget {
    Q_OBJECT

public:
    BreakupConfigView(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                      QWidget* parent = nullptr);
    ~BreakupConfigView() override;

    // Pushes a step from the client's current record to `config`; pushing applies it.
    void pushCommand(const quorva::breakup::BreakupConfig& config, const QString& text);
    // Reloads the widgets from the client's record; pushes nothing.
    void refresh();

    QGroupBox* groupBox() const { return m_groupBox; }
    QSpinBox* cutLengthBox() const { return m_cutLengthBox; }

public slots:
    void onEnabledToggled(bool on);
    void onMaxCutLengthChanged(int value);

protected:
    void customEvent(QEvent* event) override;

private:
    LengthScale currentScale();

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QGroupBox* m_groupBox;
    QSpinBox* m_cutLengthBox;
    bool m_refreshGuard = false;
    // Last: the first member destroyed, so no notice is in flight while the rest goes.
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::breakup
