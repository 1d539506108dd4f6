#include "maintenance/tableerrors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TableErrors, SharingConflictBecomesAQuietOpenError)
{
    const dbf::Error inUse = dbf::makeError(dbf::ErrorKind::InUse, QStringLiteral("DBSERVER"),
                                            QStringLiteral("/daten/QVPW_HS.DBF"), QStringLiteral("in Benutzung"),
                                            dbf::OsSharingViolation, 0, dbf::GenCodeOpen);
    const ErrorRecord record = errorRecordFromTableError(inUse);
    EXPECT_EQ(record.GENCODE, GenCode::Open);
    EXPECT_EQ(record.OSCODE, OsCode::SharingViolation);
    EXPECT_TRUE(record.CANDEFAULT);
    EXPECT_TRUE(record.CANRETRY);
    EXPECT_EQ(record.FILENAME, QStringLiteral("/daten/QVPW_HS.DBF"));

    ErrorHandler::resetNetworkError();
    EXPECT_EQ(handleTableError(inUse), ErrorResolution::Default);
    EXPECT_TRUE(ErrorHandler::networkError());
}

TEST(TableErrors, MissingMemoCarriesItsSubCode)
{
    const dbf::Error memo = dbf::makeError(dbf::ErrorKind::MissingMemo, QStringLiteral("DBSERVER"),
                                           QStringLiteral("/daten/Lehrer.dbf"), QStringLiteral("FPT fehlt"), 2,
                                           dbf::SubCodeMemoMissing, dbf::GenCodeOpen);
    const ErrorRecord record = errorRecordFromTableError(memo);
    EXPECT_EQ(record.SUBCODE, 2035);
    EXPECT_FALSE(record.CANRETRY);
    EXPECT_TRUE(ERRORMESSAGE(record).contains(QStringLiteral("Error Subcode: 2035")));
}
