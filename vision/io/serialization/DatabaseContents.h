#pragma once

#include <memory>
#include <vector>

#include "vision/database/Comparator.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Template.h"

namespace quorva::database {
class Database;
}

namespace quorva::io::serialization {

// Everything a template database body carries, apart from any live database: the configuration
// (comparator entry and transform), a comparator of that entry with its parameters, and the
// templates. Bodies are read into it completely and checked before a database takes them, and
// written from a copy taken under the database's locks.
struct DatabaseContents {
    database::DatabaseConfig config;
    std::unique_ptr<database::Comparator> comparator;
    std::vector<database::Template> templates;

    // A copy of the database's configuration, comparator and templates, taken under its
    // configuration mutex.
    static DatabaseContents capture(const database::Database& database);

    // Hands the contents to the database as one step under its configuration mutex: the
    // configuration (which replaces the comparator when the entry changes), the comparator's
    // parameters and the templates. Throws quorva::Exception before anything changes when the
    // contents do not fit (no comparator entry, more than 32 templates, a template with an inner
    // contour count outside 0..100).
    void applyTo(database::Database& database) const;
};

} // namespace quorva::io::serialization
