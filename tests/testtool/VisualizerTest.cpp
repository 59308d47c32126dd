// The result visualizers offscreen: show requests through the signal hub reach the right page and
// are drawn (the widget is grabbed and its pixels checked), the matchings table's texts, the
// image scaled into a larger view, and the auto-resize flag with its setting.
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/testtool/TirselTestMain.h"
#include "testtool/util/SignalManager.h"
#include "testtool/visualizers/ImageObjectsView.h"
#include "testtool/visualizers/MatchingsModel.h"
#include "testtool/visualizers/MatchingsView.h"
#include "testtool/visualizers/Visualizer.h"
#include "vision/util/FixedPoint.h"

using quorva::analysis::Frame;
using quorva::database::Matchings;
using quorva::image::Image;
using tirsel::util::SignalManager;
using tirsel::visualizers::ImageObjectsView;
using tirsel::visualizers::MatchingsModel;
using tirsel::visualizers::Visualizer;

namespace {

constexpr int Grey = 100;
constexpr int Side = 80;
// Top-left corners of the three square objects, in image pixels.
const QPoint Corners[3] = {{60, 60}, {260, 100}, {440, 260}};

std::shared_ptr<const Image> greyImage(std::int16_t width = 640, std::int16_t height = 480)
{
    auto image = std::make_shared<Image>(width, height, 1);
    image->fill(Grey);
    return image;
}

// Pixels of a 640-pixel-wide image in the library's Q14 image coordinates.
std::int16_t q14(double pixels, double centre)
{
    return static_cast<std::int16_t>((pixels - centre) * 16384.0 / 320.0);
}

// Three square objects with the given outlines, absolute corners in pixels of a 640 x 480 image.
std::shared_ptr<const Frame> squareFrame()
{
    auto frame = std::make_shared<Frame>();
    frame->ObjectCount = 3;
    for (int i = 0; i < 3; ++i) {
        const QPoint c = Corners[i];
        const QPoint points[5] = {c, c + QPoint(Side, 0), c + QPoint(Side, Side),
                                  c + QPoint(0, Side), c};
        quorva::analysis::Polygon& polygon = frame->Objects[i].Polygon;
        polygon.allocate(5);
        for (int p = 0; p < 5; ++p) {
            polygon.points[p] =
                quorva::util::packPoint(q14(points[p].x(), 320), q14(points[p].y(), 240));
        }
        polygon.update();
    }
    return frame;
}

std::shared_ptr<const Matchings> matchingsOf(const std::vector<std::int16_t>& templates)
{
    auto matchings = std::make_shared<Matchings>();
    matchings->count = static_cast<std::int16_t>(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) {
        matchings->Matching[i].TemplateID = templates[i];
        matchings->Matching[i].PositionX = static_cast<std::int32_t>(i) * 2097152;
        matchings->Matching[i].Rotation = 32768;
    }
    return matchings;
}

// The colour of an outline pen over the grey image.
QColor over(const QColor& pen)
{
    const double a = pen.alpha() / 255.0;
    auto mix = [&](int c) { return static_cast<int>(c * a + Grey * (1.0 - a) + 0.5); };
    return QColor(mix(pen.red()), mix(pen.green()), mix(pen.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

QByteArray describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toLatin1();
}

// The middle of a square's top edge and its inside, scaled into the view.
QPoint edgeOf(int object, double scale)
{
    const QPoint c = Corners[object];
    return QPoint(static_cast<int>((c.x() + Side / 2) * scale), static_cast<int>(c.y() * scale));
}
QPoint insideOf(int object, double scale)
{
    const QPoint c = Corners[object];
    return QPoint(static_cast<int>((c.x() + Side / 2) * scale),
                  static_cast<int>((c.y() + Side / 2) * scale));
}

const QColor GreyColour(Grey, Grey, Grey);

enum class Request {
    ImageAlone,
    Objects,
    ImageAfterObjects,
    FrameGone,
    Matchings,
    ImageGone,
    Nothing,
};

} // namespace

Q_DECLARE_METATYPE(Request)

class VisualizerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    void hubRequestsAreShownAndDrawn_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("page");
        // Expected colour on each object's outline (grey: no outline drawn).
        QTest::addColumn<QList<QColor>>("edges");

        // Matched green, unmatched blue, the selected one brighter; alpha 196 over the image.
        const QColor dimGreen = over(QColor(0, 130, 0, 196));
        const QColor dimBlue = over(QColor(0, 0, 130, 196));
        const QColor brightGreen = over(QColor(0, 220, 0, 196));
        const QList<QColor> bare{GreyColour, GreyColour, GreyColour};

        QTest::newRow("image alone") << Request::ImageAlone << 1 << bare;
        QTest::newRow("objects, the third selected")
            << Request::Objects << 1 << QList<QColor>{dimGreen, dimBlue, brightGreen};
        QTest::newRow("an image after objects has no outlines")
            << Request::ImageAfterObjects << 1 << bare;
        QTest::newRow("a frame that is gone draws the image alone")
            << Request::FrameGone << 1 << bare;
        QTest::newRow("matchings") << Request::Matchings << 2 << QList<QColor>{};
        QTest::newRow("an image that is gone clears the view")
            << Request::ImageGone << 0 << QList<QColor>{};
        QTest::newRow("nothing") << Request::Nothing << 0 << QList<QColor>{};
    }

