#pragma once

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <memory>

#include "testtool/tasks/core/TestData.h"

namespace tirsel::tasks::core {

// An image of a test project with up to two outcomes: the result of the last run through a
// camera server and the reference the user accepted. Owned by the project.
class TestRecord {
public:
    // Identifier of a record that has none yet (a record being read from a file).
    static constexpr std::uint32_t NoId = 0xFFFFFFFFu;

    // A record of the image file at sourcePath, named after the file's base name (the text
    // between the last "/" and the last "."; "New record" when there is none). Throws
    // std::invalid_argument for an empty path.
    TestRecord(std::uint32_t recordId, const QString& sourcePath,
               std::shared_ptr<quorva::image::Image> recordImage);
    // An empty record without id, texts, image or outcomes.
    TestRecord();

    std::shared_ptr<quorva::image::Image> image() const { return m_image; }
    void setImage(std::shared_ptr<quorva::image::Image> recordImage);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& sourceFile() const { return m_sourceFile; }
    void setSourceFile(const QString& path) { m_sourceFile = path; }

    // The outcome of that kind (Reference, else the result).
    TestData& data(int kind) { return kind == Reference ? reference : result; }
    const TestData& data(int kind) const { return kind == Reference ? reference : result; }

    // The outcome of that kind is complete.
    bool hasData(int kind) const { return data(kind).isComplete(); }
    std::shared_ptr<quorva::image::Image> dataImage(int kind) const { return data(kind).image; }
    std::shared_ptr<quorva::analysis::Frame> dataFrame(int kind) const { return data(kind).frame; }
    std::shared_ptr<quorva::database::Matchings> dataMatchings(int kind) const
    {
        return data(kind).matchings;
    }
    // Replaces frame and matchings of that outcome (empty pointers clear them).
    void setAnalysisData(int kind, std::shared_ptr<quorva::database::Matchings> matchings,
                         std::shared_ptr<quorva::analysis::Frame> frame);
    // Replaces the image of that outcome.
    void setImageData(int kind, std::shared_ptr<quorva::image::Image> image);

    // Unique within the project; names the record's images in the project file.
    std::uint32_t id = NoId;
    TestData result;
    TestData reference;

private:
    std::shared_ptr<quorva::image::Image> m_image;
    QString m_name;
    QString m_sourceFile;
};

} // namespace tirsel::tasks::core

Q_DECLARE_METATYPE(tirsel::tasks::core::TestRecord*)
