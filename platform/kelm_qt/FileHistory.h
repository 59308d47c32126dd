#pragma once

#include "platform/kelm_qt/FileHistory2.h"

namespace kelm::qt {

// The configuration client names the same recent-files history without its version suffix.
using FileHistory = FileHistory2;

} // namespace kelm::qt
