#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "testtool/project/ProjectContents.h"
#include "vision/image/Image.h"

class QImageReader;

namespace kelm::zip {
class Unzip;
}
namespace quorva::io::serialization {
class XmlReader;
}

namespace tirsel::project {

// Reads a test project archive into a ProjectContents without touching any live project.
// Archives are untrusted: entry counts and sizes, record counts and image sizes are bounded,
// record identifiers must be unique, and entries are only looked up by names built from them.
class ProjectReader {
public:
    static constexpr std::int32_t MaxTestRecords = 65536;
    // config.xml and one record's three images.
    static constexpr std::int64_t MaxEntries = 1 + 3 * static_cast<std::int64_t>(MaxTestRecords);
    static constexpr std::uint64_t MaxConfigBytes = 256u * 1024u * 1024u;
    static constexpr std::uint64_t MaxImageEntryBytes = 96u * 1024u * 1024u;

    // Called before each record's images are read (progress), and for each record problem that
    // does not end the load (the text is the complete warning).
    using RecordStarted = std::function<void(const tirsel::tasks::core::TestRecord&)>;
    using Warning = std::function<void(const QString& text)>;

    // Reads config.xml and the record images. Throws ProjectException with the user's text for
    // a failure that ends the load; a record whose images cannot be read keeps its XML data and
    // is reported through warning.
    static ProjectContents read(const kelm::zip::Unzip& archive, const RecordStarted& recordStarted,
                                const Warning& warning);
    // The two steps of read: config.xml (failures throw), then the images of every record.
    static ProjectContents readDocument(const kelm::zip::Unzip& archive);
    // The contents of config.xml's text, without images. Throws ProjectException.
    static ProjectContents readConfig(std::string text);
    static void readRecordImages(const kelm::zip::Unzip& archive, ProjectContents& contents,
                                 const RecordStarted& recordStarted, const Warning& warning);

    // Parses config.xml and positions the reader inside "Client" (everything before it read).
    static void enterClientSection(quorva::io::serialization::XmlReader& reader,
                                   const std::string& configText);

    // The image of an entry; empty when optional and absent. A missing required entry throws
    // kelm::zip::Exception; bytes that are no image, or an image too large, throw
    // quorva::image::ImageException.
    static std::shared_ptr<quorva::image::Image>
    readZipImage(const kelm::zip::Unzip& archive, const QString& name, bool optional = false);
    // Decodes the reader's image after checking the size its header gives, so that no pixel
    // memory is spent on a picture that is refused anyway. Throws quorva::image::ImageException.
    static std::shared_ptr<quorva::image::Image> decodeImage(QImageReader& reader);
};

} // namespace tirsel::project
