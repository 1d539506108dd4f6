/*
 * Carries out changes that reach beyond the current candidate: exam numbers, the class teacher and
 * the deletion of all candidates. changeExamNumbers and spreadClassTeacher commit the window's
 * server, walk a cursor of their own over the same file and then reposition the window.
 * spreadClassTeacher also passes the teacher on to Klassen.dbf through CORRECTKLASSEN_DBF.
 * DATENLOESCHEN works on the window's server itself, under a change journal. Numbering and
 * deleting ask the user first.
 */
#include "masterdata/classdata.h"

#include "data/classlist.h"
#include "domain/candidateorder.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/changejournal.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

namespace masterdata {

namespace {

// Any answer other than Yes counts as a refusal.
bool askYes(const QString &text)
{
    return UserInterface::current().question(QStringLiteral("Abfrage"), text, UserInterface::Answer::No)
        == UserInterface::Answer::Yes;
}

} // namespace

QString tooManyCandidatesMessage(int count)
{
    return QStringLiteral("Die Prüfungsnummern haben drei Stellen: %1 Prüflinge können nicht durchnummeriert "
                          "werden. Es wurde keine Prüfungsnummer geändert.")
        .arg(count);
}

// Returns how many records were walked, in both modes; 0 also stands for a refusal or a file that
// could not be used.
int changeExamNumbers(dbf::DBSERVER &server, ExamNumberMode mode, const QString &datsort)
{
    if (mode == ExamNumberMode::None)
        return 0;
    const bool renumber = mode == ExamNumberMode::Renumber;
    if (!askYes(renumber ? QStringLiteral("Sollen die Prüfungsnummer neu vergeben werden?")
                         : QStringLiteral("Sollen die Prüfungsnummer gelöscht werden?")))
        return 0;
    if (!server.COMMIT())
        return 0;
    dbf::DBSERVER cursor(server.fileName());
    // The numbers follow the order selected here, so it must be set before the walk begins.
    if (!cursor.USED() || !domain::selectCandidateOrder(cursor, datsort))
        return 0;
    if (renumber) {
        // Checked before the first write, so a list that is too long keeps all its old numbers.
        // Exactly kLargestExamNumber candidates still pass. Clearing needs no limit, as it writes
        // only 0.
        const quint32 count = cursor.visibleCount();
        if (count > quint32(kLargestExamNumber)) {
            UserInterface::current().warning(QStringLiteral("Hinweis"), tooManyCandidatesMessage(int(count)));
            return 0;
        }
    }
    int number = 0;
    for (bool ok = cursor.GOTOP(); ok && !cursor.ISEOF(); ok = cursor.SKIP(1)) {
        ++number;
        // When renumbering, the first candidate in the order gets 1, the next 2; otherwise each
        // gets 0 while number goes on counting.
        cursor.FIELDPUT(QStringLiteral("PRNR"), renumber ? number : 0);
    }
    cursor.CLOSE();
    server.GOTOP();
    return number;
}

// True means the file was opened, written and closed without an error; it does not tell whether
// any class matched.
bool CORRECTKLASSEN_DBF(const QString &teacher, const QString &className, const QString &dataFolder)
{
    dbf::DBSERVER classes(pathresolver::resolveIn(dataFolder, QStringLiteral("Klassen.dbf")));
    if (!classes.USED())
        return false;
    bool ok = true;
    for (bool moved = classes.GOTOP(); moved && !classes.ISEOF(); moved = classes.SKIP(1)) {
        if (!data::sameClassName(classes.FIELDGET(QStringLiteral("KLASSE")).toString(), className))
            continue;
        ok = classes.FIELDPUT(QStringLiteral("KL_LEHRER1"), teacher).isValid() && ok;
        // The id is reset together with the name, since it would otherwise still belong to the
        // previous teacher.
        ok = classes.FIELDPUT(QStringLiteral("LEHRER1_ID"), 0).isValid() && ok;
    }
    // CLOSE() stands first, so it runs even after a failed write.
    return classes.CLOSE() && ok;
}

int spreadClassTeacher(dbf::DBSERVER &server, const QString &dataFolder)
{
    // Teacher, class and record number are read before the commit and the walk; the current record
    // supplies the values for its whole class.
    const QString teacher = server.FIELDGET(QStringLiteral("KL_LEHRER")).toString();
    const QString className = server.FIELDGET(QStringLiteral("KLASSE")).toString();
    const quint32 remembered = server.RECNO();
    if (!server.COMMIT())
        return 0;
    int written = 0;
    {
        // The inner block ends the cursor's life before the window goes back to its record.
        dbf::DBSERVER cursor(server.fileName());
        if (!cursor.USED())
            return 0;
        for (bool ok = cursor.GOTOP(); ok && !cursor.ISEOF(); ok = cursor.SKIP(1)) {
            if (!data::sameClassName(cursor.FIELDGET(QStringLiteral("KLASSE")).toString(), className))
                continue;
            // The walk includes the window's own record: a class of 24 gives 24. A refused record
            // is not counted, and the others are still tried.
            if (cursor.FIELDPUT(QStringLiteral("KL_LEHRER"), teacher).isValid() && cursor.COMMIT())
                ++written;
        }
        cursor.CLOSE();
    }
    server.GOTO(remembered);
    CORRECTKLASSEN_DBF(teacher, className, dataFolder);
    UserInterface::current().information(QStringLiteral("Info"),
                                         teacher.trimmed() + QStringLiteral(" wurde als Klassenlehrer/in eingetragen."));
    return written;
}

bool askDeleteExistingCandidates()
{
    return askYes(QStringLiteral("Wollen Sie die vorhandenen Daten tatsächlich löschen?"));
}

bool DATENLOESCHEN(dbf::DBSERVER &server)
{
    if (!askDeleteExistingCandidates())
        return false;
    // Every candidate goes or none, also when the program dies half-way.
    dbf::ChangeJournal change;
    // The order matters: the journal must know the file before the deletion starts, and only its
    // commit makes the deletion final. The predicate accepts every record.
    if (change.enlist(server) && server.DELETE(dbf::RecordPredicate([](const dbf::DBSERVER &) { return true; }))
        && change.commit())
        return true;
    // A read-only share, a record held elsewhere or a change running
    // elsewhere: said, never silent.
    const dbf::Error error = change.error() ? *change.error() : lastWriteError(server);
    // The error was copied beforehand, so the report names the original failure. Then the journal
    // is rolled back and the server's own pending changes are dropped.
    change.rollBack();
    server.discardChanges();
    reportRefusedWrite(error, QStringLiteral("Die vorhandenen Daten wurden NICHT gelöscht."));
    return false;
}

} // namespace masterdata
