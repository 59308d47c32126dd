/*
 * Checks how a still image camera turns its image into a black and white one, and how it handles
 * replacement images. One group of tests calls the static binarize function directly with a
 * hand-made image and configuration, so it needs no open camera. The other group uses a fixture
 * that opens a fresh camera for each test, then overrides the image or applies a configuration,
 * and grabs to see the effect. Uniformly filled images make a whole result checkable with one
 * expected byte, while two tests use varied pixels to catch mistakes in position. Several tests
 * rely on the default threshold window of 128 to 255.
 */
#include "vision/camera/unreal/StillImgCam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "vision/camera/CameraException.h"
#include "vision/camera/CameraFactory.h"
#include "vision/image/Image.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::camera::CameraConfig;
using quorva::camera::CameraException;
using quorva::camera::unreal::StillImgCam;
using quorva::image::Image;

// The defaults describe a single-channel grey image; colour tests must pass channels, format and
// colour space together.
Image filledImage(std::int16_t width, std::int16_t height, std::uint8_t value,
                  std::uint8_t channels = 1, std::int32_t format = Image::FormatGrey,
                  std::int32_t colourSpace = Image::ColourSpaceGrey)
{
    Image image(width, height, channels, format, colourSpace);
    image.fill(value);
    return image;
}

// An image without data fails the check. The size is not judged here, so tests that care about
// dimensions compare them separately.
bool allBytesAre(const Image& image, std::uint8_t value)
{
    const std::uint8_t* data = image.data();
    return data != nullptr && std::all_of(data, data + image.sizeInBytes(),
                                          [value](std::uint8_t b) { return b == value; });
}

// Texts of the "Camera" logger's entries, oldest first.
std::vector<std::string> cameraLog()
{
    // The logger is reached through a singleton shared by the whole process, so entries of earlier
    // tests may be included. Tests should look at the newest entry, not at the total.
    std::vector<std::string> texts;
    for (const auto& entry :
         quorva::logging::Logging::singleton().getLogger("Camera").snapshot().entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

// The test framework builds a new fixture object for every test, so overrides and settings made on
// the camera in one test do not reach the next.
class StillImgCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorva::logging::Logging::singleton().setLogToConsole(false);
        camera.open();
    }

    // Grabs once and returns the binarized image (never null for an open camera).
    const Image& grabBinarized()
    {
        Image* original = nullptr;
        Image* binarized = nullptr;
        camera.grab(original, binarized);
        // An ASSERT macro cannot be used here, because it returns without a value and this
        // function returns a reference. A null result is therefore reported but not stopped, and
        // callers must keep the camera open.
        EXPECT_NE(binarized, nullptr);
        return *binarized;
    }

    StillImgCam camera;
};

TEST(CameraFactoryTest, OnlyEntryIsTheStillImageCamera)
{
    const auto& factory = quorva::camera::CameraFactory::singleton();
    ASSERT_EQ(factory.entries().size(), 1u);
    const auto* entry = factory.find("Still Image Camera (640x480)");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, factory.first());
    EXPECT_EQ(entry->identifier(), 0);
    EXPECT_EQ(entry->description(), "Virtual camera providing a single still image.");
    // The same name in lower case finds nothing, which fixes the lookup as case-sensitive.
    EXPECT_EQ(factory.find("still image camera (640x480)"), nullptr);

    auto camera = factory.create(entry);
    ASSERT_NE(dynamic_cast<StillImgCam*>(camera.get()), nullptr);
}

// Other tests lean on these numbers: with the window 128 to 255, grey 100 becomes 0 and grey 200
// becomes 255 without any explicit threshold.
TEST(CameraConfigTest, DefaultsSelectTheFirstEntry)
{
    const CameraConfig config;
    EXPECT_EQ(config.implementation, quorva::camera::CameraFactory::singleton().first());
    EXPECT_EQ(config.TriggerMode, 0);
    EXPECT_EQ(config.ShutterTime, 20000);
    EXPECT_EQ(config.Gain, 3);
    EXPECT_EQ(config.ThresholdLow, 128);
    EXPECT_EQ(config.ThresholdHigh, 255);
    EXPECT_EQ(config.LowerValH, 64);
    EXPECT_EQ(config.GreaterValH, 196);
    EXPECT_EQ(config.LowerValS, 64);
    EXPECT_EQ(config.GreaterValS, 196);
    EXPECT_EQ(config.LowerValV, 64);
    EXPECT_EQ(config.GreaterValV, 196);
    EXPECT_FALSE(config.Invert);
}

