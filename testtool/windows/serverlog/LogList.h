#pragma once

#include <QSize>
#include <QString>
#include <QTreeWidget>

#include <cstdint>

#include "vision/logging/LogEntry.h"

namespace tirsel::windows::serverlog {

// The list of log entries both log windows show: one row per entry, appended at the end, with
// the entry's time and level icon in the first column and its text in the second.
class LogList : public QTreeWidget {
    Q_OBJECT

public:
    // Rows kept; the oldest rows are dropped beyond it, so a long session's log stays small.
    static constexpr int MaxRows = 10000;

    explicit LogList(QWidget* parent = nullptr);

    void appendEntry(const quorva::logging::LogEntry& entry);

    QSize sizeHint() const override { return QSize(300, 150); }

    // ":/icons/..." of the level's icon; empty for a level outside 0 to 3.
    static QString levelIconPath(std::int32_t level);
};

} // namespace tirsel::windows::serverlog
