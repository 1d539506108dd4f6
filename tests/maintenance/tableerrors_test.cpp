/*
 * Follows a table-engine error on its way to the user: dbf::makeError builds it,
 * errorRecordFromTableError turns it into the handler's record, and handleTableError or
 * reportRefusedWrite decides how it is shown and what the caller gets back. Plain warnings land in
 * RecordingUserInterface, the handler's own dialog in ChoosingPresenter, so a test can tell which
 * of the two ways was taken. ErrorHandler keeps its presenter, terminator, log folder and network
 * flag outside the tests, so a test sets the state it needs first and detaches its own objects at
 * the end.
 */
#include "maintenance/tableerrors.h"

#include "recordinguserinterface.h"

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

    // The network flag outlives a single call. Cleared here, it can only be true below because
    // handleTableError set it.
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
    // The number is written out because it also appears in the message text checked below. Unlike
    // the sharing conflict above, a missing memo file offers no retry.
    EXPECT_EQ(record.SUBCODE, 2035);
    EXPECT_FALSE(record.CANRETRY);
    EXPECT_TRUE(ERRORMESSAGE(record).contains(QStringLiteral("Error Subcode: 2035")));
}

namespace {

// Takes the place of the error dialog: it collects the texts and answers at once with choice, so
// nothing waits for a click.
class ChoosingPresenter : public ErrorPresenter {
public:
    unsigned showErrorDialog(const QString &text, const QStringList &, const QString &, bool, bool retry,
                             bool) override
    {
        texts << text;
        // Stays true once a retry was offered, so one check at the end covers every dialog shown
        // so far.
        retried = retried || retry;
        return choice;
    }
    void warningSound() override {}
    QStringList texts;
    bool retried = false;
    unsigned choice = 3;  // "Abbrechen"
};

} // namespace

// A table held elsewhere is one warning naming the file; any other refusal
// is the handler's dialog with the engine's message and what was not done,
// without a retry, and its "Abbrechen" does not end the program.
TEST(TableErrors, ARefusedWriteIsSaidInOneBox)
{
    QTemporaryDir logs;
    ErrorHandler::setLogFolder(logs.path());
    RecordingUserInterface ui;
    ChoosingPresenter presenter;
    ErrorHandler::setPresenter(&presenter);
    bool ended = false;
    // With this in place a request to end the program only sets the flag, and the test process
    // lives on to check it.
    ErrorHandler::setTerminator([&ended](int) { ended = true; });

    const dbf::Error locked = dbf::makeError(dbf::ErrorKind::Locked, QStringLiteral("RLOCK"),
                                             QStringLiteral("/daten/QVPW_HS.dbf"), QStringLiteral("gesperrt"),
                                             dbf::OsLockViolation, 0, dbf::GenCodeLock);
    // The folder is dropped from the path and the engine's own "gesperrt" does not appear; the
    // caller's sentence follows after a line break. The result is Default, as for the sharing
    // conflict.
    EXPECT_EQ(reportRefusedWrite(locked, QStringLiteral("Prüfling wurde NICHT gelöscht!")), ErrorResolution::Default);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Die Datei QVPW_HS.dbf wird gerade an einem anderen Arbeitsplatz "
                                                  "bearbeitet.\r\nPrüfling wurde NICHT gelöscht!"));
    EXPECT_TRUE(presenter.texts.isEmpty());

    const dbf::Error full = dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("COMMIT"),
                                           QStringLiteral("/daten/Lehrer.dbf"),
                                           QStringLiteral("Kein Platz mehr auf dem Datenträger."), 28, 0,
                                           dbf::GenCodeWrite);
    // The presenter answers 3, which comes back to the caller as Abort. The message count stays at
    // 1, left from the locked case, since this error goes to the presenter instead.
    EXPECT_EQ(reportRefusedWrite(full, QStringLiteral("Die Lehrkraft wurde NICHT gespeichert.")),
              ErrorResolution::Abort);
    EXPECT_EQ(ui.messages.size(), 1);
    ASSERT_EQ(presenter.texts.size(), 1);
    EXPECT_TRUE(presenter.texts[0].contains(
        QStringLiteral("Kein Platz mehr auf dem Datenträger.\r\nDie Lehrkraft wurde NICHT gespeichert.")));
    EXPECT_FALSE(presenter.retried);
    EXPECT_FALSE(ended);

    // A record deleted elsewhere: its one sentence, as a warning, nothing added.
    ui.messages.clear();
    const dbf::Error deleted = dbf::makeError(dbf::ErrorKind::DeletedElsewhere, QStringLiteral("COMMIT"),
                                              QStringLiteral("/daten/QVPW_HS.dbf"), dbf::deletedElsewhereText());
    EXPECT_EQ(reportRefusedWrite(deleted, QStringLiteral("Die Änderung wurde NICHT gespeichert.")),
              ErrorResolution::Default);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
    // The engine's sentence already says that the change was not saved, so the caller's text is
    // left out instead of saying it twice.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz "
                                                  "gelöscht. Die Änderung wurde nicht gespeichert."));
    // The presenter's list was not cleared, so the 1 is still the dialog of the full disk.
    EXPECT_EQ(presenter.texts.size(), 1);

    // The terminator and the presenter refer to locals of this test, so the handler must let go of
    // them before they leave scope.
    ErrorHandler::setTerminator({});
    ErrorHandler::setPresenter(nullptr);
    ErrorHandler::setLogFolder(QString());
}
