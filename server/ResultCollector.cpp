/*
 * Copies a frame's matchings into plain result records in two passes: the geometry and template id
 * first, then the values of those templates the database still knows.
 */
#include "server/ResultCollector.h"

#include "vision/database/Database.h"
#include "vision/database/Matchings.h"

namespace quorva::com::server {

std::vector<ObjectResult> ResultCollector::positions(const quorva::database::Matchings& matchings)
{
    // A negative count gives an empty result and one above MaxMatchings is cut to it, so the loop
    // below stays inside the Matching array.
    const std::int16_t count = matchings.count < 0 ? 0
                               : matchings.count > quorva::database::Matchings::MaxMatchings
                                   ? quorva::database::Matchings::MaxMatchings
                                   : matchings.count;
    std::vector<ObjectResult> results(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const quorva::database::Matching& m = matchings.Matching[i];
        results[i].templateId = m.TemplateID;
        results[i].positionX = m.PositionX;
        results[i].positionY = m.PositionY;
        results[i].rotation = m.Rotation;
    }
    return results;
}

std::vector<ObjectResult> ResultCollector::collect(const quorva::database::Matchings& matchings,
                                                   const quorva::database::Database& database)
{
    std::vector<ObjectResult> results = positions(matchings);
    for (ObjectResult& r : results) {
        // Objects without a template are not looked up and keep the zeros that ObjectResult starts
        // with, so they stay in the list at their own place.
        if (r.templateId < 0) {
            continue;
        }
        // A template removed since the frame was matched reports an unmatched object's values.
        database.visitTemplate(r.templateId, [&r](const quorva::database::Template& t) {
            r.height = t.Height;
            r.gripRotation = t.GripRotation;
            r.gripHeight = t.GripHeight;
        });
    }
    return results;
}

} // namespace quorva::com::server
