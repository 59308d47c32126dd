/*
 * Ties the configuration file's component sections to the vision components in two ways. The four
 * single-component functions return callbacks that hold a reference and ask the component for its
 * values only when the callback runs, so they serve both loading and saving. The snapshot function
 * gathers the values first and returns writers that touch only those copies. Both ways write
 * through the same serialization functions, so the section layout does not depend on which one is
 * used.
 */
#include "server/ComponentSections.h"

#include <exception>
#include <memory>

#include "vision/analysis/Analyzer.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/Camera.h"
#include "vision/database/Database.h"
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseContents.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace quorva::com::server {

namespace xml = quorva::io::serialization;
using xml::XmlReader;
using xml::XmlWriter;

ConfigFile::Section ComponentSections::camera(quorva::camera::Camera& camera)
{
    // The callbacks capture a reference, so the camera must outlive the returned section.
    return {[&camera](XmlWriter& w) {
                quorva::camera::CameraConfig config;
                try {
                    config = camera.getConfig();
                } catch (const std::exception&) {
                    // Closed: the defaults it will be opened with.
                }
                xml::writeCameraConfig(w, config);
            },
            [&camera](XmlReader& r) { camera.setConfig(xml::readCameraConfig(r)); }};
}

ConfigFile::Section ComponentSections::analyzer(quorva::analysis::Analyzer& analyzer)
{
    return {[&analyzer](XmlWriter& w) { xml::writeAnalyzerConfig(w, analyzer.getConfig()); },
            [&analyzer](XmlReader& r) { analyzer.setConfig(xml::readAnalyzerConfig(r)); }};
}

ConfigFile::Section ComponentSections::database(quorva::database::Database& database)
{
    return {[&database](XmlWriter& w) {
                xml::writeDatabaseSection(w, xml::DatabaseContents::capture(database));
            },
            [&database](XmlReader& r) { xml::readDatabaseSection(r).applyTo(database); }};
}

ConfigFile::Section ComponentSections::divider(quorva::breakup::PolygonDivider& divider)
{
    return {[&divider](XmlWriter& w) { xml::writeBreakupConfig(w, divider.getConfig()); },
            [&divider](XmlReader& r) { divider.setConfig(xml::readBreakupConfig(r)); }};
}

ConfigFile::Components ComponentSections::snapshot(quorva::camera::Camera& camera,
                                                   const quorva::analysis::Analyzer& analyzer,
                                                   const quorva::database::Database& database,
                                                   const quorva::breakup::PolygonDivider& divider)
{
    // When getConfig throws, the assignment never happens and this default-constructed value is
    // what gets written.
    quorva::camera::CameraConfig cameraConfig;
    try {
        cameraConfig = camera.getConfig();
    } catch (const std::exception&) {
        // Closed: the defaults it will be opened with.
    }
    // Only the write members are filled. ConfigFile skips an empty callback, so loading with these
    // components would leave all four vision components unchanged.
    ConfigFile::Components components;
    components.camera.write = [cameraConfig](XmlWriter& w) {
        xml::writeCameraConfig(w, cameraConfig);
    };
    components.analyzer.write = [config = analyzer.getConfig()](XmlWriter& w) {
        xml::writeAnalyzerConfig(w, config);
    };
    // A std::function copies its captures when it is copied; sharing one const object keeps copies
    // of the returned Components from duplicating the database contents.
    auto contents =
        std::make_shared<const xml::DatabaseContents>(xml::DatabaseContents::capture(database));
    components.database.write = [contents](XmlWriter& w) {
        xml::writeDatabaseSection(w, *contents);
    };
    components.divider.write = [config = divider.getConfig()](XmlWriter& w) {
        xml::writeBreakupConfig(w, config);
    };
    return components;
}

} // namespace quorva::com::server
