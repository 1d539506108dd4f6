/*
 * Copies records from one DBF table into another by field name, and reads a program name from an
 * INI file in the folder that the global CPRGPFAD names. Both tests work in the temporary folder
 * of the shared fixture, whose helpers open the table anew on each call.
 */
#include "domain/appendfrom.h"
#include "domain/inifilevalues.h"

#include "sharedfixture.h"

#include "base/globalstore.h"

#include <QFile>

using namespace domain;
using sharedtest::SharedFolderTest;

namespace {

using AppendFrom = SharedFolderTest;
using ProgramFolderSettings = SharedFolderTest;

void writeFile(const QString &path, const QByteArray &bytes)
{
    // An ASSERT in here ends only this helper, so a caller carries on even when the file could not
    // be written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(AppendFrom, AppendFromAnOldTableByFieldName)
{
    const QString old = dataPath(QStringLiteral("ALT.DBF"));
    const QString target = dataPath(QStringLiteral("NEU.DBF"));
    // NAME_S comes before NAME, so copying by position or by a name's beginning would bring
    // "falsch" into the target.
    createAt(old, {{QStringLiteral("NAME_S"), 'C', 10, 0}, {QStringLiteral("NAME"), 'C', 10, 0},
                   {QStringLiteral("NOTE"), 'N', 3, 1}});
    createAt(target, {{QStringLiteral("NAME"), 'C', 10, 0}, {QStringLiteral("NOTE"), 'N', 3, 1},
                      {QStringLiteral("NEU"), 'C', 5, 0}});
    append(old, {{"NAME_S", "falsch"}, {"NAME", "Anna"}, {"NOTE", 2.5}});
    append(old, {{"NAME_S", "falsch"}, {"NAME", "Ben"}, {"NOTE", 1.0}});
    // The condition fails on this third record. Cem, who follows and would pass, is missing from
    // the target too, so the first failure ends the copying: four records in, two out.
    append(old, {{"NAME", "STOPP"}});
    append(old, {{"NAME", "Cem"}});
    dbf::DBSERVER server(target, false, false);
    ASSERT_TRUE(APPFROM(old, server, [](const dbf::DBSERVER &o) {
        return o.FIELDGET(QStringLiteral("NAME")).toString().trimmed() != QLatin1String("STOPP");
    }));
    ASSERT_TRUE(server.CLOSE());
    EXPECT_EQ(valueAt(target, 1, QStringLiteral("NAME")).toString().trimmed(), "Anna");
    EXPECT_EQ(valueAt(target, 2, QStringLiteral("NAME")).toString().trimmed(), "Ben");
    EXPECT_DOUBLE_EQ(valueAt(target, 1, QStringLiteral("NOTE")).toDouble(), 2.5);
    EXPECT_EQ(valueAt(target, 1, QStringLiteral("NEU")).toString().trimmed(), "");
    dbf::DBSERVER check(target, true, true);
    EXPECT_EQ(check.RECCOUNT(), 2u);
}

TEST_F(ProgramFolderSettings, FillerProgramFromTheProgramFolder)
{
    SETGLOBAL(QStringLiteral("CPRGPFAD"), mDir.path() + QLatin1Char('/'));
    EXPECT_EQ(GETFILLEREXE(), QString());
    writeFile(mDir.path() + QStringLiteral("/QVPW_HS.INI"), "[DFFILL]\r\nPROGRAM=  filler.exe  \r\n");
    EXPECT_EQ(GETFILLEREXE(), "filler.exe");
    // The fixture's TearDown does not reset this global, so it is cleared here; otherwise later
    // tests would see a deleted folder.
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
}

} // namespace
