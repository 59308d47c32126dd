#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "client/gui/Exception.h"
#include "client/gui/PngFile.h"

using quorva::gui::PngFile;

namespace {

QImage picture(QRgb colour)
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

QStringList namesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class PngFileTest : public QObject {
    Q_OBJECT

private slots:
    // The new picture replaces the old file as a whole, and what a killed save of the same file
    // left beside it (the shared temporary-name pattern) goes with the next save.
    void replacesTheFileAndClearsWhatKilledSavesLeft()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("camera.png"));
        PngFile::save(picture(qRgb(10, 20, 30)), path);
        QFile leftover(path + QStringLiteral(".tmp-Ab12Cd"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        PngFile::save(picture(qRgb(200, 100, 50)), path);
        const QImage written(path);
        QCOMPARE(written.size(), QSize(5, 3));
        QCOMPARE(written.pixel(4, 2), qRgb(200, 100, 50));
        QCOMPARE(namesIn(dir), QStringList{QStringLiteral("camera.png")});
    }

    // A file that cannot be written is reported with the system's reason, and nothing is left.
    void failureNamesTheSystemsReason()
    {
        QTemporaryDir dir;
        try {
            PngFile::save(picture(qRgb(1, 2, 3)), dir.filePath(QStringLiteral("missing/a.png")));
            QFAIL("saved into a missing folder");
        } catch (const quorva::gui::Exception& e) {
            QCOMPARE(e.message(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        }
        QVERIFY(namesIn(dir).isEmpty());
    }

    // A picture the PNG writer refuses never reaches the disk.
    void pictureThatCannotBeEncodedWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.png"));
        QVERIFY_THROWS_EXCEPTION(quorva::gui::Exception, PngFile::save(QImage(), path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(namesIn(dir).isEmpty());
    }
};

QTEST_MAIN(PngFileTest)
#include "PngFileTest.moc"
