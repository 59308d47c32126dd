/*
 * Moves a database's full state into a detached copy and back. Both directions hold the database's
 * configuration mutex across all their calls, so configuration, comparator and templates belong
 * together.
 */
#include "vision/io/serialization/DatabaseContents.h"

#include "vision/Exception.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/Database.h"

namespace quorva::io::serialization {

DatabaseContents DatabaseContents::capture(const database::Database& database)
{
    // Held until the return, so no change made under this mutex can fall between the three reads.
    concurrent::Lock lock(database.configMutex());
    DatabaseContents contents;
    contents.config = database.getConfig();
    contents.comparator = database.comparatorCopy();
    contents.templates = database.templates();
    return contents;
}

void DatabaseContents::applyTo(database::Database& database) const
{
    // All checks run before the lock and the first setter, so refused contents leave the database
    // untouched.
    if (config.implementation == nullptr) {
        throw Exception("No comparator selected.");
    }
    if (templates.size() > static_cast<std::size_t>(database::Database::MaxTemplates)) {
        throw Exception("Too many templates: at most 32 are allowed.");
    }
    for (const database::Template& templ : templates) {
        // Counts of 0 and 100 pass; -1 and 101 are refused.
        if (templ.InnerContourCount < 0 ||
            templ.InnerContourCount > database::Template::MaxInnerContours) {
            throw Exception("Too many inner contours in a template: at most 100 are allowed.");
        }
    }
    // The mutex is re-entrant: holding it across the three calls makes them one change for
    // every reader of the database.
    concurrent::Lock lock(database.configMutex());
    // Has to come first: a changed entry replaces the comparator, which would discard parameters
    // set earlier.
    database.setConfig(config);
    if (comparator != nullptr) {
        database.setComparatorConfig(*comparator);
    }
    database.setTemplates(templates);
}

} // namespace quorva::io::serialization