TEST_F(StillImgCamTest, OpenGivesBlackStillImageOfFixedSize)
{
    EXPECT_TRUE(camera.isOpen());
    EXPECT_EQ(camera.getWidth(), 640);
    EXPECT_EQ(camera.getHeight(), 480);

    // Without this the grab would leave the original pointer null, and the checks on it below
    // could not run.
    camera.setOriginalImageEnabled(true);
    Image* original = nullptr;
    Image* binarized = nullptr;
    camera.grab(original, binarized);
    ASSERT_NE(original, nullptr);
    ASSERT_NE(binarized, nullptr);
    EXPECT_EQ(original->width(), 640);
    EXPECT_EQ(original->height(), 480);
    EXPECT_EQ(original->channels(), 1);
    EXPECT_TRUE(allBytesAre(*original, 0));
    EXPECT_EQ(binarized->width(), 640);
    EXPECT_EQ(binarized->height(), 480);
    EXPECT_EQ(binarized->channels(), 1);
    EXPECT_TRUE(allBytesAre(*binarized, 0));
}

TEST_F(StillImgCamTest, OriginalImageOnlyWhileEnabled)
{
    Image* original = nullptr;
    Image* binarized = nullptr;
    camera.grab(original, binarized);
    EXPECT_EQ(original, nullptr);
    EXPECT_NE(binarized, nullptr);

    camera.setOriginalImageEnabled(true);
    camera.grab(original, binarized);
    EXPECT_NE(original, nullptr);

    // The pointer still holds the image of the previous grab, so this step shows that grab writes
    // null into it and does not merely leave it untouched.
    camera.setOriginalImageEnabled(false);
    camera.grab(original, binarized);
    EXPECT_EQ(original, nullptr);
}

TEST_F(StillImgCamTest, ClosedCameraGrabsNothing)
{
    camera.close();
    Image* original = nullptr;
    Image* binarized = nullptr;
    // With the original image enabled, a null original can only come from the camera being closed.
    camera.setOriginalImageEnabled(true);
    camera.grab(original, binarized);
    EXPECT_EQ(original, nullptr);
    EXPECT_EQ(binarized, nullptr);
}

// Every grey value against the threshold window, with and without inversion.
TEST(StillImgCamBinarizeTest, GreyValuesAgainstThresholdTable)
{
    struct Row {
        std::uint8_t low;
        std::uint8_t high;
        bool invert;
        std::uint8_t grey;
        std::uint8_t expected;
    };
    // Both ends of the window are inclusive: for 50 to 100, grey 50 and 100 give 255 while 49 and
    // 101 give 0. Inversion swaps the two results, so grey 101 then gives 255.
    const Row rows[] = {
        {128, 255, false, 0, 0},
        {128, 255, false, 127, 0},
        {128, 255, false, 128, 255},
        {128, 255, false, 255, 255},
        {128, 255, true, 0, 255},
        {128, 255, true, 255, 0},
        {50, 100, false, 49, 0},
        {50, 100, false, 50, 255},
        {50, 100, false, 100, 255},
        {50, 100, false, 101, 0},
        {50, 100, true, 75, 0},
        {50, 100, true, 101, 255},
        {0, 0, false, 0, 255},
        {0, 0, false, 1, 0},
        {255, 255, false, 255, 255},
        {0, 255, false, 17, 255},
        {0, 255, true, 17, 0},
        // An empty window (low above high) holds no grey value.
        {200, 100, false, 150, 0},
        {200, 100, false, 200, 0},
        {200, 100, true, 150, 255},
        {200, 100, true, 0, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("low " + std::to_string(row.low) + " high " + std::to_string(row.high) +
                     " invert " + std::to_string(row.invert) + " grey " + std::to_string(row.grey));
        CameraConfig config;
        config.ThresholdLow = row.low;
        config.ThresholdHigh = row.high;
        config.Invert = row.invert;
        const Image still = filledImage(640, 480, row.grey);
        // Starts as a default-constructed image, so the size and channel checks below show that
        // binarize sets up its output itself.
        Image binarized;
        StillImgCam::binarize(still, binarized, config);
        EXPECT_EQ(binarized.width(), 640);
        EXPECT_EQ(binarized.height(), 480);
        EXPECT_EQ(binarized.channels(), 1);
        EXPECT_TRUE(allBytesAre(binarized, row.expected));
    }
}

// Every grey value 0-255 at every position of the fast path and of the pixel-by-pixel tail,
// against the rule written out, for the kinds of threshold window: low below, equal to and above
// high, windows touching 0 and 255, each also inverted.
TEST(StillImgCamBinarizeTest, EveryGreyValueFollowsTheRuleForEveryKindOfWindow)
{
    struct Row {
        const char* name;
        std::uint8_t low;
        std::uint8_t high;
    };
    const Row rows[] = {
        {"default", 128, 255},     {"inner window", 50, 100},  {"single value", 77, 77},
        {"only 0", 0, 0},          {"only 255", 255, 255},     {"everything", 0, 255},
        {"up to 1", 0, 1},         {"from 254", 254, 255},     {"empty window", 200, 100},
        {"empty at ends", 255, 0}, {"empty by one", 101, 100},
    };
    // 128 + 32 + 16 + 15 pixels per row: a step of four 32-pixel blocks, a 32-pixel block, a
    // 16-pixel block and a tail of 15, the widths of the fast paths. The rows start at every
    // grey value, so each value meets every position of the blocks and of the tail.
    constexpr std::int16_t Width = 191;
    // The 256 rows are needed so that each column runs through all grey values. The sum wraps in
    // the cast: at row 200, column 100 it is 300, stored as 44.
    Image still(Width, 256);
    for (std::int32_t y = 0; y < 256; ++y) {
        for (std::int32_t x = 0; x < Width; ++x) {
            still.data()[y * Width + x] = static_cast<std::uint8_t>(x + y);
        }
    }
    // One image serves all rows, since each copy below overwrites all of its 191 bytes.
    Image rowImage(Width, 1);
    for (const Row& row : rows) {
        for (const bool invert : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (invert ? ", inverted" : ""));
            CameraConfig config;
            config.ThresholdLow = row.low;
            config.ThresholdHigh = row.high;
            config.Invert = invert;
            // Row by row, so that every row is its own image with its own tail.
            for (std::int32_t y = 0; y < 256; ++y) {
                std::copy(still.data() + y * Width, still.data() + (y + 1) * Width,
                          rowImage.data());
                Image binarized;
                StillImgCam::binarize(rowImage, binarized, config);
                // Must stop the test on failure, because the loop below reads Width bytes from the
                // result.
                ASSERT_EQ(binarized.sizeInBytes(), Width);
                for (std::int32_t x = 0; x < Width; ++x) {
                    const std::uint8_t g = rowImage.data()[x];
                    const bool inside = row.low <= g && g <= row.high;
                    // The inequality acts as an exclusive or. For the window 200 to 100 no value
                    // is inside, so the result is 0 throughout, and 255 throughout when inverted.
                    const std::uint8_t expected = inside != invert ? 255 : 0;
                    // The conversion to int makes the message show a number; an 8-bit value would
                    // be streamed as a character.
                    ASSERT_EQ(binarized.data()[x], expected) << "grey " << int{g} << " at " << x;
                }
            }
        }
    }
}

