// The record descriptions themselves: every field's place, binary width and XML format, listed
// by a visitor of their own and compared with tables written from the record layouts. A slipped
// width or fixed-point format shows here by name before it shows as a wrong byte elsewhere.
#include "vision/io/serialization/RecordDescription.h"
#include "vision/analysis/AnalyzerConfig.h"
#include "vision/database/Template.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/TemplateFields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lister stands in the descriptions' namespace, so that it finds them as the visitors do.
namespace quorva::io::serialization {

// Both sides of a comparison are plain text, so a table row such as ROI/X, i16, int reads like the
// layout it checks. The defaulted equality needs all three strings to match.
struct Listed {
    std::string path;   // groups and the element name, joined by '/'
    std::string width;  // of the binary form
    std::string format; // of the XML text
    friend bool operator==(const Listed&, const Listed&) = default;
};

// Lives beside Listed so that GoogleTest finds it by argument-dependent lookup and prints a failed
// row as text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Listed& f)
{
    return out << f.path << " " << f.width << " " << f.format;
}

// Lists the fields of a description in the order it visits them. Fixed arrays are listed as far
// as the record's counts say; a list's item is listed once.
class FieldLister {
public:
    // The visitor takes values as const and stores nothing into the record, so it declares itself
    // as one that does not read.
    static constexpr bool Reading = false;

    // Rows gather in m_listed, which is not cleared between calls, and a copy is returned. Use a
    // fresh lister for each record, or the second listing starts with the rows of the first.
    template <typename Record> std::vector<Listed> list(const Record& record)
    {
        describe(*this, record);
        return m_listed;
    }

    // The width comes from the member's own type and not from its value: an int16_t member that
    // becomes int32_t turns "i16" into "i32" and fails its row.
    template <typename T>
    void field(std::string_view name, const T&, FieldFormat format = AsInteger)
    {
        add(name, widthOf<T>(), formatOf(format));
    }
    // The point arrives as one packed 32-bit integer, but it is listed as its two 16-bit
    // coordinates.
    void point(std::string_view name, std::int32_t, FieldFormat format)
    {
        add(name, "i16,i16", formatOf(format));
    }
    // Neither the entry pointer nor the factory is touched, so a record whose pointer is null can
    // be listed too.
    template <typename Entry, typename Factory>
    void entry(std::string_view name, const Entry*, Factory& (*)(), const char*)
    {
        add(name, "string", "entry");
    }
    // The name is part of the path only while the body runs. Without the pop, the fields after the
    // group would carry its prefix as well.
    template <typename Body> void group(std::string_view name, Body&& body)
    {
        m_path.emplace_back(name);
        body();
        m_path.pop_back();
    }
    // The upper bound goes into the format text, as in "count 0..100", so a changed limit fails
    // the table just as a changed width does.
    template <typename T> void count(std::string_view name, T, std::int32_t maximum, const char*)
    {
        add(name, widthOf<T>(), numbered("count 0..", maximum));
    }
    // The body runs once on the blank item, whatever the vector holds, so the rows do not depend
    // on the record's content. An empty group name adds no level to the path, and the pop is then
    // skipped under the same condition.
    template <typename Item, typename Body>
    void list(std::string_view countName, std::string_view groupName, const std::vector<Item>&,
              std::int32_t maximum, const char*, Excess, Body&& body, const Item& blank = Item())
    {
        add(countName, "i32", numbered("count 0..", maximum));
        if (!groupName.empty()) {
            m_path.emplace_back(groupName);
        }
        body(blank);
        if (!groupName.empty()) {
            m_path.pop_back();
        }
    }
    // The number of vertices varies, so the width names it as n instead of taking it from the
    // value.
    template <typename Polygon>
    void vertices(std::string_view name, const Polygon&, FieldFormat format)
    {
        add(name, "i32 + n x i16,i16", formatOf(format));
    }
    // N is part of the array's type, so the table also pins the number of points: 15 of them give
    // "i32 + 15 x i16,i16".
    template <std::size_t N>
    void points(std::string_view name, const std::array<std::int32_t, N>&, FieldFormat format,
                const char*)
    {
        add(name, numbered("i32 + ", N) + " x i16,i16", formatOf(format));
    }

private:
    // bool has to be asked for first: it counts as an integral type and would otherwise be listed
    // as an unsigned number. For int16_t the last branch gives "i" and 8 * 2, so "i16"; a type
    // that is not integral does not compile.
    template <typename T> static std::string widthOf()
    {
        if constexpr (std::is_same_v<T, bool>) {
            return "bool";
        } else if constexpr (std::is_same_v<T, std::string>) {
            return "string";
        } else {
            static_assert(std::is_integral_v<T>);
            std::string width = std::is_signed_v<T> ? "i" : "u";
            width += std::to_string(8 * sizeof(T));
            return width;
        }
    }
    static std::string formatOf(FieldFormat format)
    {
        switch (format.kind) {
        case FieldFormat::Kind::Integer:
            return "int";
        case FieldFormat::Kind::Unsigned:
            return "unsigned";
        case FieldFormat::Kind::Fixed:
            return numbered("Q", format.fractionBits);
        }
        // Reached only for a kind without a case above. No table holds "?", so such a field fails
        // its row.
        return "?";
    }
    // Text and number joined by appending: GCC 12 at -O3 warns about a literal + std::string.
    template <typename Number> static std::string numbered(std::string_view text, Number number)
    {
        std::string joined(text);
        joined += std::to_string(number);
        return joined;
    }
    // The prefix is made of the groups open at this moment: Q1 visited inside K1 inside
    // LensCorrectionParams becomes "LensCorrectionParams/K1/Q1".
    void add(std::string_view name, std::string width, std::string format)
    {
        std::string path;
        for (const std::string& group : m_path) {
            path += group;
            path += '/';
        }
        path += name;
        m_listed.push_back({std::move(path), std::move(width), std::move(format)});
    }

