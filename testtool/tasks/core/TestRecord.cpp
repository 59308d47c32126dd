/*
 * Builds test records and replaces the parts of their outcomes. Both setters pick the outcome
 * through data(), so a kind other than Reference writes to the result.
 */
#include "testtool/tasks/core/TestRecord.h"

#include <stdexcept>

namespace tirsel::tasks::core {

namespace {

// Only the last dot ends the name: "/img/part.01.png" has its slash at 4 and dot at 12, which
// gives the 7 characters "part.01".
QString recordName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // At least one character must stand between slash and dot, so "/.png" gets the default name,
    // and so does "a.png", which has no slash.
    if (slash < 0 || dot < 0 || slash > dot - 2) {
        return QStringLiteral("New record");
    }
    return path.mid(slash + 1, dot - slash - 1);
}

} // namespace

TestRecord::TestRecord(std::uint32_t recordId, const QString& sourcePath,
                       std::shared_ptr<quorva::image::Image> recordImage)
    : id(recordId), m_image(std::move(recordImage)), m_sourceFile(sourcePath)
{
    if (sourcePath.isEmpty()) {
        throw std::invalid_argument("Test record cannot be created from null or empty string.");
    }
    m_name = recordName(sourcePath);
}

TestRecord::TestRecord() = default;

void TestRecord::setImage(std::shared_ptr<quorva::image::Image> recordImage)
{
    m_image = std::move(recordImage);
}

// The outcome's image stays as it was; hasData() turns true only once setImageData() has supplied
// one too.
void TestRecord::setAnalysisData(int kind, std::shared_ptr<quorva::database::Matchings> matchings,
                                 std::shared_ptr<quorva::analysis::Frame> frame)
{
    TestData& target = data(kind);
    target.matchings = std::move(matchings);
    target.frame = std::move(frame);
}

void TestRecord::setImageData(int kind, std::shared_ptr<quorva::image::Image> image)
{
    data(kind).image = std::move(image);
}

} // namespace tirsel::tasks::core
