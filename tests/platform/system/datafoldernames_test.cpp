/*
 * Checks which file names in the data folder count as the program's own working files and which as
 * user data. The first test runs a table of names through isReserved, and the second looks closer
 * at the generated temporary names, with an extension (isTemporaryName) and without
 * (isTemporaryBase). Nothing touches the disk; the decisions rest on the name alone.
 */
#include "platform/system/datafoldernames.h"

#include <gtest/gtest.h>

namespace {

// Every name the program creates for itself is reserved, in any letter case;
// the data a backup carries is not.
TEST(DataFolderNames, TheProgramsOwnNamesAreReservedAndTheDataIsNot)
{
    using namespace datafoldernames;
    // Rows built from the suffix, prefix and marker functions follow a change of those strings,
    // while the rows written out in full pin the spelling. The false rows hold near misses:
    // "~Brief.docx" begins with a tilde like a temporary file but has no generated part.
    const struct {
        QString name;
        bool reserved;
    } cases[] = {
        {QStringLiteral("QVPW_HS.dbf") + swapJournalSuffix(), true},
        {QStringLiteral("qvpw_hs.DBF.SWAP"), true},
        {swapBackupName(QStringLiteral("QVPW_HS.fpt")), true},
        {restoreLockName(), true},
        {encryptionLockName(), true},
        {QStringLiteral("QVPW_HS.lck"), true},
        {restoreJournalName(), true},
        {restoreStagingName(), true},
        {restoreSafetyPrefix() + QStringLiteral("20260307_140509"), true},
        {QStringLiteral("_VOR_RUECKSICHERUNG_x"), true},
        {importStagingPrefix() + QStringLiteral("a1B2c3"), true},
        {QStringLiteral("~QVPW_HS_0a1b2c.dbf"), true},
        {QStringLiteral("~QVPW_HS_0A1B2C.DBF"), true},
        {QStringLiteral(".~QVPW_HS_0a1b2c") + temporaryJournalExtension(), true},
        {QStringLiteral(".QVPW_HS.QVA") + encryptionTemporaryMarker() + QStringLiteral("Xy12Ab"), true},
        {QStringLiteral("QVPW_HS.DBF"), false},
        {QStringLiteral("QVPW_HS.CDX"), false},
        {QStringLiteral("QVPW_HS.QVA"), false},
        {QStringLiteral("QVPW_HS.INI"), false},
        {QStringLiteral("Texte"), false},
        {QStringLiteral("Ruecksicherung.txt"), false},
        {QStringLiteral("~Brief.docx"), false},
        {QStringLiteral("Sicherung.bak"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isReserved(c.name), c.reserved);
    }
}

TEST(DataFolderNames, TemporaryNamesAndBases)
{
    using namespace datafoldernames;
    // The generated part is what counts, here 3fa9c1, and a leading dot is accepted too.
    // "~QVPW_HS.dbf.bak" has the tilde but no such part, so it is not temporary.
    EXPECT_TRUE(isTemporaryName(QStringLiteral("~QVPW_HS_3fa9c1.dbf")));
    EXPECT_TRUE(isTemporaryName(QStringLiteral(".~QVPW_HS_3fa9c1.jrn")));
    EXPECT_FALSE(isTemporaryName(QStringLiteral("~QVPW_HS.dbf.bak")));
    EXPECT_FALSE(isTemporaryName(QStringLiteral("QVPW_HS.dbf")));
    EXPECT_TRUE(isTemporaryBase(QStringLiteral("~QVPW_HS_3fa9c1")));
    EXPECT_FALSE(isTemporaryBase(QStringLiteral("~QVPW_HS_3fa9c1.dbf")));
    EXPECT_FALSE(isTemporaryBase(QStringLiteral("QVPW_HS")));
    // A tilde and an underscore are not enough: "fremd" is five letters, not all of them hex
    // digits, unlike 3fa9c1.
    EXPECT_FALSE(isTemporaryBase(QStringLiteral("~QVPW_HS_fremd")));
}

} // namespace
