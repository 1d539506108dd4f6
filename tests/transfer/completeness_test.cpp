/*
 * Checks the text protocol about candidates with incomplete data. The fixture builds a candidates
 * table with known gaps, the writer turns it into CheckVollständigkeit.txt in the data folder, and
 * the tests compare that file byte for byte with golden files. The time is passed in as a
 * constant, so the output does not depend on the day of the run. Further tests check that the
 * table is only read and that a failed run leaves an earlier protocol alone.
 */
#include "transfer/completeness.h"

#include "../masterdata/candidatetables.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// An unreadable golden file yields a text rather than empty bytes, so that an empty protocol
// cannot pass as a match.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(QV_SOURCE_DIR "/tests/transfer/golden/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing golden file");
}

const QDateTime kNow(QDate(2026, 12, 18), QTime(9, 5, 7));

// Fills every mandatory field of the current record.
void complete(dbf::DBSERVER &s)
{
    // The record must be selected with GOTO or SKIP first. PROFFACH stays unset, which record 2
    // with SCHULART 7 relies on.
    s.FIELDPUT(QStringLiteral("GEBURTSORT"), QStringLiteral("Ulm"));
    s.FIELDPUT(QStringLiteral("GEB_DATUM"), QDate(2010, 5, 6));
    s.FIELDPUT(QStringLiteral("RELUNT_ID"), 807);
    s.FIELDPUT(QStringLiteral("SPRACHE1"), QStringLiteral("Englisch"));
    s.FIELDPUT(QStringLiteral("PROFIL"), QStringLiteral("Technik"));
    s.FIELDPUT(QStringLiteral("KL_LEHRER"), QStringLiteral("Frau Weiß"));
    s.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("3"));
}

class Completeness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows follow neither name nor class order (Zorn, Öztürk, Adam), so both list orders
        // need real sorting.
        ASSERT_TRUE(mFolder.candidatesWith({{"9b", "Zorn", "Ali"},
                                            {"9a", "Öztürk", "Elif", "w"},
                                            {"9a", "Adam", "Ben", "w"},
                                            {"9a", "Berg", "Clara"},
                                            {"9b", "Jäger", "Tim"},
                                            {"9a", "Weg", "Gelöscht"}}));
        dbf::DBSERVER s(mFolder.candidates());
        // All six records start out filled alike; the changes below then make the gaps.
        for (quint32 r = 1; r <= 6; ++r) {
            s.GOTO(r);
            complete(s);
        }
        s.GOTO(1);  // no foreign language, no class teacher
        s.FIELDPUT(QStringLiteral("SPRACHE1"), QString());
        s.FIELDPUT(QStringLiteral("KL_LEHRER"), QString());
        s.GOTO(2);  // Gemeinschaftsschule without profile subject
        s.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("7"));
        s.GOTO(3);  // birth place of blanks, religion id 0
        s.FIELDPUT(QStringLiteral("GEBURTSORT"), QStringLiteral("   "));
        s.FIELDPUT(QStringLiteral("RELUNT_ID"), 0);
        s.GOTO(4);  // no class teacher; another school type needs no profile subject
        s.FIELDPUT(QStringLiteral("KL_LEHRER"), QStringLiteral(" "));
        s.GOTO(5);  // no birth date, no elective; "kein Eintrag" counts as present
        s.FIELDPUT(QStringLiteral("GEB_DATUM"), QVariant());
        s.FIELDPUT(QStringLiteral("PROFIL"), QString());
        s.FIELDPUT(QStringLiteral("RELUNT_ID"), 9806);
        s.GOTO(6);  // deleted: never listed
        s.FIELDPUT(QStringLiteral("GEBURTSORT"), QString());
        EXPECT_TRUE(s.DELETE());
        s.CLOSE();
    }
    mdtest::DataFolder mFolder;
};

TEST_F(Completeness, ProtocolInBothListOrdersByteForByte)
{
    const struct {
        const char *datsort;
        const char *golden;
    } cases[] = {{"2", "completeness_alpha.txt"}, {"1", "completeness_klasse.txt"}, {"x", "completeness_klasse.txt"}};
    // Sort key 2 gives the alphabetical list and 1 the list by class. An unknown key such as x
    // must give the same bytes as 1.
    for (const auto &c : cases) {
        QString error;
        const std::optional<QString> path =
            transfer::writeCompletenessProtocol(mFolder.folder(), QString::fromLatin1(c.datsort), kNow, &error);
        ASSERT_TRUE(path.has_value()) << qPrintable(error);
        EXPECT_EQ(*path, mFolder.path(QStringLiteral("CheckVollständigkeit.txt")));
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), golden(c.golden)) << c.datsort;
    }
}

TEST_F(Completeness, CompleteDataAndTheCandidatesFileUntouched)
{
    {
        dbf::DBSERVER s(mFolder.candidates());
        // Refills what SetUp blanked and sets SCHULART of record 2 back from 7 to 3. A failed move
        // ends the loop as well as the end of the file.
        for (bool ok = s.GOTOP(); ok && !s.ISEOF(); ok = s.SKIP(1)) {
            complete(s);
            s.FIELDPUT(QStringLiteral("PROFFACH"), QStringLiteral("Musik"));
        }
        s.CLOSE();
    }
    QFile table(mFolder.candidates());
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // Read after CLOSE, so the bytes include the changes just made.
    const QByteArray before = table.readAll();
    table.close();
    ASSERT_TRUE(transfer::writeCompletenessProtocol(mFolder.folder(), QStringLiteral("2"), kNow).has_value());
    QFile file(mFolder.path(QStringLiteral("CheckVollständigkeit.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), golden("completeness_complete.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), before);
}

TEST(CompletenessFailures, MissingOrDamagedCandidatesFileKeepsTheEarlierProtocol)
{
    mdtest::DataFolder folder;
    QFile old(folder.path(QStringLiteral("CheckVollständigkeit.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    QString error;
    // This folder got no candidates, so the run fails and the message names the table.
    EXPECT_FALSE(transfer::writeCompletenessProtocol(folder.folder(), QStringLiteral("2"), kNow, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("QVPW_HS")));
    QFile damaged(folder.candidates());
    // Opening for writing creates the file, which now exists but holds no dBASE header.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("kein dBASE");
    damaged.close();
    EXPECT_FALSE(transfer::writeCompletenessProtocol(folder.folder(), QStringLiteral("2"), kNow, &error));
    // After both failures the old text is still there: the target must not be truncated before the
    // candidates have been read.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
}

} // namespace
