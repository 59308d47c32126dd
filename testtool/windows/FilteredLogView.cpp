/*
 * Keeps four level filters in step with their buttons and settings, and adds the entries they
 * allow to the list. A derived window calls addFilterRow() once to load the filters and build the
 * layout. After that, a toggled button goes through its slot to setFilter(), which stores the
 * state and has the derived window list its entries again.
 */
#include "testtool/windows/FilteredLogView.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "testtool/windows/LogButtons.h"
#include "testtool/windows/serverlog/LogList.h"

namespace tirsel::windows {

FilteredLogView::FilteredLogView(QWidget* parent, const SettingsKeys::LevelFilters& filterSettings)
    : QWidget(parent), m_filterSettings(filterSettings), m_list(new serverlog::LogList(this))
{
}

FilteredLogView::~FilteredLogView()
{
    // Writes whatever the members hold: if addFilterRow() never ran, that is four times true, in
    // place of the stored values.
    for (int level = 0; level < 4; ++level) {
        m_filterSettings[level].setValue(m_filters[level]);
    }
}

QHBoxLayout* FilteredLogView::addFilterRow()
{
    // Loaded before the buttons are made, as they are built from these values.
    for (int level = 0; level < 4; ++level) {
        m_filters[level] = m_filterSettings[level].value();
    }

    m_filterButtons = makeLevelFilterButtons(this, m_filters);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (QToolButton* button : m_filterButtons) {
        row->addWidget(button);
    }
    row->addStretch();
    // Installs the widget's layout, and a widget takes only one, so this method cannot run twice.
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_list);

    // Connected last, so nothing done while the row is built reaches refresh().
    connect(m_filterButtons[0], &QToolButton::toggled, this, &FilteredLogView::onFineFilterUpdate);
    connect(m_filterButtons[1], &QToolButton::toggled, this, &FilteredLogView::onInfoFilterUpdate);
    connect(m_filterButtons[2], &QToolButton::toggled, this,
            &FilteredLogView::onWarningFilterUpdate);
    connect(m_filterButtons[3], &QToolButton::toggled, this, &FilteredLogView::onErrorFilterUpdate);
    return row;
}

void FilteredLogView::appendShown(const std::vector<quorva::logging::LogEntry>& entries)
{
    for (const quorva::logging::LogEntry& entry : entries) {
        // The range test comes before the array access: an entry of level 4 or -1 is appended
        // without looking at a filter.
        if (entry.level >= 0 && entry.level < 4 && !m_filters[entry.level]) {
            continue;
        }
        m_list->appendEntry(entry);
    }
}

void FilteredLogView::setFilter(int level, bool on)
{
    // Stored before refresh(), because appendShown() reads the filters. That method only adds
    // entries and never empties the list.
    m_filters[level] = on;
    refresh();
}

void FilteredLogView::onFineFilterUpdate(bool on)
{
    setFilter(0, on);
}

void FilteredLogView::onInfoFilterUpdate(bool on)
{
    setFilter(1, on);
}

void FilteredLogView::onWarningFilterUpdate(bool on)
{
    setFilter(2, on);
}

void FilteredLogView::onErrorFilterUpdate(bool on)
{
    setFilter(3, on);
}

} // namespace tirsel::windows
