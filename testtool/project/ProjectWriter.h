#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "vision/image/Image.h"

namespace kelm::zip {
class Zip;
}

namespace tirsel::project {

class Project;
class ProgressReport;

// Writes a test project to its file (*.kzr): a zip archive of config.xml (names, camera settings
// with the password protected, the client's configuration copies, the records and their
// outcomes) and the record images as PNG. The archive goes to a temporary file in the target's
// folder that replaces the target only once it is complete, so a failed save leaves the old
// file; the images are made one at a time while the archive is written, so that a save holds
// one PNG at a time. The save's progress and its warnings reach the user as it goes on.
class ProjectWriter {
public:
    explicit ProjectWriter(Project& project);

    // Writes the project to file. Throws ProjectException when the file could not be written
    // (the old one stays). False when the file was written but does not hold everything the
    // project does: a record that could not be stored, or a text with characters that the file
    // cannot hold.
    bool save(const QFileInfo& file);

    // config.xml as text; the texts that the file cannot hold as they are go to unstorable.
    QByteArray buildDocument(QStringList& unstorable);

    // Adds the image as the PNG entry name. Refuses (kelm::zip::Exception) an image that has no
    // picture; the PNG itself is made when the archive is written, after started() is called.
    static void writeZipImage(kelm::zip::Zip& archive,
                              std::shared_ptr<const quorva::image::Image> image,
                              const QString& name, const std::function<void()>& started = {});

private:
    void writeArchive(const QString& path, const QByteArray& document, ProgressReport& progress,
                      QStringList& failed);
    void addRecordImages(kelm::zip::Zip& archive, ProgressReport& progress, QStringList& failed);

    Project& m_project;
};

} // namespace tirsel::project
