/*
 * Checks how paths written in any letter case, and with backslashes, are mapped to the names that
 * really exist on disk. A fixture builds a small folder tree for each of its tests, which then ask
 * for differently spelled paths and compare the result with the true spelling. findExisting
 * returns nothing when a part is missing, while resolve corrects the part that exists and keeps
 * the rest as given.
 */
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The temporary folder belongs to the fixture object, so each test starts with a fresh tree that
// is removed when the test ends.
class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.isValid());
        root = mTemp.path();
        QDir(root).mkpath(QStringLiteral("Daten/Report"));
        touch(QStringLiteral("Daten/QVPW_HS.DBF"));
        touch(QStringLiteral("Daten/Klassen.dbf"));
        touch(QStringLiteral("Daten/Report/Liste.rpt"));
        // Two files that differ only in letter case.
        touch(QStringLiteral("Daten/qvpw_hs.ini"));
        // Two separate files result only where the file system distinguishes case; the exact_wins
        // cases below depend on both being there.
        touch(QStringLiteral("Daten/QVPW_HS.INI"));
    }

    // Creates an empty file. Its folder must exist already, which is why SetUp calls mkpath first.
    void touch(const QString &relative)
    {
        QFile f(root + QLatin1Char('/') + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir mTemp;
    QString root;
};

struct ResolveCase {
    const char *name;
    const char *asked;     // relative to root
    const char *expected;  // relative to root; nullptr: not found
};

TEST_F(PathResolverTest, FindsExistingWhateverTheCase)
{
    // Each folder on the way is matched as well as the file: "DATEN\report\LISTE.rpt" becomes
    // Daten, then Report, then Liste.rpt. Where two names differ only in case, the one spelled
    // exactly as asked has to win, whichever of them a folder listing shows first.
    const ResolveCase cases[] = {
        {"exact", "Daten/QVPW_HS.DBF", "Daten/QVPW_HS.DBF"},
        {"file_lower", "Daten/qvpw_hs.dbf", "Daten/QVPW_HS.DBF"},
        {"folder_and_file_differ", "DATEN/KLASSEN.DBF", "Daten/Klassen.dbf"},
        {"nested_folders", "daten/REPORT/liste.RPT", "Daten/Report/Liste.rpt"},
        {"backslashes", "DATEN\\report\\LISTE.rpt", "Daten/Report/Liste.rpt"},
        {"folder_only", "daten/report", "Daten/Report"},
        {"exact_wins_lower", "Daten/qvpw_hs.ini", "Daten/qvpw_hs.ini"},
        {"exact_wins_upper", "Daten/QVPW_HS.INI", "Daten/QVPW_HS.INI"},
        {"missing_file", "Daten/Lehrer.dbf", nullptr},
        {"missing_folder", "Nichts/Klassen.dbf", nullptr},
    };
    for (const ResolveCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto found = pathresolver::findExisting(root + QLatin1Char('/') + QString::fromUtf8(c.asked));
        if (c.expected) {
            // Ends the test on an empty result, since the next line reads the value and an empty
            // optional has none.
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, root + QLatin1Char('/') + QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
}

TEST_F(PathResolverTest, NewNamesKeepTheirSpellingBelowTheExistingPrefix)
{
    // DATEN exists as Daten and is corrected; Lehrer.dbf matches nothing and keeps the spelling of
    // the request.
    EXPECT_EQ(pathresolver::resolve(root + QStringLiteral("/DATEN/Lehrer.dbf")),
              root + QStringLiteral("/Daten/Lehrer.dbf"));
    // Neu is the first part that does not exist, so everything from there on is taken over
    // unchanged.
    EXPECT_EQ(pathresolver::resolve(root + QStringLiteral("/daten/Neu/Sub/X.txt")),
              root + QStringLiteral("/Daten/Neu/Sub/X.txt"));
    // The folder already ends in a slash, and the joined path must not contain a second one.
    EXPECT_EQ(pathresolver::resolveIn(root + QStringLiteral("/daten/"), QStringLiteral("klassen.DBF")),
              root + QStringLiteral("/Daten/Klassen.dbf"));
}

TEST_F(PathResolverTest, TrailingSeparatorIsKept)
{
    EXPECT_EQ(pathresolver::resolve(root + QStringLiteral("/daten/report/")),
              root + QStringLiteral("/Daten/Report/"));
}

TEST(PathResolver, UmlautsInNamesCompareIgnoringCase)
{
    QTemporaryDir temp;
    QFile f(temp.path() + QString::fromUtf8("/Prüfung_Übersicht.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Ü and ü differ outside ASCII, so a comparison that folds only A to Z would miss this file.
    auto found = pathresolver::findExisting(temp.path() + QString::fromUtf8("/PRÜFUNG_übersicht.TXT"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, temp.path() + QString::fromUtf8("/Prüfung_Übersicht.txt"));
}

TEST(PathResolver, EmptyPathIsNotFound)
{
    EXPECT_FALSE(pathresolver::findExisting(QString()).has_value());
    EXPECT_FALSE(pathresolver::exists(QString()));
}

} // namespace
