/*
 * Checks a tool button built from a small pixmap: its size, the grey picture derived from the
 * icon, its click signal and its paint opacity. The tests set the button's public state fields
 * directly, then click it through QTest or switch it between enabled and disabled. Each test makes
 * its own button, so no state carries over.
 */
#include <QSignalSpy>
#include <QTest>

#include "client/gui/widgets/IconToolButton.h"

using quorva::gui::widgets::IconToolButton;

namespace {
QPixmap colouredIcon()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 40, 255));
    for (int y = 0; y < 6; ++y) {
        image.setPixel(7, y, qRgba(200, 100, 40, 64)); // translucent last column
    }
    return QPixmap::fromImage(image);
}
} // namespace

class IconToolButtonTest : public QObject {
    Q_OBJECT

private slots:
    void sizeAndGreyIcon()
    {
        IconToolButton button(colouredIcon());
        // One pixel of margin on every side: 8 + 2 by 6 + 2.
        QCOMPARE(button.size(), QSize(10, 8));
        const QImage greyImage = button.greyIcon().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb grey = greyImage.pixel(3, 3);
        // These are qGray's weights: (2200 + 1600 + 200) / 32 = 125. Green counts most and blue
        // least.
        const int expected = (11 * 200 + 16 * 100 + 5 * 40) / 32;
        QCOMPARE(qRed(grey), expected);
        QCOMPARE(qGreen(grey), expected);
        QCOMPARE(qBlue(grey), expected);
        QCOMPARE(qAlpha(grey), 255);
        // Greying must keep the alpha, so the translucent column stays at 64.
        QCOMPARE(qAlpha(greyImage.pixel(7, 3)), 64);
    }

    void checkableButtonTogglesOnClick()
    {
        IconToolButton button(colouredIcon());
        button.checkable = true;
        button.show();
        QSignalSpy spy(&button, &IconToolButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        // The second click unchecks the button again, and the signal carries the state after the
        // toggle.
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!button.pressed);
    }

    void plainButtonAlwaysReportsUnchecked()
    {
        IconToolButton button(colouredIcon());
        button.show();
        QSignalSpy spy(&button, &IconToolButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }

    void disablingClearsStateAndDims()
    {
        IconToolButton button(colouredIcon());
        button.checkable = true;
        button.checked = true;
        button.hovered = true;
        QCOMPARE(button.paintOpacity(), 1.0);
        button.setEnabled(false);
        QVERIFY(!button.checked);
        QVERIFY(!button.hovered);
        QCOMPARE(button.paintOpacity(), 0.6);
        button.setEnabled(true);
        // Disabling has cleared the checked and hovered flags for good, so enabling gives the idle
        // 0.75, not the earlier 1.0.
        QCOMPARE(button.paintOpacity(), 0.75);
    }
};

QTEST_MAIN(IconToolButtonTest)
#include "IconToolButtonTest.moc"
