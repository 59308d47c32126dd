#pragma once

#include <QAbstractItemView>
#include <vector>

namespace kelm::qt::colorrangefinder {

// Shows the colours of an HSV range: the hues of the range from top to bottom against the
// saturations from left to right at the range's highest value, and below them a strip of the
// range's values. A hue range whose lower bound lies above its upper bound runs through 0
// degrees. An item view without a model, so it takes the views' selection mode and frame.
class ColorBox : public QAbstractItemView {
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);

    // The range as SpinBoxGroup::ranges() gives it: hue minimum and maximum in degrees, then
    // saturation and value minimum and maximum in percent. Other sizes show nothing.
    void updateColors(const std::vector<int>& ranges);
    const std::vector<int>& colors() const { return m_ranges; }

    // The colour drawn at a point of the viewport (invalid outside the drawn areas).
    QColor colorAt(const QPoint& point) const;

    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QRect visualRect(const QModelIndex& index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    QRect planeArea() const;
    QRect valueArea() const;

    std::vector<int> m_ranges;
};

} // namespace kelm::qt::colorrangefinder
