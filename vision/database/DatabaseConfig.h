#pragma once

#include "vision/database/ComparatorFactory.h"
#include "vision/database/Transform.h"

namespace quorva::database {

// The database's configuration: which comparator it uses and the image-to-robot transform.
struct DatabaseConfig {
    // Entry of ComparatorFactory (travels by its name); the first registered entry by default.
    const ComparatorFactory::Implementation* implementation =
        ComparatorFactory::singleton().first();
    database::Transform transform;
};

} // namespace quorva::database
