/*
 * Presents one shared set of matchings as a read-only table without a hierarchy. The limited row
 * count is the gate for the rest: index() and data() check against it, and it is 0 while no
 * matchings are held, so neither the null pointer nor an entry past the array is read. Cell texts
 * are computed from the fixed-point values on each request.
 */
#include "testtool/visualizers/MatchingsModel.h"

#include <algorithm>
#include <numbers>

namespace tirsel::visualizers {

MatchingsModel::MatchingsModel(QObject* parent) : QAbstractItemModel(parent) {}

void MatchingsModel::setMatchings(std::shared_ptr<const quorva::database::Matchings> matchings)
{
    // The swap has to lie between the two reset calls: views then drop their old indexes and ask
    // for the new counts.
    beginResetModel();
    m_matchings = std::move(matchings);
    endResetModel();
}

QModelIndex MatchingsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex MatchingsModel::parent(const QModelIndex&) const
{
    // Every cell is top-level, matching index(), which refuses a valid parent.
    return QModelIndex();
}

int MatchingsModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children; without the parent test, the table would seem to repeat below each
    // of its cells.
    if (m_matchings == nullptr || parent.isValid()) {
        return 0;
    }
    return std::clamp<int>(m_matchings->count, 0, quorva::database::Matchings::MaxMatchings);
}

int MatchingsModel::columnCount(const QModelIndex& parent) const
{
    return m_matchings != nullptr && !parent.isValid() ? ColumnCount : 0;
}

QString MatchingsModel::coordinateText(std::int32_t q21)
{
    // Q21 has 21 fraction bits, and 2097152 is 2^21: a raw 3145728 gives "1.50000".
    return QString::number(static_cast<double>(q21) / 2097152.0, 'f', 5);
}

QString MatchingsModel::rotationText(std::int32_t q15Radians)
{
    // Q15 has 15 fraction bits, and 32768 is 2^15: a raw 16384 is 0.5 radians, shown as 28.6479
    // with the degree sign.
    const double degrees = static_cast<double>(q15Radians) / 32768.0 * 180.0 / std::numbers::pi;
    return QStringLiteral("%1").arg(degrees, 0, 'g', 6) + QChar(0xB0);
}

QVariant MatchingsModel::data(const QModelIndex& index, int role) const
{
    // The row test also covers null matchings, because rowCount() is then 0, so the access below
    // needs no check of its own.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return QVariant();
    }
    const quorva::database::Matching& matching =
        m_matchings->Matching[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        // Objects without a template are not singled out: the cell shows the number of NoTemplate.
        return static_cast<int>(matching.TemplateID);
    case 1:
        return coordinateText(matching.PositionX);
    case 2:
        return coordinateText(matching.PositionY);
    case 3:
        return rotationText(matching.Rotation);
    default:
        return QVariant();
    }
}

QVariant MatchingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return QVariant();
    }
    // Row numbers start at 1, while the model's rows and the object indexes start at 0.
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    switch (section) {
    case 0:
        return tr("Template ID");
    case 1:
        return tr("X coordinate");
    case 2:
        return tr("Y coordinate");
    case 3:
        return tr("Rotation");
    default:
        return QVariant();
    }
}

} // namespace tirsel::visualizers
