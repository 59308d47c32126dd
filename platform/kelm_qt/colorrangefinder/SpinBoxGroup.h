#pragma once

#include <QWidget>
#include <vector>

class QDoubleSpinBox;
class QSpinBox;

namespace kelm::qt::colorrangefinder {

// Six spin boxes for an HSV colour range: lower and upper hue in whole degrees (0 to 359),
// lower and upper saturation and value in percent (0 to 100, one decimal).
//
// valuesChanged() follows every change of a bound, also by setRanges; editingFinished() only
// follows the user's own edits (an arrow step, or a typed value once Return or the focus loss
// ends it), never setRanges, so a page that reloads the bounds pushes nothing.
class SpinBoxGroup : public QWidget {
    Q_OBJECT

public:
    explicit SpinBoxGroup(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Sets the six bounds at once (hue in degrees, rounded to whole degrees; saturation and
    // value in percent, clamped to the boxes' ranges); emits valuesChanged() once.
    void setRanges(double hueMin, double hueMax, double satMin, double satMax, double valMin,
                   double valMax);

    int hueMin() const;
    int hueMax() const;
    double satMin() const;
    double satMax() const;
    double valMin() const;
    double valMax() const;
    // Hue minimum, hue maximum, saturation minimum, saturation maximum, value minimum, value
    // maximum, each rounded to a whole number.
    std::vector<int> ranges() const;

    QSpinBox* hueMinBox() const { return m_hueMin; }
    QSpinBox* hueMaxBox() const { return m_hueMax; }
    QDoubleSpinBox* satMinBox() const { return m_satMin; }
    QDoubleSpinBox* satMaxBox() const { return m_satMax; }
    QDoubleSpinBox* valMinBox() const { return m_valMin; }
    QDoubleSpinBox* valMaxBox() const { return m_valMax; }

signals:
    void valuesChanged();
    void editingFinished();

private:
    void onBoxChanged();

    QSpinBox* m_hueMin;
    QSpinBox* m_hueMax;
    QDoubleSpinBox* m_satMin;
    QDoubleSpinBox* m_satMax;
    QDoubleSpinBox* m_valMin;
    QDoubleSpinBox* m_valMax;
    bool m_setting = false;
};

} // namespace kelm::qt::colorrangefinder
