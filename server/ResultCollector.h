#pragma once

#include <vector>

#include "server/ObjectResult.h"

namespace quorva::database {
class Database;
struct Matchings;
} // namespace quorva::database

namespace quorva::com::server {

// Turns a frame's matchings into the values the robot outputs report, looking the templates up
// in the database. A template that is gone (replaced by a SetDatabase after the frame was
// matched) reports zeros, as an object without template does.
class ResultCollector {
public:
    static std::vector<ObjectResult> collect(const quorva::database::Matchings& matchings,
                                             const quorva::database::Database& database);

    // The matchings alone, template values left at zero.
    static std::vector<ObjectResult> positions(const quorva::database::Matchings& matchings);
};

} // namespace quorva::com::server
