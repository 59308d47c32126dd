// Whole-pipeline recognition on synthetic images: analyzer -> database -> divider (-> analyzer).

#include "tests/vision/database/RecognitionScenes.h"

namespace quorva::database::recognition {
namespace {

using RecognitionTest = RecognitionFixture;

// Compares the reported rotation and positions with values computed in double from where the
// shapes were drawn.
TEST_F(RecognitionTest, TurnedPlateIsRecognisedWithRotationAndGripPoint)
{
    const Transform::Matrix m = worldMatrix();
    // The first row of the matrix is (1.299, -0.75), so this angle is -30 degrees.
    const double transformAngle = std::atan2(m[1], m[0]);
    // The angles reach all four quadrants and pass the half turn, where a rotation can change
    // sign.
    for (double degrees : {0.0, 37.0, 90.0, 143.0, 180.0, 217.0, 300.0}) {
        SCOPED_TRACE(degrees);
        const double turn = degrees * Degree;
        const Vec2 at{400, 300};
        Scene scene;
        scene.add(plate().placed(turn, at))
            .add(triangle().placed(20 * Degree, {150, 330}))
            .add(disc().placed(0.0, {150, 120}));
        const Results::Result& result = pipeline.run(scene);
        const analysis::Frame& frame = *result.frame;
        ASSERT_EQ(frame.ObjectCount, 3);
        ASSERT_EQ(result.matchings.count, 3);

        const int plateIndex = objectAt(scene, frame, scene.shapes()[0]);
        const int triangleIndex = objectAt(scene, frame, scene.shapes()[1]);
        const int discIndex = objectAt(scene, frame, scene.shapes()[2]);
        ASSERT_GE(plateIndex, 0);
        ASSERT_GE(triangleIndex, 0);
        ASSERT_GE(discIndex, 0);
        const Matching& plateMatch =
            result.matchings.Matching[static_cast<std::size_t>(plateIndex)];
        EXPECT_EQ(plateMatch.TemplateID, 1);
        EXPECT_GT(plateMatch.Confidence, 0);
        EXPECT_EQ(result.matchings.Matching[static_cast<std::size_t>(triangleIndex)].TemplateID, 2);
        const Matching& discMatch = result.matchings.Matching[static_cast<std::size_t>(discIndex)];
        EXPECT_EQ(discMatch.TemplateID, -1);

        // Rotation against the learned orientation, in world orientation.
        const double rotation = plateMatch.Rotation / 32768.0;
        // Subtracting -30 degrees adds 30: a plate turned by 37 degrees is expected 67 degrees
        // past its learned rotation.
        const double expected = plateRotation + turn - transformAngle;
        // The remainder folds the difference into -pi to pi, so two angles a full turn apart count
        // as equal. At 300 degrees the expectation is the learned rotation plus 330, and a report
        // of the learned rotation minus 30 passes.
        EXPECT_NEAR(std::remainder(rotation - expected, 2 * Pi), 0.0, 1.5 * Degree);

        // Grip point: the plate's centre plus the grip offset turned with the plate.
        const double pixel = 1.0 / 320.0;
        const Vec2 centre = scene.toQ14(test::perimeterCentroid(scene.shapes()[0].outline()));
        // The grip offset is given in the template's orientation, so the learned rotation is added
        // to the turn. The transform's angle is left out because toWorld() applies the whole
        // matrix afterwards.
        const double gripTurn = plateRotation + turn;
        // Dividing by 2^14 brings the Q14 centre to image units before the turned offset is added.
        // For a grip turn of 90 degrees the offset (0.06, -0.03) becomes (0.03, 0.06).
        const double gu = centre.x / 16384.0 + GripPoint.x * std::cos(gripTurn) -
                          GripPoint.y * std::sin(gripTurn);
        const double gv = centre.y / 16384.0 + GripPoint.x * std::sin(gripTurn) +
                          GripPoint.y * std::cos(gripTurn);
        double wx = 0;
        double wy = 0;
        toWorld(m, gu, gv, wx, wy);
        // Comes to 2.25 / 320 * 2097152, about 14746 in Q21.
        const double tolerance = 1.5 * 1.5 * pixel * 2097152.0; // 1.5 pixels, world scale 1.5
        EXPECT_NEAR(plateMatch.PositionX, wx, tolerance);
        EXPECT_NEAR(plateMatch.PositionY, wy, tolerance);

        // The unmatched disc is reported at its centre.
        const Vec2 discCentre = scene.toQ14(test::perimeterCentroid(scene.shapes()[2].outline()));
        // No template means no grip offset, so the centre alone goes through the matrix.
        toWorld(m, discCentre.x / 16384.0, discCentre.y / 16384.0, wx, wy);
        EXPECT_NEAR(discMatch.PositionX, wx, tolerance);
        EXPECT_NEAR(discMatch.PositionY, wy, tolerance);
    }
}

TEST_F(RecognitionTest, ObjectTouchingTheBorderIsClippedAndUnmatched)
{
    Scene scene;
    // The first plate spans x from -15 to 125 and so crosses the left edge; the second, from 330
    // to 470, is whole. As both have the same shape and angle, the border explains the different
    // outcome.
    scene.add(plate().placed(0.0, {55, 240})).add(plate().placed(0.0, {400, 240}));
    const Results::Result& result = pipeline.run(scene);
    const analysis::Frame& frame = *result.frame;
    // Clipping moves the outline's centre inwards, and it must stay within the 8 pixels that
    // objectAt() allows.
    const int border = objectAt(scene, frame, scene.shapes()[0]);
    const int inside = objectAt(scene, frame, scene.shapes()[1]);
    ASSERT_GE(inside, 0);
    EXPECT_EQ(result.matchings.Matching[static_cast<std::size_t>(inside)].TemplateID, 1);
    ASSERT_EQ(frame.ObjectCount, 2);
    ASSERT_GE(border, 0);
    const int clipped = border;
    EXPECT_TRUE(frame.Objects[static_cast<std::size_t>(clipped)].Clipped);
    EXPECT_EQ(result.matchings.Matching[static_cast<std::size_t>(clipped)].TemplateID, -1);
}

TEST_F(RecognitionTest, PlatesJoinedByABridgeAreCutApartWhenTheDividerIsOn)
{
    Scene scene;
    const Vec2 left{230, 240};
    // The left plate ends at x = 300 and the right one starts at 304. The bridge, 8 wide around
    // 302, runs from 298 to 306 and overlaps each plate by 2 pixels, which joins them.
    const Vec2 right{230 + 140 + 4, 240};
    scene.add(plate().placed(0.0, left))
        .add(plate().placed(0.0, right))
        .add(Shape::rectangle(8, 6).placed(0.0, {302, 240}));
    // The joined outline is longer than the default limit of an object.
    analysis::AnalyzerConfig config = pipeline.analyzer.getConfig();
    config.MaxPolygonSize = 120000;
    pipeline.analyzer.setConfig(config);

    // The run without the divider proves that the image really gives one joined object that
    // matches no template. Its result lives in a block of its own because the next run may move
    // the stored results.
    pipeline.setDivider(false);
    {
        const Results::Result& result = pipeline.run(scene);
        ASSERT_EQ(result.frame->ObjectCount, 1);
        EXPECT_EQ(result.matchings.Matching[0].TemplateID, -1);
        EXPECT_FALSE(result.frame->BrokenUp);
    }

    // Scene, templates and analyzer settings stay the same, so the switch alone accounts for the
    // two matched plates.
    pipeline.setDivider(true);
    const Results::Result& result = pipeline.run(scene);
    const analysis::Frame& frame = *result.frame;
    EXPECT_TRUE(frame.BrokenUp);
    EXPECT_TRUE(frame.ReAnalyzed);
    EXPECT_GE(frame.Cuts.Count, 1);
    const int leftIndex = objectAt(scene, frame, scene.shapes()[0]);
    const int rightIndex = objectAt(scene, frame, scene.shapes()[1]);
    ASSERT_GE(leftIndex, 0);
    ASSERT_GE(rightIndex, 0);
    EXPECT_EQ(result.matchings.Matching[static_cast<std::size_t>(leftIndex)].TemplateID, 1);
    EXPECT_EQ(result.matchings.Matching[static_cast<std::size_t>(rightIndex)].TemplateID, 1);
    EXPECT_TRUE(frame.Objects[static_cast<std::size_t>(leftIndex)].Cropped);
    EXPECT_TRUE(frame.Objects[static_cast<std::size_t>(rightIndex)].Cropped);
}

} // namespace
} // namespace quorva::database::recognition
