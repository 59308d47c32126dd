#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "client/Client.h"
#include "vision/database/Comparator.h"

class QDoubleSpinBox;

namespace dolvane::windows::settings::database {

// A copy of the client's current comparator with its parameters, taken under the client's data
// lock: a connect or a configuration change replaces the comparator object, so the pages never
// read it through a reference. Null when the database holds none.
std::unique_ptr<quorva::database::Comparator>
currentComparator(quorva::com::client::Client& client);

// The maximum outer contour error, a Q30 value, as the spin boxes show it (four decimals) and
// back (saturating at 2^31 - 1).
double maxErrorShown(std::int32_t stored);
std::int32_t maxErrorStored(double shown);
// Sets up a maximum-error spin box for the stored value, with its tool tip.
void loadMaxErrorBox(QDoubleSpinBox* box, std::int32_t stored);

// The largest angle difference, Q15 radians, in whole degrees and back.
int anglesShown(std::int32_t stored);
std::int32_t anglesStored(int degrees);

} // namespace dolvane::windows::settings::database
