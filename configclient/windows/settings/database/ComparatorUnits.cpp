/*
 * Converts comparator parameters between stored fixed-point integers and the values shown in the
 * settings panels, and hands those panels a private copy of the current comparator.
 */
#include "configclient/windows/settings/database/ComparatorUnits.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <cmath>
#include <numbers>

#include "configclient/windows/settings/LengthScale.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::windows::settings::database {

std::unique_ptr<quorva::database::Comparator> currentComparator(quorva::com::client::Client& client)
{
    // The returned copy is complete before this lock is released.
    quorva::concurrent::Lock lock(client.dataLock);
    return client.database.comparatorCopy();
}

double maxErrorShown(std::int32_t stored)
{
    return std::ldexp(static_cast<double>(stored), -30);
}

std::int32_t maxErrorStored(double shown)
{
    // With four decimals the box's upper limit rounds to 2.0, which scales to 2^31, one more than
    // an int32 holds; hence the saturation.
    return LengthScale::saturate(std::ldexp(shown, 30) + 0.5);
}

void loadMaxErrorBox(QDoubleSpinBox* box, std::int32_t stored)
{
    // Set before the value: at Qt's default two decimals, 0.001 would be rounded to 0.
    box->setDecimals(4);
    box->setRange(0.0, std::ldexp(2147483647.0, -30));
    box->setSingleStep(0.001);
    box->setValue(maxErrorShown(stored));
    box->setToolTip(
        QCoreApplication::translate(
            "dolvane::windows::settings::database::AdvancedCompCtrls",
            "Value: %1, Range: [0 - %2]\nSpecifies the maximum allowed error between\ntwo outer "
            "contours to be considered as equal.\nThis error is an abstract value typically "
            "laying\nin the range from 0.001 to 0.1.")
            .arg(QString::number(box->value(), 'f', 4), QString::number(box->maximum(), 'g')));
}

int anglesShown(std::int32_t stored)
{
    const double degrees = std::ldexp(static_cast<double>(stored), -15) * 180.0 / std::numbers::pi;
    return LengthScale::saturate(std::floor(degrees + 0.5));
}

std::int32_t anglesStored(int degrees)
{
    // 90 degrees gives 51471.85, stored as 51472; anglesShown turns that into 90.0003 and rounds
    // it back to 90.
    return LengthScale::saturate(std::ldexp(degrees * std::numbers::pi / 180.0, 15) + 0.5);
}

} // namespace dolvane::windows::settings::database
