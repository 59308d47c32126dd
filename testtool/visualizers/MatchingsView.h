#pragma once

#include <QTableView>

#include "testtool/util/WeakReferences.h"

namespace tirsel::util {
class SignalManager;
}

namespace tirsel::visualizers {

class MatchingsModel;

// The table of a record's matchings, on its own model.
class MatchingsView : public QTableView {
    Q_OBJECT

public:
    // Follows the show requests of hub (the process-wide one when null).
    explicit MatchingsView(QWidget* parent = nullptr, util::SignalManager* hub = nullptr);

    MatchingsModel* matchingsModel() const { return m_model; }

signals:
    void activate(QWidget* view);

public slots:
    // Matchings that are gone show an empty table.
    void setMatchings(quorva::database::MatchingsWPtrConst matchings);
    void clearData();

private:
    MatchingsModel* m_model;
};

} // namespace tirsel::visualizers
