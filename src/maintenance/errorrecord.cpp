/*
 * Turns the numeric codes and properties of an error record into the German text for the user.
 * ERRORMESSAGE builds the whole message, taking the wording for the failure kind from
 * genericCodeText and the names of argument types from valueTypeName. The first line says what
 * kind of error it is, and the labelled lines after it appear only for properties that are set.
 * Nothing here changes the record, so the same record gives the same text each time.
 */
#include "errorrecord.h"

#include <QHash>

namespace {

// Built once on the first call and shared afterwards. GenCode::None has no entry on purpose of the
// lookup: ERRORMESSAGE handles it apart. A code added to the header needs an entry here, or its
// message shows no kind of failure.
const QHash<int, QString> &genericTexts()
{
    static const QHash<int, QString> texts = {
        {GenCode::Argument, QStringLiteral("Argumentfehler")},
        {GenCode::Bound, QStringLiteral("Bereichsüberschreitung")},
        {GenCode::StringOverflow, QStringLiteral("Zeichenkette zu lang")},
        {GenCode::NumericOverflow, QStringLiteral("Numerischer Überlauf")},
        {GenCode::ZeroDivide, QStringLiteral("Division durch Null")},
        {GenCode::NumericError, QStringLiteral("Numerischer Fehler")},
        {GenCode::Memory, QStringLiteral("Nicht genügend Speicher")},
        {GenCode::NoFunction, QStringLiteral("Funktion nicht vorhanden")},
        {GenCode::NoMethod, QStringLiteral("Methode nicht vorhanden")},
        {GenCode::UndefinedVariable, QStringLiteral("Variable nicht definiert")},
        {GenCode::Create, QStringLiteral("Fehler beim Anlegen")},
        {GenCode::Open, QStringLiteral("Fehler beim Öffnen")},
        {GenCode::Close, QStringLiteral("Fehler beim Schließen")},
        {GenCode::Read, QStringLiteral("Lesefehler")},
        {GenCode::Write, QStringLiteral("Schreibfehler")},
        {GenCode::Print, QStringLiteral("Druckfehler")},
        {GenCode::Unsupported, QStringLiteral("Operation nicht unterstützt")},
        {GenCode::Limit, QStringLiteral("Grenze überschritten")},
        {GenCode::Corruption, QStringLiteral("Datei beschädigt")},
        {GenCode::DataType, QStringLiteral("Falscher Datentyp")},
        {GenCode::DataWidth, QStringLiteral("Falsche Feldbreite")},
        {GenCode::NoTable, QStringLiteral("Keine Tabelle geöffnet")},
        {GenCode::NoOrder, QStringLiteral("Keine Sortierung aktiv")},
        {GenCode::Shared, QStringLiteral("Exklusiver Zugriff nötig")},
        {GenCode::Unlocked, QStringLiteral("Datensatz nicht gesperrt")},
        {GenCode::ReadOnly, QStringLiteral("Nur Lesezugriff")},
        {GenCode::AppendLock, QStringLiteral("Sperre beim Anfügen fehlgeschlagen")},
        {GenCode::Lock, QStringLiteral("Sperre fehlgeschlagen")},
        {GenCode::Exception, QStringLiteral("Unerwarteter Programmfehler")},
    };
    return texts;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString genericCodeText(int genCode)
{
    // A missing code yields an empty string and adds nothing to the table. Upper-casing can
    // lengthen the text, since "ß" becomes "SS": "Fehler beim Schließen" turns into "FEHLER BEIM
    // SCHLIESSEN".
    return genericTexts().value(genCode).toUpper();
}

// ValueType::None also ends up as "Unbekannt", which is why ERRORMESSAGE tests for it before
// asking.
QString valueTypeName(int type)
{
    switch (type) {
    case ValueType::Integer: return QStringLiteral("Ganzzahl");
    case ValueType::Date: return QStringLiteral("Datum");
    case ValueType::Float: return QStringLiteral("Gleitkommazahl");
    case ValueType::Array: return QStringLiteral("Feld");
    case ValueType::Object: return QStringLiteral("Objekt");
    case ValueType::Text: return QStringLiteral("Text");
    case ValueType::Logical: return QStringLiteral("Logisch");
    case ValueType::CodeBlock: return QStringLiteral("Codeblock");
    case ValueType::Symbol: return QStringLiteral("Symbol");
    case ValueType::Pointer: return QStringLiteral("Zeiger");
    default: return QStringLiteral("Unbekannt");
    }
}

QString ERRORMESSAGE(const ErrorRecord &error)
{
    // Only severity 1 counts as a warning. MYDEFERROR may raise the severity before it calls this,
    // and that decides the label.
    QString text = error.SEVERITY == 1 ? QStringLiteral("Warnung : ") : QStringLiteral("Fehlermeldung:");
    text += QLatin1Char(' ');
    // Without a generic code the description itself completes the first line. Otherwise that line
    // carries the standard text and the description moves to the second line.
    if (error.GENCODE == GenCode::None) {
        text += error.DESCRIPTION;
    } else {
        // A code without a table entry leaves only the label on this line, so the description
        // below it has to explain the error.
        text += genericCodeText(error.GENCODE);
        if (!error.DESCRIPTION.isEmpty())
            text += kCrLf + error.DESCRIPTION;
    }
    text += kCrLf;

    // Appends to the text by reference and ends each line with CR LF, so the order of the calls
    // below is the order of the lines.
    auto line = [&text](const QString &content) { text += content + kCrLf; };
    if (!error.SUBSYSTEM.isEmpty())
        line(QStringLiteral("Subsystem: ") + error.SUBSYSTEM);
    // Zero means no subcode, and a SUBCODETEXT set without one is not shown. Subcode 32 with the
    // text "gesperrt" gives "Error Subcode: 32 (gesperrt)".
    if (error.SUBCODE != 0) {
        QString subcode = QStringLiteral("Error Subcode: ") + QString::number(error.SUBCODE);
        if (!error.SUBCODETEXT.isEmpty())
            subcode += QStringLiteral(" (") + error.SUBCODETEXT + QLatin1Char(')');
        line(subcode);
    }
    if (!error.OPERATION.isEmpty())
        line(QStringLiteral("Operation: ") + error.OPERATION);
    if (!error.FUNCSYM.isEmpty())
        line(QStringLiteral("Funktion: ") + error.FUNCSYM.toUpper());
    if (!error.FILENAME.isEmpty())
        line(QStringLiteral("Datei: ") + error.FILENAME.left(80));
    if (!error.ARG.isEmpty()) {
        line(QStringLiteral("Argument: ") + error.ARG);
        // The type is given only beneath an argument value; an ARGTYPE on its own adds no line.
        if (error.ARGTYPE != ValueType::None)
            line(QStringLiteral("Typ: ") + valueTypeName(error.ARGTYPE));
    }
    if (error.ARGNUM != 0)
        line(QString::number(error.ARGNUM) + QStringLiteral(". Argument "));
    // Left out when it equals the actual type, as it would explain nothing. With ARGTYPE Integer
    // and ARGTYPEREQ Text the line reads "Erwarteter Typ: Text"; it also appears when the actual
    // type is None.
    if (error.ARGTYPEREQ != ValueType::None && error.ARGTYPEREQ != error.ARGTYPE)
        line(QStringLiteral("Erwarteter Typ: ") + valueTypeName(error.ARGTYPEREQ));
    // The description comes a second time here, now under its own label, including when it already
    // filled the first line.
    if (!error.DESCRIPTION.isEmpty())
        line(QStringLiteral("Erläuterung: ") + error.DESCRIPTION);
    return text;
}
