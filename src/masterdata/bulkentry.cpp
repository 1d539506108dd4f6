/*
 * Turns a dialog choice into field writes and spreads them over a scope of candidate records.
 * applyBulkEntry calls bulkValues anew for each record, because the elective's values depend on
 * that record's own SPRACHE1. Work on several records runs on a second cursor over the same file:
 * openCursor commits the window's edits first, the cursor is closed after the walk, and
 * refreshWindow then makes the window read its record again. markSelection keeps to the same
 * sequence for MERKER.
 */
#include "masterdata/bulkentry.h"

#include "data/classlist.h"
#include "data/codetables.h"
#include "platform/system/userinterface.h"

#include <QSet>

namespace masterdata {

namespace {

// Both names serve twice: as the prefix that recognises SPRACHE1 and as the text written to PROFIL
// and SPRACHE2.
const QString kEnglish = QStringLiteral("Englisch");
const QString kFrench = QStringLiteral("Französisch");

// Code "3" picks the language the candidate does not have yet: SPRACHE1 "Englisch" gives
// "Französisch" in PROFIL and SPRACHE2, and "Französisch" gives "Englisch" in both. Whether the
// result is empty depends on the code alone, which applyBulkEntry relies on.
QList<FieldWrite> electiveValues(const QString &code, const QString &sprache1)
{
    // A prefix test, so blanks or additions after the name do not matter.
    const bool english = sprache1.startsWith(kEnglish);
    const bool french = sprache1.startsWith(kFrench);
    int id = 0;
    QString text;
    if (code == QLatin1String("1")) {
        id = data::kElectiveTechnik;
        text = QStringLiteral("Technik");
    } else if (code == QLatin1String("2")) {
        id = data::kElectiveAes;
        text = QStringLiteral("Alltagskultur, Ernährung, Soziales");
    } else if (code == QLatin1String("3")) {
        id = data::kElectiveForeignLanguage;
        text = english ? kFrench : french ? kEnglish : QStringLiteral("Fremdsprache");
    } else if (code == QLatin1String("4")) {
        id = data::kElectiveSport;
        text = QStringLiteral("Sport");
    } else {
        return {};
    }
    // Codes other than "3" put an empty text into SPRACHE2, so that a second language from an
    // earlier choice does not stay behind. For "3" with a SPRACHE1 that is neither language, this
    // is "Englisch".
    const QString second = code == QLatin1String("3") ? (english ? kFrench : kEnglish) : QString();
    return {{QStringLiteral("PROFIL"), text}, {QStringLiteral("PROFIL_ID"), id}, {QStringLiteral("SPRACHE2"), second}};
}

bool writeValues(dbf::DBSERVER &server, const QList<FieldWrite> &values)
{
    bool ok = true;
    // FIELDPUT stands left of the &&, so the remaining fields are still tried after one has
    // failed. An empty list counts as success, which is why callers rule out unknown codes
    // beforehand.
    for (const FieldWrite &w : values)
        ok = server.FIELDPUT(w.field, w.value).isValid() && ok;
    return ok;
}

// Opens a second cursor over the window's file, after the window's own
// pending edits have reached the file.
bool openCursor(dbf::DBSERVER &window, dbf::DBSERVER &cursor)
{
    // Without this commit the cursor would read the file without the window's latest edits, so a
    // refused commit opens no cursor.
    if (!window.COMMIT())
        return false;
    return cursor.OPEN(window.fileName(), true, false);
}

// The window shows its record again, read anew from the file.
void refreshWindow(dbf::DBSERVER &window, quint32 record)
{
    // Callers pass 0 when the window stood at the end of the file and had no record to return to.
    if (record != 0)
        window.GOTO(record);
    else
        window.GOTOP();
}

} // namespace

QList<FieldWrite> bulkValues(BulkKind kind, const QString &code, const QString &sprache1)
{
    switch (kind) {
    case BulkKind::ForeignLanguage: {
        // A two-way choice: "1" takes the first table entry, any other code the second.
        const data::ForeignLanguage &language = data::foreignLanguages().at(code == QLatin1String("1") ? 0 : 1);
        return {{QStringLiteral("FREMD"), language.letter},
                {QStringLiteral("SPRACHE1"), language.name},
                {QStringLiteral("FR_SPR1_ID"), language.id}};
    }
    case BulkKind::Religion:
        for (const data::ReligionClass &religion : data::religionClasses()) {
            if (religion.choice == code)
                return {{QStringLiteral("RELUNTER"), religion.shortText}, {QStringLiteral("RELUNT_ID"), religion.id}};
        }
        return {};
    case BulkKind::Elective:
        return electiveValues(code, sprache1);
    case BulkKind::ProfileSubject:
        for (const data::ProfileSubject &subject : data::profileSubjects()) {
            if (subject.choice == code)
                return {{QStringLiteral("PROFFACH"), subject.name}, {QStringLiteral("PROFGMSID"), subject.id}};
        }
        return {};
    }
    return {};
}

QString bulkEntryMessage(int written)
{
    return QStringLiteral("Eintrag erfolgte.\r\n%1 Schüler eingetragen.").arg(written);
}

QString noRowSelectedMessage()
{
    return QStringLiteral("In der Tabelle ist kein Schüler markiert. Es wurde nichts eingetragen.");
}

BulkOutcome applyBulkEntry(dbf::DBSERVER &server, BulkKind kind, const QString &code, const QString &scope,
                           const QList<quint32> &selectedRecords)
{
    BulkOutcome outcome;
    // A trial run with an empty SPRACHE1: an unknown code ends here, before a record is touched or
    // a message shown.
    if (bulkValues(kind, code, QString()).isEmpty())
        return outcome;
    const auto sprache1 = [](const dbf::DBSERVER &s) { return s.FIELDGET(QStringLiteral("SPRACHE1")).toString(); };

    if (scope == QLatin1String("1")) {
        if (server.ISEOF())
            return outcome;
        // Scope 1 goes through the window's own server, so it needs no cursor and no
        // repositioning, and shows no message.
        if (writeValues(server, bulkValues(kind, code, sprache1(server))) && server.COMMIT())
            outcome.written = 1;
        return outcome;
    }
    if (scope != QLatin1String("2") && scope != QLatin1String("3") && scope != QLatin1String("4"))
        return outcome;
    if (scope == QLatin1String("4") && selectedRecords.isEmpty()) {
        outcome.refused = true;
        UserInterface::current().information(QStringLiteral("Info"), noRowSelectedMessage());
        return outcome;
    }

    // Record number and class are taken while the window still stands on its record; scope 2
    // compares every candidate with this class.
    const quint32 remembered = server.ISEOF() ? 0 : server.RECNO();
    const QString className = server.FIELDGET(QStringLiteral("KLASSE")).toString();
    dbf::DBSERVER cursor;
    if (!openCursor(server, cursor))
        return outcome;
    // SPRACHE1 comes from the cursor's record, not the window's, so within one class elective "3"
    // can give one candidate "Französisch" and the next "Englisch". Each record is committed
    // singly: a refused one is not counted, and the walk goes on.
    const auto writeCurrent = [&] {
        if (writeValues(cursor, bulkValues(kind, code, sprache1(cursor))) && cursor.COMMIT())
            ++outcome.written;
    };
    if (scope == QLatin1String("4")) {
        const quint32 last = cursor.RECCOUNT();
        QSet<quint32> done;
        for (quint32 record : selectedRecords) {
            // With 40 records, the selection 7, 7, 0, 41 writes record 7 once and counts 1.
            if (record == 0 || record > last || done.contains(record))
                continue;
            done.insert(record);
            if (cursor.GOTO(record) && !cursor.DELETED())
                writeCurrent();
        }
    } else {
        const bool wholeFile = scope == QLatin1String("3");
        // Ends at the end of the file or at the first move that fails. Scope 3 skips the class
        // comparison.
        for (bool ok = cursor.GOTOP(); ok && !cursor.ISEOF(); ok = cursor.SKIP(1)) {
            if (wholeFile || data::sameClassName(cursor.FIELDGET(QStringLiteral("KLASSE")).toString(), className))
                writeCurrent();
        }
    }
    // The cursor is closed before the window rereads its record, so the window shows what was
    // written.
    cursor.CLOSE();
    refreshWindow(server, remembered);
    UserInterface::current().information(QStringLiteral("Info"), bulkEntryMessage(outcome.written));
    return outcome;
}

int markSelection(dbf::DBSERVER &server, const QList<quint32> &selectedRecords)
{
    UserInterface &ui = UserInterface::current();
    ui.busyStart(QStringLiteral("Drucken"), QStringLiteral("Daten werden aufbereitet. Bitte warten..."));
    const quint32 remembered = server.ISEOF() ? 0 : server.RECNO();
    dbf::DBSERVER cursor;
    // Stays -1 when the cursor cannot be opened. An empty selection gives 0 instead, after the old
    // marks have been cleared.
    int marked = -1;
    if (openCursor(server, cursor)) {
        const quint32 last = cursor.RECCOUNT();
        QSet<quint32> chosen;
        for (quint32 record : selectedRecords) {
            if (record > 0 && record <= last)
                chosen.insert(record);
        }
        bool ok = true;
        // First pass: takes the mark from records no longer chosen. Only records holding "X" are
        // written. The && ok at the end lets the pass go on after a failure and still remembers
        // it.
        for (bool moved = cursor.GOTOP(); moved && !cursor.ISEOF(); moved = cursor.SKIP(1)) {
            if (!chosen.contains(cursor.RECNO()) && cursor.FIELDGET(QStringLiteral("MERKER")).toString() == QLatin1String("X"))
                ok = cursor.FIELDPUT(QStringLiteral("MERKER"), QStringLiteral(" ")).isValid() && cursor.COMMIT() && ok;
        }
        marked = 0;
        for (quint32 record : std::as_const(chosen)) {
            if (!cursor.GOTO(record) || cursor.DELETED())
                continue;
            if (cursor.FIELDGET(QStringLiteral("MERKER")).toString() != QLatin1String("X"))
                ok = cursor.FIELDPUT(QStringLiteral("MERKER"), QStringLiteral("X")).isValid() && cursor.COMMIT() && ok;
            // Counts records that already had their "X" as well. With 3 and 5 chosen and 5 and 9
            // marked before, 9 is blanked, 3 is written, 5 stays untouched and the result is 2.
            ++marked;
        }
        // CLOSE() is called first, so the cursor is closed even when an earlier write failed. One
        // failure turns the result into -1, although other marks may already be changed.
        if (!cursor.CLOSE() || !ok)
            marked = -1;
        refreshWindow(server, remembered);
    }
    ui.busyFinish();
    return marked;
}

} // namespace masterdata
