// Helpers shared by the table engine tests: temporary folders with tables
// of a known structure, and running Debian's python3-dbf.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbftest {

// An empty QVPRUEF_PYTHON counts as unset, so either case gives the system interpreter.
inline QString python()
{
    const QString fromEnv = qEnvironmentVariable("QVPRUEF_PYTHON");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/bin/python3") : fromEnv;
}

// exitCode keeps its -1 unless the program ended normally, so a check for 0 also catches a timeout
// or a crash.
struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends or the limit is over, two minutes by default. QProcess collects
// both output channels during the wait, so a program that writes much does not get stuck on a full
// pipe.
inline ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process go before the QProcess is destroyed. Whatever it
        // had printed is dropped, and err carries only the word timeout.
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timeout");
        return result;
    }
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// DBF_TEST_SCRIPTS has to be a string literal macro, since QStringLiteral needs one at compile
// time.
inline QString scriptPath(const QString &name)
{
    return QStringLiteral(DBF_TEST_SCRIPTS) + QLatin1Char('/') + name;
}

// Creates a table and fails the test when that does not work.
inline QString createTable(const QTemporaryDir &dir, const QString &name, const dbf::Structure &structure)
{
    const QString path = dir.filePath(name);
    // An ASSERT cannot be used in a function that returns a value. The EXPECT marks the test as
    // failed, and the path is returned even so.
    const dbf::Status status = dbf::TableFile::create(path, structure);
    EXPECT_FALSE(status.failed()) << (status.failed() ? qPrintable(dbf::describe(status.error())) : "");
    return path;
}

// Gives an empty string when there is no error, so it can be streamed into any assertion.
inline std::string errorText(const dbf::DBSERVER &server)
{
    return server.lastError() ? dbf::describe(*server.lastError()).toStdString() : std::string();
}

} // namespace dbftest

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace dbftest {

// Compares an open table with the expected layout of
// tests/fixtures/dbf/*.expected.json; returns one line per difference.
inline QStringList differences(dbf::DBSERVER &server, const QJsonObject &expected)
{
    // An empty result means that the table matches. The cursor is moved by GOTO and does not go
    // back to where the caller left it.
    QStringList problems;
    const dbf::Structure structure = server.DBSTRUCT();
    const QJsonArray fields = expected.value("fields").toArray();
    if (fields.size() != structure.size())
        problems << QStringLiteral("%1 fields, expected %2").arg(structure.size()).arg(fields.size());
    // Only the fields that both sides have are compared. With 5 expected and 6 present the loop
    // ends after 5, and the differing count is already reported above.
    for (int i = 0; i < std::min<int>(int(fields.size()), int(structure.size())); ++i) {
        const QJsonArray f = fields.at(i).toArray();
        const dbf::FieldSpec &s = structure.at(i);
        if (f.at(0).toString() != s.name || f.at(1).toString() != QString(QLatin1Char(s.type))
            || f.at(2).toInt() != s.width || f.at(3).toInt() != s.decimals)
            problems << QStringLiteral("field %1: %2 %3 %4 %5").arg(i + 1).arg(s.name).arg(QLatin1Char(s.type))
                            .arg(s.width).arg(s.decimals);
    }
    const QJsonArray records = expected.value("records").toArray();
    if (server.RECCOUNT() != quint32(records.size()))
        problems << QStringLiteral("%1 records, expected %2").arg(server.RECCOUNT()).arg(records.size());
    // The JSON array counts from 0 and records from 1, so entry 0 is compared with record 1.
    for (int r = 0; r < records.size(); ++r) {
        const QJsonObject record = records.at(r).toObject();
        if (!server.GOTO(quint32(r + 1)) || server.ISEOF()) {
            problems << QStringLiteral("record %1 missing").arg(r + 1);
            continue;
        }
        if (server.DELETED() != record.value("deleted").toBool())
            problems << QStringLiteral("record %1: deletion mark").arg(r + 1);
        const QJsonObject values = record.value("values").toObject();
        // Only the fields named in the JSON are checked. FIELDPOS counts from 1 and gives 0 for an
        // unknown name, hence the position - 1 for the structure below.
        for (auto it = values.begin(); it != values.end(); ++it) {
            const int position = server.FIELDPOS(it.key());
            if (position == 0) {
                problems << QStringLiteral("record %1: no field %2").arg(r + 1).arg(it.key());
                continue;
            }
            const char type = structure.at(position - 1).type;
            const QVariant actual = server.FIELDGET(position);
            if (server.lastError())
                problems << QStringLiteral("record %1 %2: %3").arg(r + 1).arg(it.key(),
                                                                                dbf::describe(*server.lastError()));
            const QJsonValue want = it.value();
            // Stays false for a type that the switch does not know, so such a field is reported as
            // a difference.
            bool same = false;
            QString shown = actual.toString();
            switch (type) {
            case 'C': {
                // Text comes padded to the field width while the expected text has no padding, so
                // trailing blanks are cut. Leading ones still count.
                QString text = actual.toString();
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                same = text == want.toString();
                shown = text;
                break;
            }
            case 'M':
                same = actual.toString() == want.toString();
                break;
            case 'N':
            case 'F':
            case 'I':
            case 'B':
            case 'Y':
                // JSON null stands for a blank field. Otherwise the tolerance grows with the
                // number: 1e-9 for 2.5, but 0.001 for 1000000.
                same = want.isNull() ? !actual.isValid()
                                     : actual.isValid()
                            && std::fabs(actual.toDouble() - want.toDouble())
                                   <= 1e-9 * std::max(1.0, std::fabs(want.toDouble()));
                break;
            case 'D':
                // A blank date where one is expected turns into an empty text and so differs.
                same = want.isNull() ? !actual.isValid()
                                     : actual.toDate().toString("yyyy-MM-dd") == want.toString();
                break;
            case 'T':
                // Compared to the second; fractions of a second are ignored.
                same = want.isNull() ? !actual.isValid()
                                     : actual.toDateTime().toString("yyyy-MM-ddTHH:mm:ss") == want.toString();
                break;
            case 'L':
                same = want.isNull() ? !actual.isValid() : actual.isValid() && actual.toBool() == want.toBool();
                break;
            default:
                break;
            }
            if (!same)
                problems << QStringLiteral("record %1 %2: got \"%3\" (%4), expected %5")
                                .arg(r + 1)
                                .arg(it.key(), shown, actual.isValid() ? "valid" : "blank",
                                     QString::fromUtf8(QJsonDocument(QJsonArray{want}).toJson(QJsonDocument::Compact)));
        }
    }
    return problems;
}

} // namespace dbftest
