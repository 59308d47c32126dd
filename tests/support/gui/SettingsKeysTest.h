#pragma once

// The Qt Test of a program's settings keys (a struct whose forEach(visit) visits every
// declaration) against a table of the keys as the program has always stored them, so that a
// store written by an earlier build still loads. A program's test names its key list and its own
// rows: SettingsKeysTestOf<dolvane::SettingsKeys, &rows>; the common keys' rows are added here.

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

#include "client/gui/Setting.h"

namespace quorva::test {

// One key: its full name in the store, its default and a value other than the default, each a
// QVariant of the key's type.
struct SettingsKeyRow {
    const char* key;
    QVariant defaultValue;
    QVariant written;
};

// The keys that both programs keep alike.
inline std::vector<SettingsKeyRow> commonSettingsKeyRows()
{
    return {
        {"helpdir", QString(), QStringLiteral("/opt/quorva/help")},
        {"gui/geometry", QByteArray(), QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6)},
        {"gui/state", QByteArray(), QByteArray("\x00\x00\x00\xff\x00\x00", 6)},
        {"FileHistory/files", QStringList(),
         QStringList{QStringLiteral("/data/a.kzr"), QStringLiteral("/data/b.kzr")}},
    };
}

template <typename T>
void checkSetting(const quorva::gui::Setting<T>& setting, const QVariant& defaultValue,
                  const QVariant& written)
{
    QCOMPARE(defaultValue.metaType(), QMetaType::fromType<T>());
    QCOMPARE(written.metaType(), QMetaType::fromType<T>());
    QVERIFY2(written.value<T>() != defaultValue.value<T>(), "the written value is the default");
    const QString key = setting.key();

    QSettings().clear();
    QVERIFY(!setting.isStored());
    QCOMPARE(setting.value(), defaultValue.value<T>());

    // The write lands under the key's old name and nowhere else.
    setting.setValue(written.value<T>());
    QVERIFY(setting.isStored());
    QCOMPARE(QSettings().allKeys(), QStringList{key});
    QCOMPARE(QSettings().value(key), written);
    QCOMPARE(setting.value(), written.value<T>());
    QSettings().clear();

    // A store on disk holds the value as text; a copy that this process never opened is parsed
    // from that text, as a user's existing store is at start.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QSettings earlier(dir.filePath(QStringLiteral("earlier.ini")), QSettings::IniFormat);
        earlier.setValue(key, written);
    }
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("earlier.ini")),
                        dir.filePath(QStringLiteral("existing.ini"))));
    const QSettings existing(dir.filePath(QStringLiteral("existing.ini")), QSettings::IniFormat);
    QCOMPARE(setting.value(existing), written.value<T>());
}

// The row's declaration (exactly one) reads its default from an empty store, and its value
// round-trips under the row's name.
template <typename Keys> void checkDeclaredKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, written);
    int declared = 0;
    Keys::forEach([&](const auto& setting) {
        if (setting.key() == key) {
            ++declared;
            checkSetting(setting, defaultValue, written);
        }
    });
    QCOMPARE(declared, 1);
}

// Every declared key has a row and every row a declaration, each key once.
template <typename Keys> void checkEveryKeyHasARow(const std::vector<SettingsKeyRow>& rows)
{
    QStringList declared;
    Keys::forEach([&declared](const auto& setting) { declared << setting.key(); });
    QStringList table;
    for (const SettingsKeyRow& row : rows) {
        table << QString::fromLatin1(row.key);
    }
    QCOMPARE(declared.removeDuplicates(), qsizetype(0));
    QCOMPARE(table.removeDuplicates(), qsizetype(0));
    QStringList withoutRow;
    for (const QString& key : declared) {
        if (!table.contains(key)) {
            withoutRow << key;
        }
    }
    QStringList withoutDeclaration;
    for (const QString& key : table) {
        if (!declared.contains(key)) {
            withoutDeclaration << key;
        }
    }
    QVERIFY2(withoutRow.isEmpty(), qPrintable("declared without a row: " + withoutRow.join(", ")));
    QVERIFY2(withoutDeclaration.isEmpty(),
             qPrintable("rows without a declaration: " + withoutDeclaration.join(", ")));
}

class SettingsKeysTest : public QObject {
    Q_OBJECT

protected:
    using RowCheck = std::function<void()>;
    using TableCheck = std::function<void(const std::vector<SettingsKeyRow>&)>;

    SettingsKeysTest(std::vector<SettingsKeyRow> rows, RowCheck checkRow, TableCheck checkTable)
        : m_rows(std::move(rows)), m_checkRow(std::move(checkRow)),
          m_checkTable(std::move(checkTable))
    {
    }

private slots:
    void declaredKeyReadsItsDefaultAndKeepsItsName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("written");
        for (const SettingsKeyRow& row : m_rows) {
            QTest::newRow(row.key)
                << QString::fromLatin1(row.key) << row.defaultValue << row.written;
        }
    }
    void declaredKeyReadsItsDefaultAndKeepsItsName() { m_checkRow(); }
    void everyDeclaredKeyIsInTheTable() { m_checkTable(m_rows); }

private:
    std::vector<SettingsKeyRow> m_rows;
    RowCheck m_checkRow;
    TableCheck m_checkTable;
};

// The test of the key list Keys with the common rows and those of ownRows.
template <typename Keys, std::vector<SettingsKeyRow> (*ownRows)()>
class SettingsKeysTestOf : public SettingsKeysTest {
public:
    SettingsKeysTestOf()
        : SettingsKeysTest(allRows(), &checkDeclaredKey<Keys>, &checkEveryKeyHasARow<Keys>)
    {
    }

private:
    static std::vector<SettingsKeyRow> allRows()
    {
        std::vector<SettingsKeyRow> rows = commonSettingsKeyRows();
        const std::vector<SettingsKeyRow> own = ownRows();
        rows.insert(rows.end(), own.begin(), own.end());
        return rows;
    }
};

} // namespace quorva::test
