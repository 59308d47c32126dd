#pragma once

#include <QWidget>

#include <array>
#include <vector>

#include "testtool/SettingsKeys.h"
#include "vision/logging/LogEntry.h"

class QHBoxLayout;
class QToolButton;

namespace tirsel::windows {

namespace serverlog {
class LogList;
}

// What both log windows have alike: the list of entries and the four level filters (FINE, INFO,
// WARNING, FATAL) as checkable buttons above it, kept in settings of the window's own.
// A filter change shows the window's entries again through refresh().
class FilteredLogView : public QWidget {
    Q_OBJECT

public:
    serverlog::LogList* list() const { return m_list; }
    QToolButton* filterButton(int level) const { return m_filterButtons[level]; }

public slots:
    void onFineFilterUpdate(bool on);
    void onInfoFilterUpdate(bool on);
    void onWarningFilterUpdate(bool on);
    void onErrorFilterUpdate(bool on);

protected:
    // The filters are read from and written to filterSettings (declared for the program's life).
    FilteredLogView(QWidget* parent, const SettingsKeys::LevelFilters& filterSettings);
    // Stores the filters.
    ~FilteredLogView() override;

    // Reads the filters, makes their buttons and lays the view out: a row of the buttons and a
    // stretch above the list. Returns the row, for the window's own controls after the stretch.
    QHBoxLayout* addFilterRow();
    // Appends the entries the filters let through (a level outside 0 to 3 always passes).
    void appendShown(const std::vector<quorva::logging::LogEntry>& entries);
    // Lists the window's entries again through the filters.
    virtual void refresh() = 0;

private:
    void setFilter(int level, bool on);

    const SettingsKeys::LevelFilters& m_filterSettings;
    serverlog::LogList* m_list;
    std::array<QToolButton*, 4> m_filterButtons{};
    std::array<bool, 4> m_filters{true, true, true, true};
};

} // namespace tirsel::windows
