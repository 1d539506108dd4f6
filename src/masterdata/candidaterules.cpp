/*
 * Keeps the dependent fields of a candidate record in step. writeSex and writeClass each set a
 * pair of fields on the server's current record and leave the commit to the caller. NewCandidate
 * builds on them: start() appends a record and remembers its number, save() returns to that
 * record, completes it and commits or deletes it, and discardIfEmpty() removes a nameless
 * leftover. A non-zero mRecord means pending, and it links the three calls.
 */
#include "masterdata/candidaterules.h"

#include "base/globalstore.h"
#include "data/barcodecounter.h"
#include "data/classlist.h"
#include "data/codetables.h"
#include "maintenance/tableerrors.h"
#include "platform/system/userinterface.h"

namespace masterdata {

namespace {

// Trimmed, so that a name field holding only blanks counts as empty in save() and
// discardIfEmpty().
QString trimmedText(const dbf::DBSERVER &server, const char *field)
{
    return server.FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

// The radio button of the sex code sex (0 to 3).
SexEntry sexEntry(int sex, const char *button, const char *caption, const char *tooltip)
{
    // Number and letter come from the same code table writeSex uses, so buttons and stored values
    // agree. sex must be a number that table knows, as the result is used directly.
    const data::SexCode *code = data::sexCodeOfNumber(sex);
    return {code->sex, code->letter, QString::fromUtf8(button), QString::fromUtf8(caption), QString::fromUtf8(tooltip)};
}

} // namespace

const QList<SexEntry> &sexEntries()
{
    // Built on the first call; the returned reference stays valid from then on.
    static const QList<SexEntry> entries = {
        sexEntry(0, "RBDM", "m", "männlich"),
        sexEntry(1, "RBDW", "w", "weiblich"),
        sexEntry(2, "RBDDIV", "Div.", "Divers"),
        sexEntry(3, "RBDOA", "o.Ang.", "ohne Angaben"),
    };
    return entries;
}

bool writeSex(dbf::DBSERVER &server, int sex)
{
    const data::SexCode *code = data::sexCodeOfNumber(sex);
    if (!code)
        code = data::sexCodeOfNumber(0);
    // Two separate statements, so GESCHLECHT is written even when SEX fails and the result covers
    // both.
    const bool a = server.FIELDPUT(QStringLiteral("SEX"), code->sex).isValid();
    const bool b = server.FIELDPUT(QStringLiteral("GESCHLECHT"), code->letter).isValid();
    return a && b;
}

int shownSex(const dbf::DBSERVER &server)
{
    const QVariant sex = server.FIELDGET(QStringLiteral("SEX"));
    // An unreadable field and a number without a code, such as 7, both show as 0.
    const data::SexCode *code = sex.isValid() ? data::sexCodeOfNumber(sex.toInt()) : nullptr;
    return code ? code->sex : 0;
}

int classIdFor(const QList<domain::ClassDefinition> &classes, const QString &className)
{
    const domain::ClassDefinition *definition =
        domain::findClassDefinition(classes, className, domain::ClassMatch::Exact);
    return definition ? definition->idKlasse : 0;
}

bool writeClass(dbf::DBSERVER &server, const QString &className, const QList<domain::ClassDefinition> &classes)
{
    const bool a = server.FIELDPUT(QStringLiteral("KLASSE"), className).isValid();
    // An unknown class name is still stored, with id 0, so the id of the previous class does not
    // remain beside the new name.
    const bool b = server.FIELDPUT(QStringLiteral("ID_KLASSE"), classIdFor(classes, className)).isValid();
    return a && b;
}

bool jumpToNextClass(dbf::DBSERVER &server)
{
    const MarkChecksOff jumping;
    const QString current = server.FIELDGET(QStringLiteral("KLASSE")).toString();
    server.SUSPENDNOTIFICATION();
    quint32 target = 0;
    bool ok = true;
    // From the first record of 10a, 10a, 10b the loop skips twice and stops on 10b. If no other
    // class follows, it runs to the end and target stays 0.
    while (ok && !server.ISEOF()) {
        ok = server.SKIP(1);
        if (ok && !server.ISEOF() && !data::sameClassName(server.FIELDGET(QStringLiteral("KLASSE")).toString(), current)) {
            target = server.RECNO();
            break;
        }
    }
    // Notifications resume before the final move, so the views hear of that move and not of the
    // skips before it.
    server.RESETNOTIFICATION();
    // After a failed skip the server still goes to its first record, but the result is false.
    return (target == 0 ? server.GOTOP() : server.GOTO(target)) && ok;
}

QString addCandidateQuestion(const QString &className)
{
    return QStringLiteral("Hiermit kann ein Schüler nachträglich zur Klasse ") + className
        + QStringLiteral(" hinzugefügt werden.\r\n\r\nWollen Sie einen neuen Prüfling zur Klasse ") + className
        + QStringLiteral(" hinzufügen?");
}

QString deleteCandidateQuestion(const QString &firstName, const QString &surname, const QString &storedClass)
{
    return QStringLiteral("Soll der Schüler \r\n") + firstName.trimmed() + QLatin1Char(' ') + surname.trimmed()
        + QStringLiteral(" aus Klasse ") + storedClass + QStringLiteral("\r\ntatsächlich gelöscht werden?");
}

bool NewCandidate::start(const QString &className)
{
    // A second call while a record is pending neither asks nor appends, and the class of the first
    // call is kept.
    if (pending())
        return true;
    if (UserInterface::current().question(QStringLiteral("Abfrage"), addCandidateQuestion(className),
                                          UserInterface::Answer::No)
        != UserInterface::Answer::Yes)
        return false;
    if (!mServer.APPEND())
        return false;
    // Set only after APPEND() succeeded, so a refused append leaves nothing pending.
    mRecord = mServer.RECNO();
    mClassName = className;
    return true;
}

// Each Failed return leaves mRecord set, so the same record can be saved again. Only Saved and
// DroppedWithoutName end the pending state.
NewCandidate::SaveOutcome NewCandidate::save(const QList<domain::ClassDefinition> &classes)
{
    if (!pending())
        return SaveOutcome::NotPending;
    // The appended record, wherever the list stands meanwhile.
    if (mServer.RECNO() != mRecord && !mServer.GOTO(mRecord))
        return SaveOutcome::Failed;
    // Drawn before any field is written, so that without a barcode the record stays as it was.
    // Each further attempt to save draws another one.
    const std::optional<int> barcode = data::GETBARCODE();
    if (!barcode)
        return SaveOutcome::Failed;
    // Writes back what the group shows: a blank SEX becomes 0, with the matching letter in
    // GESCHLECHT.
    writeSex(mServer, shownSex(mServer));
    const QVariant birth = mServer.FIELDGET(QStringLiteral("GEB_DATUM"));
    mServer.FIELDPUT(QStringLiteral("GEBURTSTAG"), data::birthDateText(birth.toDate()));
    // Uses the class named in the question of start(), not what KLASSE holds by now.
    writeClass(mServer, mClassName, classes);
    mServer.FIELDPUT(QStringLiteral("NOQV"), true);
    mServer.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(*barcode));
    SaveOutcome outcome = SaveOutcome::Saved;
    // One of the two names is enough for the record to be kept.
    if (trimmedText(mServer, "ZUNAME_S").isEmpty() && trimmedText(mServer, "VORNAME_S").isEmpty()) {
        if (!mServer.DELETE() || !mServer.COMMIT()) {
            reportRefusedWrite(lastWriteError(mServer), QStringLiteral("Der leere Datensatz wurde NICHT entfernt."));
            // The pending deletion and field values are dropped, while the candidate stays
            // pending.
            mServer.discardChanges();
            return SaveOutcome::Failed;
        }
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Ein Datensatz ohne Schülernamen wird nicht gespeichert!"));
        mServer.GOTOP();
        outcome = SaveOutcome::DroppedWithoutName;
    } else if (!mServer.COMMIT()) {
        // The typed data stay in the window, to be saved again.
        reportRefusedWrite(lastWriteError(mServer), QStringLiteral("Der Prüfling wurde NICHT gespeichert."));
        return SaveOutcome::Failed;
    }
    data::GETEXISTKLASSEN();
    mRecord = 0;
    mClassName.clear();
    return outcome;
}

void NewCandidate::discardIfEmpty()
{
    if (!pending())
        return;
    const quint32 record = mRecord;
    // Cleared first, unlike in save(): however the rest turns out, nothing is pending afterwards.
    mRecord = 0;
    if (mServer.RECNO() != record && !mServer.GOTO(record))
        return;
    // A record with a name, or one already deleted, is left as it is; the server goes to its first
    // record all the same.
    if (!mServer.DELETED() && trimmedText(mServer, "ZUNAME_S").isEmpty() && trimmedText(mServer, "VORNAME_S").isEmpty()
        && (!mServer.DELETE() || !mServer.COMMIT())) {
        reportRefusedWrite(lastWriteError(mServer),
                           QStringLiteral("Der leere Datensatz wurde NICHT entfernt; er kann später gelöscht werden."));
        mServer.discardChanges();
    }
    mServer.GOTOP();
}

} // namespace masterdata
