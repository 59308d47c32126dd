/*
 * Connects a table to the hub: a show request is locked, handed to the view's own model and then
 * announced through activate().
 */
#include "testtool/visualizers/MatchingsView.h"

#include "testtool/util/SignalManager.h"
#include "testtool/visualizers/MatchingsModel.h"

namespace tirsel::visualizers {

using util::SignalManager;

MatchingsView::MatchingsView(QWidget* parent, SignalManager* hub)
    : QTableView(parent), m_model(new MatchingsModel(this))
{
    setModel(m_model);
    if (hub == nullptr) {
        hub = SignalManager::singleton();
    }
    connect(hub, &SignalManager::showMatchings, this, &MatchingsView::setMatchings);
    connect(hub, &SignalManager::showNothing, this, &MatchingsView::clearData);
}

void MatchingsView::setMatchings(quorva::database::MatchingsWPtrConst matchings)
{
    m_model->setMatchings(matchings.lock());
    // Widths are measured from the cell contents, so this has to follow the model's reset.
    resizeColumnsToContents();
    emit activate(this);
}

void MatchingsView::clearData()
{
    // No activate() here, as the visualizer switches to its empty page on the same hub signal.
    m_model->setMatchings(nullptr);
}

} // namespace tirsel::visualizers