    void hubRequestsAreShownAndDrawn()
    {
        QFETCH(Request, request);
        QFETCH(int, page);
        QFETCH(QList<QColor>, edges);

        SignalManager* hub = SignalManager::singleton();
        Visualizer visualizer;
        visualizer.resize(1000, 800);
        visualizer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&visualizer));

        auto image = greyImage();
        auto frame = squareFrame();
        auto matchings = matchingsOf({5, -1, 9});
        // As the project tree does: nothing first, then at most one request.
        hub->onShowNothing();
        switch (request) {
        case Request::ImageAlone:
            hub->onShowImage(image);
            break;
        case Request::Objects:
            hub->onShowObjects(image, frame, matchings, 2);
            break;
        case Request::ImageAfterObjects:
            hub->onShowObjects(image, frame, matchings, 2);
            hub->onShowNothing();
            hub->onShowImage(image);
            break;
        case Request::FrameGone: {
            quorva::analysis::FrameWPtrConst gone = std::make_shared<const Frame>(*frame);
            hub->onShowObjects(image, gone, matchings, 0);
            break;
        }
        case Request::Matchings:
            hub->onShowMatchings(matchings);
            break;
        case Request::ImageGone: {
            hub->onShowObjects(image, frame, matchings, 2);
            quorva::image::ImageWPtrConst gone = greyImage();
            QVERIFY(gone.expired());
            // Without showNothing before it: the request alone must clear the visualizer.
            hub->onShowObjects(gone, frame, matchings, 0);
            break;
        }
        case Request::Nothing:
            hub->onShowObjects(image, frame, matchings, 2);
            hub->onShowMatchings(matchings);
            hub->onShowNothing();
            break;
        }
        QCoreApplication::processEvents();

        QCOMPARE(visualizer.stack()->currentIndex(), page);
        ImageObjectsView* view = visualizer.imageView();
        if (page == Visualizer::ImagePage) {
            // Fitted into the visible area, which is larger than the image: native size.
            QCOMPARE(view->size(), QSize(640, 480));
            const QImage shot = view->grab().toImage();
            for (int i = 0; i < edges.size(); ++i) {
                const QColor edge = shot.pixelColor(edgeOf(i, 1.0));
                QVERIFY2(near(edge, edges[i]), QByteArray("object ") + QByteArray::number(i) +
                                                   " edge " + describe(edge) + " expected " +
                                                   describe(edges[i]));
                QVERIFY2(near(shot.pixelColor(insideOf(i, 1.0)), GreyColour),
                         "outlines are not filled");
            }
        }
        if (request == Request::ImageGone || request == Request::Nothing) {
            QCOMPARE(view->image().width(), std::int16_t(0));
            QVERIFY(!view->hasFrame());
            QVERIFY(!view->hasMatchings());
            QCOMPARE(view->selectedObject(), -1);
            // Painting an empty view divides by nothing.
            QVERIFY(!view->grab().isNull());
        }
        if (request == Request::Nothing) {
            QCOMPARE(visualizer.matchingsView()->matchingsModel()->rowCount(), 0);
        }
        if (request == Request::Matchings) {
            QCOMPARE(visualizer.matchingsView()->matchingsModel()->rowCount(), 3);
        }
    }

    void imageIsScaledIntoALargerViewFromTheTopLeft()
    {
        ImageObjectsView view;
        auto image = greyImage();
        auto frame = squareFrame();
        auto matchings = matchingsOf({5, 6, 7});
        view.setData(image, frame, matchings, 0);
        QCOMPARE(view.sizeHint(), QSize(640, 480));
        view.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        view.resize(800, 800);
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.size(), QSize(800, 800));
        QVERIFY(near(shot.pixelColor(797, 597), GreyColour));
        QVERIFY(!near(shot.pixelColor(400, 604), GreyColour));
        QVERIFY(!near(shot.pixelColor(400, 700), GreyColour));
        QCOMPARE(view.transform().widgetRect, QRectF(0, 0, 800, 600));
        // Outlines scale with the image.
        const double scale = 800.0 / 640.0;
        QVERIFY(near(shot.pixelColor(edgeOf(0, scale)), over(QColor(0, 220, 0, 196))));
        QVERIFY(near(shot.pixelColor(edgeOf(1, scale)), over(QColor(0, 130, 0, 196))));
        QVERIFY(near(shot.pixelColor(insideOf(1, scale)), GreyColour));
    }

    void emptyAndStaleRequestsLeaveAUsableView()
    {
        ImageObjectsView view;
        QSignalSpy activated(&view, &ImageObjectsView::activate);
        // An image without pixels is no image to scale by.
        view.setData(std::make_shared<const Image>());
        QCOMPARE(activated.count(), 0);
        QCOMPARE(view.image().width(), std::int16_t(0));
        QVERIFY(!view.grab().isNull());
        // A stale request after a good one drops what the good one held.
        auto image = greyImage(320, 240);
        view.setData(image, squareFrame(), matchingsOf({1, 2, 3}));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(view.maximumSize(), QSize(320, 240));
        view.setData(quorva::image::ImageWPtrConst());
        QVERIFY(!view.hasFrame());
        QCOMPARE(view.image().width(), std::int16_t(0));
        QCOMPARE(activated.count(), 1);
    }

    void matchingsTableTexts_data()
    {
        QTest::addColumn<std::int16_t>("templateId");
        QTest::addColumn<std::int32_t>("x");
        QTest::addColumn<std::int32_t>("y");
        QTest::addColumn<std::int32_t>("rotation");
        QTest::addColumn<QStringList>("texts");
        const QString degree(QChar(0xB0));
        QTest::newRow("one radian, one unit")
            << std::int16_t(3) << 2097152 << -1048576 << 32768
            << QStringList{"3", "1.00000", "-0.50000", "57.2958" + degree};
        QTest::newRow("pi, origin") << std::int16_t(0) << 0 << 0 << 102944
                                    << QStringList{"0", "0.00000", "0.00000", "180.001" + degree};
        QTest::newRow("no template, negative turn")
            << std::int16_t(-1) << 1 << 3145728 << -16384
            << QStringList{"-1", "0.00000", "1.50000", "-28.6479" + degree};
        QTest::newRow("no rotation") << std::int16_t(31) << -2097152 << 20971520 << 0
                                     << QStringList{"31", "-1.00000", "10.00000", "0" + degree};
    }

    void matchingsTableTexts()
    {
        QFETCH(std::int16_t, templateId);
        QFETCH(std::int32_t, x);
        QFETCH(std::int32_t, y);
        QFETCH(std::int32_t, rotation);
        QFETCH(QStringList, texts);
        auto matchings = std::make_shared<Matchings>();
        matchings->count = 2;
        matchings->Matching[1].TemplateID = templateId;
        matchings->Matching[1].PositionX = x;
        matchings->Matching[1].PositionY = y;
        matchings->Matching[1].Rotation = rotation;
        MatchingsModel model;
        model.setMatchings(matchings);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(model.data(model.index(1, column)).toString(), texts[column]);
            QVERIFY(!model.data(model.index(1, column), Qt::ToolTipRole).isValid());
        }
        QCOMPARE(model.data(model.index(1, 0)).typeId(), QMetaType::Int);
    }

    void matchingsTableShape()
    {
        tirsel::visualizers::MatchingsView view;
        MatchingsModel* model = view.matchingsModel();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
        QSignalSpy activated(&view, &tirsel::visualizers::MatchingsView::activate);
        auto matchings = matchingsOf({4, -1, 6});
        view.setMatchings(matchings);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
        QVERIFY(!model->parent(model->index(2, 3)).isValid());
        QVERIFY(!model->index(3, 0).isValid());
        QStringList headers;
        for (int c = 0; c < 4; ++c) {
            headers << model->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, (QStringList{"Template ID", "X coordinate", "Y coordinate", "Rotation"}));
        QCOMPARE(model->headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(model->headerData(2, Qt::Vertical).toInt(), 3);
        // The view keeps its own reference: the record may drop the matchings.
        matchings.reset();
        QCOMPARE(model->data(model->index(2, 0)).toInt(), 6);
        // Matchings that are gone show an empty table.
        view.setMatchings(quorva::database::MatchingsWPtrConst());
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
    }

    void autoResizeFitsOrKeepsNativeSizeAndPersists()
    {
        SignalManager* hub = SignalManager::singleton();
        auto image = greyImage();
        {
            Visualizer visualizer;
            QVERIFY(visualizer.autoResize());
            QVERIFY(visualizer.autoResizeButton()->isChecked());
            visualizer.resize(450, 380);
            visualizer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&visualizer));
            hub->onShowNothing();
            hub->onShowImage(image);
            QCoreApplication::processEvents();
            ImageObjectsView* view = visualizer.imageView();
            const QSize viewport = visualizer.scrollArea()->viewport()->size();
            QVERIFY(view->width() <= std::max(viewport.width(), 320));
            QVERIFY(view->height() <= std::max(viewport.height(), 240));
            QVERIFY(view->width() >= 320 && view->height() >= 240);

            visualizer.autoResizeButton()->click();
            QVERIFY(!visualizer.autoResize());
            QVERIFY(!visualizer.scrollArea()->widgetResizable());
            QCoreApplication::processEvents();
            QCOMPARE(view->size(), QSize(640, 480));
            QVERIFY(visualizer.scrollArea()->horizontalScrollBar()->maximum() > 0);

            visualizer.autoResizeButton()->click();
            QCoreApplication::processEvents();
            QVERIFY(view->width() < 640);
            visualizer.autoResizeButton()->click();
        }
        {
            // Off survives a restart.
            Visualizer visualizer;
            QVERIFY(!visualizer.autoResize());
            QVERIFY(!visualizer.autoResizeButton()->isChecked());
            QVERIFY(!visualizer.scrollArea()->widgetResizable());
            // Switching off on the empty page keeps a sane size.
            visualizer.on_autoResize_toggled(false);
            QVERIFY(visualizer.stack()->width() < 10000);
        }
        QCOMPARE(QSettings().value("visualizer/AutoResize").toBool(), false);
    }
};

TIRSEL_TEST_MAIN(VisualizerTest)
#include "VisualizerTest.moc"