// Uniform images cannot reveal swapped or smeared pixels, so here neighbours differ. The values
// sit on and next to both limits: 100 and 200 are kept as 255, while 90 and 201 become 0.
TEST(StillImgCamBinarizeTest, EachPixelIsThresholdedOnItsOwn)
{
    Image still(4, 2);
    const std::uint8_t grey[] = {0, 90, 100, 101, 150, 200, 201, 255};
    std::copy(std::begin(grey), std::end(grey), still.data());
    CameraConfig config;
    config.ThresholdLow = 100;
    config.ThresholdHigh = 200;
    Image binarized;
    StillImgCam::binarize(still, binarized, config);
    const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 255, 255, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(binarized.data(), binarized.data() + 8), expected);
}

// Only the first width * height bytes count: the first plane of a planar image, the first
// third of the bytes of an interleaved one.
TEST(StillImgCamBinarizeTest, ColourImageThresholdsItsFirstPlaneBytes)
{
    struct Row {
        const char* name;
        std::int32_t format;
        std::int32_t colourSpace;
    };
    const Row rows[] = {{"planar HSV", Image::FormatPlanar, Image::ColourSpaceHsv},
                        {"interleaved RGB", Image::FormatInterleaved, Image::ColourSpaceRgb}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image still(640, 480, 3, row.format, row.colourSpace);
        // For 640x480 this is 307200, so the first 307200 bytes are 255 and the other 614400 are
        // 0. Reading beyond the first part, or averaging channels, would bring zeros into the
        // result. In the interleaved case these bytes are all three channels of the first 102400
        // pixels, not one channel of every pixel.
        const std::int32_t plane = still.pixelCount();
        std::fill(still.data(), still.data() + plane, std::uint8_t{255});
        std::fill(still.data() + plane, still.data() + 3 * plane, std::uint8_t{0});
        Image binarized;
        StillImgCam::binarize(still, binarized, CameraConfig());
        EXPECT_EQ(binarized.channels(), 1);
        EXPECT_EQ(binarized.sizeInBytes(), plane);
        EXPECT_TRUE(allBytesAre(binarized, 255));
    }
}

