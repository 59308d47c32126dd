/*
 * Puts a label and a spin box in one row and forwards each call to them; no value is kept here.
 */
#include "platform/kelm_qt/gui/widgets/LabeledSpinBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace kelm::qt::gui::widgets {

LabeledSpinBox::LabeledSpinBox(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_spinBox(new QSpinBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_spinBox);
    // A mnemonic such as "&Width" in the label then moves the focus to the spin box.
    m_label->setBuddy(m_spinBox);
    connect(m_spinBox, &QSpinBox::valueChanged, this, &LabeledSpinBox::valueChanged);
}

void LabeledSpinBox::setLabel(const QString& text)
{
    m_label->setText(text);
}

QString LabeledSpinBox::label() const
{
    return m_label->text();
}

void LabeledSpinBox::setMinimum(int minimum)
{
    m_spinBox->setMinimum(minimum);
}

void LabeledSpinBox::setMaximum(int maximum)
{
    m_spinBox->setMaximum(maximum);
}

void LabeledSpinBox::setValue(int value)
{
    // QSpinBox clamps to its limits, 0 to 99 by default, so set wider limits before the value.
    m_spinBox->setValue(value);
}

int LabeledSpinBox::value() const
{
    return m_spinBox->value();
}

} // namespace kelm::qt::gui::widgets
