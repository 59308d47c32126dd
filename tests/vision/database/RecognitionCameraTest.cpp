// The recognition scene fed through the still-image camera's override and its capture thread.

#include <chrono>

#include <gtest/gtest.h>

#include "tests/vision/database/RecognitionScenes.h"
#include "vision/camera/Camera.h"

namespace quorva::database::recognition {
namespace {

using RecognitionCameraTest = RecognitionFixture;

TEST_F(RecognitionCameraTest, OverrideImageArrivesWithItsCounterAndIsRecognised)
{
    Scene scene;
    scene.add(plate().placed(37 * Degree, {400, 300}))
        .add(triangle().placed(0.0, {150, 330}))
        .add(disc().placed(0.0, {150, 120}));
    // The camera is given a pointer to this image, so it is declared first and outlives the
    // camera.
    const image::Image grey = scene.grey();

    camera::Camera camera;
    // The fixture has already linked the analyzer to the database, divider and results, so this
    // one link completes the path.
    camera.addListener(&pipeline.analyzer);
    camera.open();
    const std::uint8_t counter = camera.overrideImageSource(&grey);
    EXPECT_NE(counter, camera::Camera::NoOverride);
    // Frames with other counters may come first; waitFor() passes over them and moves the matching
    // result out, so frames that arrive later cannot change it.
    const auto result = pipeline.results.waitFor(counter, std::chrono::seconds(20));
    camera.close();
    camera.removeListener(&pipeline.analyzer);

    ASSERT_NE(result, nullptr) << "no processed frame carried the override counter";
    const analysis::Frame& frame = *result->frame;
    ASSERT_EQ(frame.ObjectCount, 3);
    const int plateIndex = objectAt(scene, frame, scene.shapes()[0]);
    const int triangleIndex = objectAt(scene, frame, scene.shapes()[1]);
    const int discIndex = objectAt(scene, frame, scene.shapes()[2]);
    ASSERT_GE(plateIndex, 0);
    ASSERT_GE(triangleIndex, 0);
    ASSERT_GE(discIndex, 0);
    // 1 and 2 are the IDs learned in SetUp(). The disc was in the learning scene too, but no
    // template was made from it, hence -1.
    EXPECT_EQ(result->matchings.Matching[static_cast<std::size_t>(plateIndex)].TemplateID, 1);
    EXPECT_EQ(result->matchings.Matching[static_cast<std::size_t>(triangleIndex)].TemplateID, 2);
    EXPECT_EQ(result->matchings.Matching[static_cast<std::size_t>(discIndex)].TemplateID, -1);
}

} // namespace
} // namespace quorva::database::recognition
