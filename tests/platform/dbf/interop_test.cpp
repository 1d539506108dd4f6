// Interoperability with an independent implementation: Debian's python3-dbf
// writes tables we read, and reads tables we write.
#include "dbftestsupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

// Runs the script's dump command on the table and parses its standard output as JSON. The exit
// code is checked with EXPECT because ASSERT cannot be used in a function that returns a value;
// output that is not a JSON object comes back as an empty object, so callers assert that the
// result is not empty.
QJsonObject pythonDump(const QString &path)
{
    const dbftest::ProcessResult result =
        dbftest::run(dbftest::python(), {dbftest::scriptPath("pydbf_tool.py"), "dump", path});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return QJsonDocument::fromJson(result.out.toUtf8()).object();
}

} // namespace

TEST(PythonDbf, TablesWrittenByPythonReadTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("python.dbf");
    const dbftest::ProcessResult written =
        dbftest::run(dbftest::python(), {dbftest::scriptPath("pydbf_tool.py"), "write", path});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // The expectation is what python reads from its own file, so no values are repeated here and
    // the script may change its rows freely.
    const QJsonObject expected = pythonDump(path);
    ASSERT_FALSE(expected.isEmpty());
    DBSERVER server(path);
    ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
    const QStringList problems = dbftest::differences(server, expected);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

TEST(PythonDbf, TablesWeWriteReadTheSameInPython)
{
    QTemporaryDir dir;
    // The column order matters: the values of each row below are matched to these fields by
    // position alone.
    const Structure structure = {{"NAME", 'C', 20, 0},  {"LANG", 'C', 254, 0}, {"GANZ", 'N', 5, 0},
                                 {"BETRAG", 'N', 8, 2}, {"WERT", 'F', 10, 3},  {"DATUM", 'D', 8, 0},
                                 {"OK", 'L', 1, 0},     {"NOTIZ", 'M', 10, 0}};
    const QString path = dbftest::createTable(dir, "unsere.dbf", structure);
    struct Row {
        QVariant values[8];
        bool deleted;
    };
    // The first row fills LANG exactly: 6 characters times 42 is 252, plus "L!" makes 254, which
    // fits only if each umlaut takes one byte in the table. The second row holds empty strings and
    // invalid variants, the third real zeros and false, so that blank and zero can be told apart.
    // The fourth is deleted after its values are put.
    const Row rows[] = {
        {{QString::fromUtf8("Müller ß €"), QString::fromUtf8("Länge ").repeated(42) + "L!", -1234, -3.5, 1.25,
          QDate(2001, 2, 3), true, QString::fromUtf8("Notenübersicht „Zitat“\r\nZeile 2")},
         false},
        {{QString(), QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QString()}, false},
        {{"Null", "", 0, 0.0, 0.0, QDate(1999, 12, 31), false, QString(900, QChar(u'x'))}, false},
        {{QString::fromUtf8("gelöscht"), "weg", 5, 1.11, 2.5, QDate(2024, 2, 29), true, "weg"}, true},
    };
    {
        // This server lives in its own block so that it is destroyed before python opens the file.
        DBSERVER server(path);
        ASSERT_TRUE(server.USED()) << dbftest::errorText(server);
        for (const Row &row : rows) {
            ASSERT_TRUE(server.APPEND());
            for (int i = 0; i < 8; ++i) {
                // Field positions count from 1 and the array from 0: i = 0 is NAME, i = 7 is
                // NOTIZ.
                server.FIELDPUT(i + 1, row.values[i]);
                // Checked after each field, so a refused value stops the test at the put that
                // caused it.
                ASSERT_FALSE(server.lastError().has_value()) << dbftest::errorText(server);
            }
            if (row.deleted) {
                EXPECT_TRUE(server.DELETE());
            }
        }
    }
    const QJsonObject dumped = pythonDump(path);
    ASSERT_FALSE(dumped.isEmpty());
    // What python reads must be what we read: the same comparison both ways.
    DBSERVER server(path);
    const QStringList problems = dbftest::differences(server, dumped);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    // And python read the values we put.
    const QJsonArray records = dumped.value("records").toArray();
    // The deleted row counts as well: deleting only marks a record, and the dump must still list
    // it.
    ASSERT_EQ(records.size(), 4);
    const QJsonObject first = records.at(0).toObject().value("values").toObject();
    EXPECT_EQ(first.value("NAME").toString(), QString::fromUtf8("Müller ß €"));
    EXPECT_EQ(first.value("BETRAG").toDouble(), -3.5);
    EXPECT_EQ(first.value("DATUM").toString(), "2001-02-03");
    EXPECT_EQ(first.value("NOTIZ").toString(), QString::fromUtf8("Notenübersicht „Zitat“\r\nZeile 2"));
    const QJsonObject blank = records.at(1).toObject().value("values").toObject();
    // Blank fields must arrive as JSON null, not as 0 or false. A column absent from the dump
    // fails here too, since a missing key yields an undefined value, for which isNull is false.
    EXPECT_TRUE(blank.value("GANZ").isNull());
    EXPECT_TRUE(blank.value("DATUM").isNull());
    EXPECT_TRUE(blank.value("OK").isNull());
    EXPECT_TRUE(records.at(3).toObject().value("deleted").toBool());
    // Only the length is compared here; the content went through differences above.
    EXPECT_EQ(records.at(2).toObject().value("values").toObject().value("NOTIZ").toString().size(), 900);
}
