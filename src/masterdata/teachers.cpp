/*
 * Adds and deletes teachers in an open table and clears away entries that were added but not
 * filled in. add remembers the record number of what it appended in mAdded, and discardEmptyAdded
 * later visits just those records, so blank entries from elsewhere are left alone.
 */
#include "masterdata/teachers.h"

#include "data/barcodecounter.h"
#include "data/codetables.h"
#include "maintenance/tableerrors.h"
#include "platform/system/userinterface.h"

namespace masterdata {

QString teacherAddedMessage()
{
    return QStringLiteral("In der Tabelle wurde ein leerer Eintrag angelegt. Durch Doppelklicken in die Zelle "
                          "können Sie nun die neue Lehrkraft erfassen.");
}

QString deleteTeacherQuestion(const QString &firstName, const QString &surname)
{
    return QStringLiteral("Soll die Lehrkraft \r\n") + firstName.trimmed() + QLatin1Char(' ') + surname.trimmed()
        + QStringLiteral("\r\ntatsächlich gelöscht werden?");
}

bool TeacherEntries::add()
{
    // The barcode is drawn before APPEND, so a failed draw leaves the table without a half-filled
    // entry.
    const std::optional<int> barcode = data::GETBARCODE();
    if (!barcode || !mServer.APPEND())
        return false;
    mServer.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(*barcode));
    if (!mServer.COMMIT())
        return false;
    // The number must be taken before GOTOP moves away; otherwise discardEmptyAdded would examine
    // the first record of the order instead of the new one.
    mAdded.append(mServer.RECNO());
    mServer.GOTOP();
    UserInterface::current().information(QStringLiteral("Information"), teacherAddedMessage());
    return true;
}

bool TeacherEntries::removeCurrent()
{
    if (mServer.ISEOF())
        return false;
    UserInterface &ui = UserInterface::current();
    const QString text = deleteTeacherQuestion(mServer.FIELDGET(QStringLiteral("VORNAME")).toString(),
                                               mServer.FIELDGET(QStringLiteral("ZUNAME")).toString());
    if (ui.question(QStringLiteral("Abfrage"), text, UserInterface::Answer::No) != UserInterface::Answer::Yes) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Lehrkraft wurde NICHT gelöscht!"));
        return false;
    }
    if (!deleteCurrentRecord(mServer, QStringLiteral("Lehrkraft wurde NICHT gelöscht!")))
        return false;
    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Lehrkraft wurde gelöscht!"));
    mServer.GOTOP();
    return true;
}

int TeacherEntries::discardEmptyAdded()
{
    // After a failed COMMIT mAdded is kept, so a later call can still find the entries.
    if (mAdded.isEmpty() || !mServer.COMMIT())
        return 0;
    const quint32 remembered = mServer.RECNO();
    int removed = 0;
    for (quint32 record : std::as_const(mAdded)) {
        if (!mServer.GOTO(record) || mServer.DELETED())
            continue;
        // Both names must be blank: an entry with a surname alone stays.
        if (mServer.FIELDGET(QStringLiteral("ZUNAME")).toString().trimmed().isEmpty()
            && mServer.FIELDGET(QStringLiteral("VORNAME")).toString().trimmed().isEmpty()) {
            if (mServer.DELETE() && mServer.COMMIT())
                ++removed;
        }
    }
    mAdded.clear();
    mServer.GOTO(remembered);
    return removed;
}

} // namespace masterdata
