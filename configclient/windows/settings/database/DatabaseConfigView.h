#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"

class QComboBox;
class QGroupBox;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings::database {

// The settings page "Database Configuration": which comparator the template database uses, and
// below the choice the panel of the current comparator's parameters. Choosing another comparator
// is a ChangeComparatorCmd on the undo stack; the page rebuilds its panel on the notices of kinds
// 3 and 6 (also after a calibration, whose transform decides the panel's length units).
class DatabaseConfigView : public QWidget {
    Q_OBJECT

public:
    DatabaseConfigView(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                       QWidget* parent = nullptr);
    ~DatabaseConfigView() override;

    void refresh();

    QComboBox* comparatorSelector() const { return m_comparatorSelector; }
    // The panel now shown (AdvancedCompCtrls, StereoCompCtrls or none).
    QWidget* panel() const { return m_panel; }

public slots:
    void onComparatorModuleChanged(const QString& name);

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QGroupBox* m_groupBox;
    QComboBox* m_comparatorSelector;
    QPointer<QWidget> m_panel;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::database
