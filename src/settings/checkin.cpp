/*
 * Registers a workstation in a shared table while it runs and clears it again at exit. The
 * check-in marks the rows of the trimmed identity or appends one; the check-out clears them and
 * counts the rows still marked. The free functions tie this to the encryption: check-in runs as a
 * callback inside decryptAtCheckIn, and the exit steps run only when the count is zero.
 */
#include "checkin.h"

#include "platform/dbf/dbserver.h"
#include "settings/dataencryption.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/tableerrorcapture.h"

namespace {

const QString kTable = QStringLiteral("QVHSUser.dbf");
const QString kUser = QStringLiteral("USER");
const QString kCheckedIn = QStringLiteral("CHECKED_IN");

bool isCheckedIn(const dbf::DBSERVER &table)
{
    return table.FIELDGET(kCheckedIn).toBool();
}

} // namespace

CheckIn::CheckIn(const QString &dataFolder, const QString &identity)
    : mDataFolder(dataFolder), mIdentity(identity.trimmed())
{
}

QString CheckIn::filePath() const
{
    return pathresolver::resolveIn(mDataFolder, kTable);
}

bool CheckIn::ANMELDUNG()
{
    TableErrorCapture capture(mLastError);
    dbf::DBSERVER table(filePath());
    if (!table.USED())
        return false;
    // The scan does not stop at the first hit, so duplicate rows of one identity are all set.
    int matched = 0;
    bool ok = table.GOTOP();
    for (; ok && !table.ISEOF(); ok = table.SKIP()) {
        if (table.FIELDGET(kUser).toString().trimmed() == mIdentity) {
            table.FIELDPUT(kCheckedIn, true);
            ++matched;
        }
    }
    // Only a scan that reached the end proves that the row is missing; appending after a broken
    // one could create a duplicate.
    if (ok && matched == 0) {
        ok = table.APPEND() && table.FIELDPUT(kUser, mIdentity).isValid() &&
             table.FIELDPUT(kCheckedIn, true).isValid();
    }
    // CLOSE stands first so that it runs even when ok is already false.
    return table.CLOSE() && ok;
}

std::optional<int> CheckIn::checkOut()
{
    TableErrorCapture capture(mLastError);
    dbf::DBSERVER table(filePath());
    if (!table.USED())
        return std::nullopt;
    bool ok = table.GOTOP();
    for (; ok && !table.ISEOF(); ok = table.SKIP()) {
        if (table.FIELDGET(kUser).toString().trimmed() == mIdentity)
            table.FIELDPUT(kCheckedIn, false);
    }
    // Counting needs its own pass after the clearing: with three rows marked, one of them ours,
    // the result is 2.
    int others = 0;
    for (ok = ok && table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP())
        others += isCheckedIn(table) ? 1 : 0;
    if (!table.CLOSE() || !ok)
        return std::nullopt;
    return others;
}

bool ANMELDUNG(CheckIn &checkIn, dataencryption::DataEncryption &encryption)
{
    bool checkedIn = false;
    // The lambda runs before decryptAtCheckIn returns, so capturing the local by reference holds.
    // The report can be dropped because decryptAtCheckIn has already told the user.
    encryption.decryptAtCheckIn([&] { checkedIn = checkIn.ANMELDUNG(); });
    return checkedIn;
}

void ABMELDUNG(CheckIn &checkIn, ExitSteps &steps)
{
    const std::optional<int> others = checkIn.checkOut();
    // Without the table nobody can be known to be alone: no backup offer,
    // no encryption.
    if (!others || *others != 0)
        return;
    if (steps.backupAvailable() && steps.backupSetting() == 0 &&
        UserInterface::current().question(QStringLiteral("Abfrage"),
                                          QStringLiteral("Wollen Sie eine Sicherheitskopie anlegen?\r\nTipp: empfehlenswert!"),
                                          UserInterface::Answer::No) == UserInterface::Answer::Yes)
        steps.runBackup();
    if (steps.encryptionSwitchedOn())
        steps.encryptDataFiles();
}
