#include "platform/kelm_core/memory/ByteArray.h"
#include "platform/kelm_core/memory/ByteArrayConst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kelm::core::memory::ByteArray;
using kelm::core::memory::ByteArrayConst;

TEST(ByteArrayTest, ContentStaysNulTerminatedThroughEveryChange)
{
    ByteArray bytes;
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_STREQ(bytes.constData_s(), "");

    bytes.append("abc", 3);
    bytes.append("de", 2);
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_STREQ(bytes.constData_s(), "abcde");

    bytes.resize(2);
    EXPECT_EQ(bytes.size(), 2u);
    EXPECT_STREQ(bytes.constData_s(), "ab");

    bytes.resize(4);
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(bytes.constData(), "ab\0\0", 5), 0);

    bytes.clear();
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_STREQ(bytes.constData_s(), "");
}

TEST(ByteArrayTest, RawDataViewCopiesNothingAndAnOwnedCopyIsIndependent)
{
    char buffer[] = {'x', 'y', 'z'};
    const ByteArrayConst view = ByteArrayConst::fromRawData(buffer, sizeof buffer);
    EXPECT_EQ(view.constData(), buffer);
    EXPECT_EQ(view.size(), 3u);

    ByteArray copy(view);
    buffer[0] = 'q';
    EXPECT_STREQ(copy.constData_s(), "xyz");
    EXPECT_TRUE(ByteArrayConst::fromRawData(nullptr, 5).isEmpty());
}

} // namespace
