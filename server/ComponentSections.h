#pragma once

#include "server/ConfigFile.h"

namespace quorva::camera {
class Camera;
}
namespace quorva::analysis {
class Analyzer;
}
namespace quorva::database {
class Database;
}
namespace quorva::breakup {
class PolygonDivider;
}

namespace quorva::com::server {

// The vision components' sections of config.xml, bound to the live components: each reader
// reads its whole section into a record and only then hands it to the component.
class ComponentSections {
public:
    // The open camera's configuration, or the defaults while it is closed; a read record is
    // handed to setConfig (which opens a closed camera).
    static ConfigFile::Section camera(quorva::camera::Camera& camera);
    static ConfigFile::Section analyzer(quorva::analysis::Analyzer& analyzer);
    static ConfigFile::Section database(quorva::database::Database& database);
    static ConfigFile::Section divider(quorva::breakup::PolygonDivider& divider);

    // Writers of every section over copies of the components' values taken now, so the file can
    // be written afterwards without touching (or locking) the components.
    static ConfigFile::Components snapshot(quorva::camera::Camera& camera,
                                           const quorva::analysis::Analyzer& analyzer,
                                           const quorva::database::Database& database,
                                           const quorva::breakup::PolygonDivider& divider);
};

} // namespace quorva::com::server
