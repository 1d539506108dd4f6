// Helpers of the compound index tests: fixture sets copied into temporary
// folders, the deletion marks of a table read straight from its file, and
// the structure check of every index a test leaves behind.
#pragma once

#include "platform/dbf/cdxcheck.h"
#include "fixturesets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <vector>

namespace cdxtest {

// Deletion marks of every record of a dBASE table (index 0 is record 1);
// empty when the file can not be read.
inline std::vector<bool> deletedFlags(const QString &dbfPath)
{
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() < 32)
        return {};
    auto u8 = [&](int i) { return quint32(quint8(data[i])); };
    const quint32 count = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    const quint32 headerLength = u8(8) | u8(9) << 8;
    const quint32 recordLength = u8(10) | u8(11) << 8;
    std::vector<bool> flags;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = qint64(headerLength) + qint64(i) * recordLength;
        flags.push_back(at < data.size() && data[at] == '*');
    }
    return flags;
}

// Field types of a dBASE table by upper-case field name.
inline QMap<QString, char> fieldTypes(const QString &dbfPath)
{
    QMap<QString, char> types;
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadOnly))
        return types;
    const QByteArray data = file.readAll();
    for (qsizetype at = 32; at + 32 <= data.size() && data[at] != '\r'; at += 32)
        types.insert(QString::fromLatin1(data.mid(at, 11).constData()).toUpper(), data[at + 11]);
    return types;
}

// Key type of the simple key expressions of the fixtures: a sum of numeric
// fields is numeric, a single date or logical field its type, anything else
// (concatenations, DTOS, STR, UPPER, IIF) character.
inline dbf::CdxKeyType keyTypeOf(const QString &expression, const QMap<QString, char> &fields)
{
    const QStringList parts = expression.toUpper().split(QLatin1Char('+'));
    bool allNumeric = true;
    for (const QString &part : parts) {
        const char type = fields.value(part.trimmed(), '?');
        allNumeric = allNumeric && (type == 'N' || type == 'F' || type == 'B' || type == 'I' || type == 'Y');
    }
    if (allNumeric)
        return dbf::CdxKeyType::Numeric;
    if (parts.size() == 1) {
        const char type = fields.value(parts[0].trimmed(), '?');
        if (type == 'D')
            return dbf::CdxKeyType::Date;
        if (type == 'L')
            return dbf::CdxKeyType::Logical;
    }
    return dbf::CdxKeyType::Character;
}

// Only the folders of other implementations' sets (the school-records
// program's tables among them).
inline QStringList foreignFolders()
{
    return qvtest::fixtureSetFolders(QStringLiteral("foreign/cdx"), "QVPRUEF_EXTRA_CDX") + qvtest::importFixtureFolders();
}

// The fixture folders: our own sets, the sets written by another
// implementation and the tables of the school-records program.
inline QStringList fixtureFolders()
{
    return QStringList{QStringLiteral(QV_TEST_FIXTURES "/cdx")} + foreignFolders();
}

// Copies every file of set name (NAME.*) from folder into target; returns
// the copied CDX path.
inline QString copySet(const QString &folder, const QString &name, const QString &target)
{
    const QDir source(folder);
    for (const QString &file : source.entryList({name + QStringLiteral(".*")}, QDir::Files)) {
        const QString to = target + QLatin1Char('/') + file;
        QFile::remove(to);
        QFile::copy(source.filePath(file), to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return target + QLatin1Char('/') + name + QStringLiteral(".cdx");
}

// Expects the structure check to pass on the file.
inline void expectSound(const QString &cdxPath, const dbf::CdxKeyTypeOf &typeOf = {})
{
    const dbf::CdxStatus status = dbf::cdxCheckFile(cdxPath, typeOf);
    EXPECT_TRUE(status.ok()) << (status.ok() ? std::string() : status.error().message.toStdString());
}

} // namespace cdxtest
