#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;

namespace kelm::qt::gui::widgets {

// An integer spin box with a label in front of it.
class LabeledSpinBox : public QWidget {
    Q_OBJECT

public:
    explicit LabeledSpinBox(QWidget* parent = nullptr);

    void setLabel(const QString& text);
    QString label() const;
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setValue(int value);
    int value() const;
    QSpinBox* spinBox() const { return m_spinBox; }

signals:
    void valueChanged(int value);

private:
    QLabel* m_label;
    QSpinBox* m_spinBox;
};

} // namespace kelm::qt::gui::widgets
