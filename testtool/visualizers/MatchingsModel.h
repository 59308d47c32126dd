#pragma once

#include <QAbstractItemModel>

#include <memory>

#include "vision/database/Matchings.h"

namespace tirsel::visualizers {

// A flat table of a record's matchings: template, world position and rotation of each object.
// Only the display role gives data.
class MatchingsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 4;

    explicit MatchingsModel(QObject* parent = nullptr);

    // Holds the matchings (none for null) and resets the model.
    void setMatchings(std::shared_ptr<const quorva::database::Matchings> matchings);
    bool hasMatchings() const { return m_matchings != nullptr; }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The texts of the cells: world coordinates (Q21) with 5 decimals, rotation (Q15 radians)
    // in degrees with six significant digits and the degree sign.
    static QString coordinateText(std::int32_t q21);
    static QString rotationText(std::int32_t q15Radians);

private:
    std::shared_ptr<const quorva::database::Matchings> m_matchings;
};

} // namespace tirsel::visualizers
