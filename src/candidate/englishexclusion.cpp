/*
 * Builds the ordered field writes that take the English marks out of a record or put them back,
 * without writing anything itself. The pair list drives both directions and the overwrite test, so
 * a pair added there is handled by all three. The caller applies the writes in list order.
 */
#include "candidate/englishexclusion.h"

namespace candidate {

namespace {

// Decides between text and number for a pair. Callers ask with the main field and use the answer
// for the backup too, so both fields of a pair must have the same type.
bool isTextField(const QString &field)
{
    return field == QLatin1String("HENGLISCH") || field == QLatin1String("HENGL_BK");
}

} // namespace

const QList<EnglishField> &englishFields()
{
    static const QList<EnglishField> fields = {
        {"DEZ_ENGL", "DEZ_ENGLBK"}, {"ENGJ", "ENGJ_BK"}, {"ENGS", "ENGS_BK"},
        {"ENGPL", "ENGPL_BK"},      {"ENGD", "ENGD_BK"}, {"HENGLISCH", "HENGL_BK"},
    };
    return fields;
}

// All values are read from the record before any write is applied, and the copies stand ahead of
// the clearing writes. ENGJ 2.5 gives ENGJ_BK 2.5, then NO_ENGLISH true, then ENGJ 0. It expects a
// record whose marks are still in place: on an excluded one the copies would carry the emptied
// fields into the backups.
FieldWrites englishExclusionWrites(const domain::CandidateRecord &record)
{
    FieldWrites writes;
    for (const EnglishField &f : englishFields())
        writes.append({f.backup, isTextField(f.field) ? QVariant(record.text(f.field)) : QVariant(record.number(f.field))});
    writes.append({QStringLiteral("NO_ENGLISH"), true});
    for (const EnglishField &f : englishFields())
        writes.append({f.field, isTextField(f.field) ? QVariant(QString()) : QVariant(0.0)});
    return writes;
}

FieldWrites englishRestoreWrites(const domain::CandidateRecord &record)
{
    FieldWrites writes;
    for (const EnglishField &f : englishFields())
        writes.append({f.field, isTextField(f.field) ? QVariant(record.text(f.backup)) : QVariant(record.number(f.backup))});
    writes.append({QStringLiteral("NO_ENGLISH"), false});
    return writes;
}

// Compares each pair and stops at the first mark that would be lost. ENGJ 3 with backup 2.5 gives
// true; ENGJ 0, or 2.5 on both sides, gives false. Text is compared trimmed, so padding blanks
// don't count as a difference.
bool restoreOverwritesMarks(const domain::CandidateRecord &record)
{
    for (const EnglishField &f : englishFields()) {
        if (isTextField(f.field)) {
            const QString now = record.text(f.field).trimmed();
            if (!now.isEmpty() && now != record.text(f.backup).trimmed())
                return true;
        } else {
            const double now = record.number(f.field);
            if (now != 0.0 && now != record.number(f.backup))
                return true;
        }
    }
    return false;
}

QString exclusionQuestion()
{
    return QStringLiteral("Die eventuell bereits erfassten Englischnoten dieses Prüflings werden anderweitig gesichert "
                          "und danach aus der Prüfung gelöscht.\r\n\r\nSoll dies geschehen?");
}

// The warning paragraph goes between the explanation and the closing question, so the text still
// ends with what the user has to answer.
QString restoreQuestion(bool overwritesMarks)
{
    QString text = QStringLiteral("Hiermit können die gesicherten Englischnoten dieses Prüflings wieder zurückgeholt und "
                                  "das Fach Englisch wieder in die Wertung der Prüfung aufgenommen werden.");
    if (overwritesMarks)
        text += QStringLiteral("\r\n\r\nAchtung: Die seit dem Ausschluss eingetragenen Englischnoten werden dabei "
                               "überschrieben.");
    return text + QStringLiteral("\r\n\r\nSoll dies geschehen?");
}

QString restoreInformation()
{
    return QStringLiteral("Bitte überprüfen die zurückgeholten Englisch-Noten (siehe Karteireiter Übersicht)");
}

} // namespace candidate