TEST(StillImgCamBinarizeTest, BinarizedImageFollowsTheStillImageSize)
{
    // Starts with 100 bytes of the wrong shape, so the 15 bytes expected afterwards prove that an
    // output image in use is resized, not just filled.
    Image binarized(10, 10);
    const Image still = filledImage(3, 5, 255);
    StillImgCam::binarize(still, binarized, CameraConfig());
    EXPECT_EQ(binarized.width(), 3);
    EXPECT_EQ(binarized.height(), 5);
    EXPECT_EQ(binarized.sizeInBytes(), 15);
    EXPECT_TRUE(allBytesAre(binarized, 255));
}

TEST_F(StillImgCamTest, OverrideReplacesStillImageAndNullRestoresBlack)
{
    camera.setOriginalImageEnabled(true);
    Image white = filledImage(640, 480, 255);
    camera.overrideImage(&white);
    white.fill(0); // the camera keeps its own copy
    EXPECT_TRUE(allBytesAre(grabBinarized(), 255));

    camera.overrideImage(nullptr);
    EXPECT_TRUE(allBytesAre(grabBinarized(), 0));
    // Passing null brings back the black image but still counts as an override, so the flag stays
    // true.
    EXPECT_TRUE(camera.isImageSourceOverridden());
}

TEST_F(StillImgCamTest, ColourOverrideKeepsChannelsFormatAndColourSpace)
{
    camera.setOriginalImageEnabled(true);
    // The value 200 lies inside the default window, so the grab must yield an unchanged
    // three-channel original next to a single-channel result of 255.
    const Image hsv = filledImage(640, 480, 200, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
    camera.overrideImage(&hsv);
    Image* original = nullptr;
    Image* binarized = nullptr;
    camera.grab(original, binarized);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->channels(), 3);
    EXPECT_EQ(original->format(), Image::FormatPlanar);
    EXPECT_EQ(original->colourSpace(), Image::ColourSpaceHsv);
    EXPECT_TRUE(allBytesAre(*original, 200));
    ASSERT_NE(binarized, nullptr);
    EXPECT_EQ(binarized->channels(), 1);
    EXPECT_TRUE(allBytesAre(*binarized, 255));
}

TEST_F(StillImgCamTest, WrongSizeOverrideIsRefusedAndKeepsPreviousImage)
{
    // White is set first because the refused image is black, as is the initial one. A final result
    // of 255 can then only mean that the previous override survived.
    const Image white = filledImage(640, 480, 255);
    camera.overrideImage(&white);

    const Image small = filledImage(320, 240, 0);
    try {
        camera.overrideImage(&small);
        FAIL() << "a 320 x 240 image was taken";
    } catch (const CameraException& e) {
        EXPECT_STREQ(e.what(), "New still image has wrong dimension 320x240, expected 640x480.");
    }
    // The same text must reach both the exception and the log. The list is oldest first, so back()
    // is the entry just written, and the check for an empty list has to come before it.
    const auto log = cameraLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "New still image has wrong dimension 320x240, expected 640x480.");
    EXPECT_TRUE(allBytesAre(grabBinarized(), 255));
}

TEST_F(StillImgCamTest, OverrideWithoutPixelBytesIsRefused)
{
    const Image white = filledImage(640, 480, 255);
    camera.overrideImage(&white);
    // Width and height are the expected ones, but zero channels give 640 * 480 * 0 = 0 bytes, so
    // comparing dimensions alone would let this image through.
    const Image noChannels(640, 480, 0);
    EXPECT_THROW(camera.overrideImage(&noChannels), CameraException);
    EXPECT_TRUE(allBytesAre(grabBinarized(), 255));
}

// The image is overridden once and only the configuration changes between grabs, so each new
// result must come from thresholding the kept image again. Grey 100 is below the default low limit
// of 128 and gives 0, meets a low limit of 100 and gives 255, then turns back to 0 when inverted.
TEST_F(StillImgCamTest, ThresholdsAreReadAtEveryGrab)
{
    const Image grey = filledImage(640, 480, 100);
    camera.overrideImage(&grey);
    EXPECT_TRUE(allBytesAre(grabBinarized(), 0));

    CameraConfig config;
    config.ThresholdLow = 100;
    camera.applyConfig(config);
    EXPECT_EQ(camera.getConfig().ThresholdLow, 100);
    EXPECT_TRUE(allBytesAre(grabBinarized(), 255));

    // The local configuration still carries the low limit of 100, so inversion is the single
    // difference from the previous grab.
    config.Invert = true;
    camera.applyConfig(config);
    EXPECT_TRUE(allBytesAre(grabBinarized(), 0));
}

} // namespace
