// Protected strings: texts come back only for the same user key and purpose, changed bytes are
// detected, and the key file is private to the user.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kelm_core/Exception.h"
#include "platform/kelm_qt/StringCipher.h"

using kelm::qt::decryptString;
using kelm::qt::encryptString;

// The tests share one key file, which encryptString() creates when it is absent. Some tests remove
// it or change its mode, so each test encrypts the text it needs and keeps no stored bytes from
// another test.
class StringCipherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode comes before the first request for the key path, so that the removals here and
        // in the tests do not touch the user's own file.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(kelm::qt::stringKeyFilePath());
    }

    void cleanupTestCase() { QFile::remove(kelm::qt::stringKeyFilePath()); }

    void textsComeBack_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("default password") << QStringLiteral("Mirsk");
        // The first word fits Latin-1, the two characters after it do not, so a conversion through
        // an eight-bit encoding would lose them.
        QTest::newRow("latin-1 and beyond") << QStringLiteral(u"Gr\u00fc\u00dfe \u65e5\u672c");
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }

    void textsComeBack()
    {
        QFETCH(QString, plain);
        const QByteArray stored = encryptString(plain, "purpose");
        QCOMPARE(decryptString(stored, "purpose"), plain);
        // Every byte array contains the empty one, so this check would fail for the empty row.
        if (!plain.isEmpty()) {
            QVERIFY(!stored.contains(plain.toUtf8()));
        }
    }

    void keyFileIsCreatedPrivately()
    {
        QFile::remove(kelm::qt::stringKeyFilePath());
        encryptString(QStringLiteral("a"), "purpose");
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(kelm::qt::stringKeyFilePath()).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(info.st_size, 32);
    }

    void sameTextEnciphersDifferentlyEachTime()
    {
        // Text, purpose and key are the same in both calls, so something in the result must be
        // fresh per call.
        QVERIFY(encryptString(QStringLiteral("Mirsk"), "p") !=
                encryptString(QStringLiteral("Mirsk"), "p"));
    }

    void wrongPurposeChangedBytesOrForeignTextAreRefused()
    {
        const QByteArray stored = encryptString(QStringLiteral("secret"), "purpose");
        QVERIFY_THROWS_EXCEPTION(kelm::core::Exception, decryptString(stored, "other purpose"));
        // One byte at a time has its lowest bit flipped, so no position in the stored bytes may go
        // unchecked.
        for (int i = 0; i < stored.size(); ++i) {
            QByteArray changed = stored;
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            QVERIFY_THROWS_EXCEPTION(kelm::core::Exception, decryptString(changed, "purpose"));
        }
        QVERIFY_THROWS_EXCEPTION(kelm::core::Exception, decryptString(stored.left(10), "purpose"));
        QVERIFY_THROWS_EXCEPTION(kelm::core::Exception, decryptString("secret", "purpose"));
    }

    void anotherKeyFileCannotReadIt()
    {
        const QByteArray stored = encryptString(QStringLiteral("secret"), "purpose");
        // The removal must succeed: with the old key still in place the text would decrypt and the
        // test would prove nothing.
        QVERIFY(QFile::remove(kelm::qt::stringKeyFilePath()));
        QVERIFY_THROWS_EXCEPTION(kelm::core::Exception, decryptString(stored, "purpose"));
    }

    void keyFileOthersCanReadIsRefused()
    {
        // Makes sure that a key file exists before its mode is changed.
        encryptString(QStringLiteral("a"), "purpose");
        const QByteArray path = QFile::encodeName(kelm::qt::stringKeyFilePath());
        // 0640 adds just read access for the group, which is already enough for a refusal.
        QCOMPARE(::chmod(path.constData(), 0640), 0);
        QVERIFY_THROWS_EXCEPTION(kelm::core::Exception,
                                 encryptString(QStringLiteral("a"), "purpose"));
        // Restoring 0600 makes the file usable again, for the round trip below and for tests that
        // run later.
        QCOMPARE(::chmod(path.constData(), 0600), 0);
        QCOMPARE(decryptString(encryptString(QStringLiteral("b"), "purpose"), "purpose"),
                 QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(StringCipherTest)
#include "StringCipherTest.moc"