    // The groups open now, outermost first. Pushes and pops are paired, so it is empty again after
    // a complete listing.
    std::vector<std::string> m_path;
    std::vector<Listed> m_listed;
};

} // namespace quorva::io::serialization

namespace {

namespace ser = quorva::io::serialization;
using ser::FieldLister;
using ser::Listed;

// Runs to the end of the longer list, so a missing row and an extra one are both reported. The two
// length checks must end the function, because the index would be out of range in the next step; a
// differing row only records a failure and the comparison goes on.
void expectListed(const std::vector<Listed>& listed, const std::vector<Listed>& table)
{
    for (std::size_t i = 0; i < std::max(listed.size(), table.size()); ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        ASSERT_LT(i, listed.size()) << "missing: " << table[i];
        ASSERT_LT(i, table.size()) << "extra: " << listed[i];
        EXPECT_EQ(listed[i], table[i]);
    }
}

// Rows are compared by position, so the order of the table is checked along with the names.
TEST(RecordDescription, AnalyzerConfigListsEveryFieldWithItsWidthAndFormat)
{
    const std::vector<Listed> table = {
        {"PolygonExtractor", "string", "entry"},
        {"MinPolygonSize", "i32", "Q15"},
        {"MaxPolygonSize", "i32", "Q15"},
        {"MaxPolygonError", "i16", "Q15"},
        {"AllowNestedObjects", "bool", "int"},
        {"PerformLensCorrection", "bool", "int"},
        {"LensCorrectionParams/K1/Q1", "i32", "Q30"},
        {"LensCorrectionParams/K1/Q2", "i32", "Q30"},
        {"LensCorrectionParams/K1/Q3", "i32", "Q30"},
        {"LensCorrectionParams/K1/Q4", "i32", "Q30"},
        {"ClippingFrame/Top/Size", "i16", "Q14"},
        {"ClippingFrame/Top/Active", "bool", "int"},
        {"ClippingFrame/Right/Size", "i16", "Q14"},
        {"ClippingFrame/Right/Active", "bool", "int"},
        {"ClippingFrame/Bottom/Size", "i16", "Q14"},
        {"ClippingFrame/Bottom/Active", "bool", "int"},
        {"ClippingFrame/Left/Size", "i16", "Q14"},
        {"ClippingFrame/Left/Active", "bool", "int"},
        {"ROI/X", "i16", "int"},
        {"ROI/Y", "i16", "int"},
        {"ROI/Width", "i16", "int"},
        {"ROI/Height", "i16", "int"},
    };
    expectListed(FieldLister().list(quorva::analysis::AnalyzerConfig()), table);
}

// The rows of an outline below its element; inner contours repeat them.
std::vector<Listed> polygonRows(const std::string& at)
{
    // The prefix is put straight before the name, so the caller has to end it with '/'.
    return {
        {at + "Position", "i16,i16", "Q14"},
        {at + "Length", "i32", "Q15"},
        {at + "Left", "i16", "Q14"},
        {at + "Top", "i16", "Q14"},
        {at + "Right", "i16", "Q14"},
        {at + "Bottom", "i16", "Q14"},
        {at + "Points", "i32 + n x i16,i16", "Q14"},
    };
}

// Shared by the plain and the rotated descriptor of a template, which differ only in the prefix.
std::vector<Listed> descriptorRows(const std::string& at)
{
    return {
        {at + "Frequencies", "i32 + 15 x i16,i16", "Q15"},
        {at + "Rotation", "i32", "Q15"},
        {at + "PolygonLength", "i32", "Q15"},
    };
}

// The fold over the comma operator appends the parts from left to right, which keeps the rows in
// visiting order.
template <typename... Parts> std::vector<Listed> joined(const Parts&... parts)
{
    std::vector<Listed> rows;
    (rows.insert(rows.end(), parts.begin(), parts.end()), ...);
    return rows;
}

TEST(RecordDescription, TemplateListsEveryFieldWithItsWidthAndFormat)
{
    quorva::database::Template templ;
    templ.InnerContourCount = 1; // lists one inner contour's fields
    const std::vector<Listed> table = joined(
        std::vector<Listed>{
            {"ID", "i32", "int"},
            {"GripPoint", "i16,i16", "Q15"},
            {"GripHeight", "i32", "Q15"},
            {"GripRotation", "i32", "Q15"},
            {"Rotation", "i32", "Q15"},
            {"Height", "i32", "Q15"},
        },
        polygonRows("Polygon/"),
        std::vector<Listed>{
            {"InnerContours/ConsiderInnerContours", "bool", "int"},
            {"InnerContours/InnerContourCount", "i32", "count 0..100"},
        },
        polygonRows("InnerContours/InnerContour/Polygon/"),
        std::vector<Listed>{
            {"InnerContours/IsActive", "bool", "int"},
            {"InnerContours/Length", "i32", "Q15"},
            {"InnerContours/Distance", "i32", "Q28"},
            {"InnerContours/Angle", "i32", "Q15"},
            {"InnerContours/FirstInnerContourAngle", "i32", "Q15"},
        },
        descriptorRows("FourierDescriptor/"), descriptorRows("FourierDescriptorRotated/"));
    expectListed(FieldLister().list(templ), table);
}

} // namespace
