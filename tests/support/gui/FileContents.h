#pragma once

// Reading and writing whole files in Qt Tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace quorva::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the running test when the file cannot be written.
inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace quorva::test
