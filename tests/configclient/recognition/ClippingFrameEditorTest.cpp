// Clipping-frame geometry of the recognition view: bands and edges under a point, the side a
// click switches, and edges dragged anywhere, also far beyond the image.

#include <QTest>

#include "configclient/tasks/recognition/ClippingFrameEditor.h"

using dolvane::tasks::recognition::ClippingFrameEditor;
using quorva::analysis::ClippingFrameConfig;

// Data-driven checks of pure coordinate arithmetic, needing neither a window nor an event loop.
// Positions are measured from the image centre, with x reaching 16384 at the side borders and y
// scaled by the same factor, so its limit depends on the aspect ratio. Each test starts from a
// default ClippingFrameConfig, whose four sides are active and 819 deep, and the expected numbers
// build on those defaults. Sides are bit values, so one int can hold a corner as two sides, and 0
// stands for none.
class ClippingFrameEditorTest : public QObject {
    Q_OBJECT

private slots:
    void sizesOfTheImage();
    void hover_data();
    void hover();
    void clickSwitchesFirstSide_data();
    void clickSwitchesFirstSide();
    void drag_data();
    void drag();
};

void ClippingFrameEditorTest::sizesOfTheImage()
{
    // Half the height uses the scale of the width: 16384 * 480 / 640 = 12288. For 1280 x 1024 the
    // exact value is 13107.2, expected as 13107.
    const ClippingFrameEditor vga(640, 480);
    QCOMPARE(vga.halfHeight(), 12288);
    QCOMPARE(vga.tolerance(), 123);
    QCOMPARE(vga.innerEdge(ClippingFrameConfig{}, ClippingFrameEditor::Top), 819 - 12288);
    const ClippingFrameEditor large(1280, 1024);
    QCOMPARE(large.halfHeight(), 13107);
}

void ClippingFrameEditorTest::hover_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("edge");
    using E = ClippingFrameEditor;
    QTest::newRow("centre") << 0 << 0 << 0 << 0;
    // The top inner edge lies at 819 - 12288 = -11469. The tolerance is inclusive, and within it
    // the band counts as hit even though the point is already past the edge, towards the centre.
    QTest::newRow("on the top edge, within the tolerance") << 0 << -11469 + 123 << E::Top << E::Top;
    QTest::newRow("just beyond the tolerance") << 0 << -11469 + 124 << 0 << 0;
    // The right inner edge is at 16384 - 819 = 15565, so x = 16000 lies in the right band but 435
    // away from its edge, too far to grab it. The top edge can still be grabbed there, as its line
    // runs on through the corner.
    QTest::newRow("top edge line beyond the right edge")
        << 16000 << -11469 << (E::Top | E::Right) << E::Top;
    QTest::newRow("inside the left band") << -16000 << 0 << E::Left << 0;
    QTest::newRow("top-left corner") << -16300 << -12200 << (E::Top | E::Left) << 0;
    QTest::newRow("on the right edge") << 16384 - 819 << 100 << E::Right << E::Right;
    QTest::newRow("on the bottom edge") << 0 << 12288 - 819 - 50 << E::Bottom << E::Bottom;
}

void ClippingFrameEditorTest::hover()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, bands);
    QFETCH(int, edge);
    const auto hover = ClippingFrameEditor(640, 480).hover(ClippingFrameConfig{}, x, y);
    QCOMPARE(hover.bands, bands);
    QCOMPARE(hover.edge, edge);
}

void ClippingFrameEditorTest::clickSwitchesFirstSide_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("switched");
    using E = ClippingFrameEditor;
    // The corner rows pin the precedence top, right, bottom, left: a click switches one side even
    // where two bands overlap.
    QTest::newRow("top-left corner") << (E::Top | E::Left) << E::Top;
    QTest::newRow("top-right corner") << (E::Top | E::Right) << E::Top;
    QTest::newRow("bottom-right corner") << (E::Bottom | E::Right) << E::Right;
    QTest::newRow("bottom-left corner") << (E::Bottom | E::Left) << E::Bottom;
    QTest::newRow("left band") << E::Left << E::Left;
    QTest::newRow("no band") << 0 << 0;
}

void ClippingFrameEditorTest::clickSwitchesFirstSide()
{
    QFETCH(int, bands);
    QFETCH(int, switched);
    ClippingFrameConfig frame;
    // The return value tells whether a side was switched, so a click outside the bands must give
    // false and leave all four active.
    QCOMPARE(ClippingFrameEditor::toggle(frame, bands), switched != 0);
    for (const int side : {1, 2, 4, 8}) {
        QCOMPARE(ClippingFrameEditor::side(frame, side).Active, side != switched);
    }
}

void ClippingFrameEditorTest::drag_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("size");
    using E = ClippingFrameEditor;
    // The size is the distance from the image border to the pointer: -10000 + 12288 = 2288 for the
    // top, 16384 - 15000 = 1384 for the right. A pointer outside the image gives a negative size,
    // which is kept.
    QTest::newRow("top inward") << E::Top << 0 << -10000 << 2288;
    QTest::newRow("top above the image edge") << E::Top << 0 << -12388 << -100;
    QTest::newRow("right") << E::Right << 15000 << 0 << 1384;
    QTest::newRow("bottom") << E::Bottom << 0 << 12000 << 288;
    // 20000 + 16384 = 36384 exceeds 16 bits and is held at 32767.
    QTest::newRow("left beyond the right edge") << E::Left << 20000 << 0 << 32767;
    // Without saturation these wrap to the other end of 16 bits.
    QTest::newRow("left far right saturates") << E::Left << 32767 << 0 << 32767;
    QTest::newRow("right far left saturates") << E::Right << -32768 << 0 << 32767;
    QTest::newRow("top far up fits 16 bits") << E::Top << 0 << -32768 << -20480;
    QTest::newRow("bottom far up saturates") << E::Bottom << 0 << -32768 << 32767;
    QTest::newRow("left far left stays negative") << E::Left << -32768 << 0 << -16384;
}

void ClippingFrameEditorTest::drag()
{
    QFETCH(int, side);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, size);
    ClippingFrameConfig frame;
    ClippingFrameEditor(640, 480).drag(frame, side, x, y);
    QCOMPARE(int{ClippingFrameEditor::side(frame, side).Size}, size);
    // A drag may change only the side it was given; the others must keep the default depth.
    for (const int other : {1, 2, 4, 8}) {
        if (other != side) {
            QCOMPARE(int{ClippingFrameEditor::side(frame, other).Size}, 819);
        }
    }
}

QTEST_GUILESS_MAIN(ClippingFrameEditorTest)

#include "ClippingFrameEditorTest.moc"
