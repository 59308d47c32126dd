#pragma once

#include <QWidget>

#include "client/gui/UpdateNoticePoster.h"
#include "vision/database/comparators/StereoComparator.h"

class QDoubleSpinBox;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::windows::settings::database {

// Panel of the comparator "Outer contours": its maximum outer contour error. Reloads on the
// notices of kinds 3 and 7; every edit is a ModifyComparatorCmd<StereoComparator>.
class StereoCompCtrls : public QWidget {
    Q_OBJECT

public:
    StereoCompCtrls(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
                    QWidget* parent = nullptr);
    ~StereoCompCtrls() override;

    void pushCommand(const quorva::database::comparators::StereoComparator& parameters,
                     const QString& text);
    void refresh();

    QDoubleSpinBox* maxErrorBox() const { return m_maxErrorBox; }

public slots:
    void onMaxErrorChanged(double value);

protected:
    void customEvent(QEvent* event) override;

private:
    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
    QDoubleSpinBox* m_maxErrorBox;
    bool m_refreshGuard = false;
    quorva::gui::UpdateNoticePoster m_notices;
};

} // namespace dolvane::windows::settings::database
