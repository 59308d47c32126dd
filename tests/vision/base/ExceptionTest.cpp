/*
 * Checks the version fields together with the text built from them, and that the library's
 * exceptions can be handled through their base classes.
 */
#include <gtest/gtest.h>

#include "vision/Exception.h"
#include "vision/Version.h"
#include "vision/camera/CameraException.h"
#include "vision/io/com/ComException.h"
#include "vision/io/serialization/SerializationException.h"

namespace {

TEST(VersionTest, TextComposedFromFields)
{
    const auto& v = quorva::Version::singleton();
    EXPECT_EQ(v.major(), 1);
    EXPECT_EQ(v.minor(), 7);
    EXPECT_EQ(v.patch(), 0);
    EXPECT_EQ(v.build(), 20111227);
    EXPECT_EQ(v.text(), "1.7.0 Build 20111227");
}

TEST(ExceptionTest, DerivedExceptionsAreCaughtAsTheirBases)
{
    try {
        // An exception that is not an IOException would escape this handler and fail the test.
        throw quorva::io::serialization::SerializationException("broken body.");
    } catch (const quorva::io::IOException& e) {
        EXPECT_STREQ(e.what(), "broken body.");
    }
    EXPECT_THROW(throw quorva::io::com::ComException("x"), quorva::Exception);
    EXPECT_THROW(throw quorva::camera::CameraException("x"), std::exception);
}

} // namespace
