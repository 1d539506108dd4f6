/*
 * Brings the candidate and class tables of a data folder into a consistent state. Each function
 * opens one table, and walk applies a small step to its visible records and closes it. The steps
 * write through putText and putNumber, which leave equal values alone. A refused write or failed
 * move ends the walk, but changes made to earlier records are not taken back.
 */
#include "startuprepairs.h"

#include "domain/classlookups.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include <QSet>

#include <cmath>

namespace domain {

namespace {

const QString kCandidateTable = QStringLiteral("QVPW_HS.dbf");
const QString kClassTable = QStringLiteral("Klassen.dbf");

// Opens a table of the data folder for reading and writing; nullptr-like
// (USED() false) when it cannot be opened.
std::unique_ptr<dbf::DBSERVER> openTable(const QString &dataFolder, const QString &table, const QString &operation)
{
    if (!data::usableDataFolder(dataFolder, operation, table))
        return nullptr;
    auto server = std::make_unique<dbf::DBSERVER>(pathresolver::resolveIn(dataFolder, table), true, false);
    if (!server->USED())
        return nullptr;
    return server;
}

QString text(const dbf::DBSERVER &server, const QString &field)
{
    return server.FIELDGET(field).toString();
}

double number(const dbf::DBSERVER &server, const QString &field)
{
    // A field without a valid value reads as 0, so CHECKKLASSENID treats it like a missing class
    // number.
    const QVariant value = server.FIELDGET(field);
    return value.isValid() ? value.toDouble() : 0.0;
}

// Puts value only when the stored value differs, so that a repeated repair
// writes nothing. False when the put was refused.
bool putText(dbf::DBSERVER &server, const QString &field, const QString &value)
{
    // Trailing blanks do not count as a difference, since character fields are padded to their
    // length: a stored "9a" followed by blanks equals "9a".
    if (dbf::xbase::rtrim(text(server, field)) == dbf::xbase::rtrim(value))
        return true;
    return server.FIELDPUT(field, value).isValid();
}

bool putNumber(dbf::DBSERVER &server, const QString &field, double value)
{
    const QVariant stored = server.FIELDGET(field);
    // The small tolerance absorbs rounding of stored decimals. An invalid stored value is always
    // overwritten, even when the new value is 0.
    if (stored.isValid() && std::abs(stored.toDouble() - value) < 1e-9)
        return true;
    return server.FIELDPUT(field, value).isValid();
}

// Walks every visible record and closes the server, which writes the last
// changes. step returns false to stop with a failure.
template <typename Step>
bool walk(dbf::DBSERVER &server, Step step)
{
    // A record another workstation deletes while a repair runs is passed over.
    const dbf::PassOverDeletedElsewhere bulk(server);
    bool ok = server.GOTOP();
    // SKIP runs only after a successful step, so a failure leaves the loop at once.
    while (ok && !server.ISEOF())
        ok = step() && server.SKIP();
    // Closes after a failed step too, and a failed close makes the whole walk fail because the
    // last changes may not have been written.
    const bool closed = server.CLOSE();
    return ok && closed;
}

} // namespace

// Fills in school type and grade for candidates whose SCHULART is blank, taking both from the
// definition of their class. Without a folder or class table there is nothing to compare with,
// which counts as success.
bool CHECKMANUELLEEINGABE(const QString &dataFolder)
{
    if (dataFolder.isEmpty() || !pathresolver::exists(pathresolver::resolveIn(dataFolder, kClassTable)))
        return true;
    const std::optional<QList<ClassDefinition>> definitions = readClassDefinitions(dataFolder);
    if (!definitions)
        return false;
    std::unique_ptr<dbf::DBSERVER> candidates = openTable(dataFolder, kCandidateTable, QStringLiteral("CHECKMANUELLEEINGABE"));
    if (!candidates)
        return false;
    return walk(*candidates, [&] {
        if (!text(*candidates, QStringLiteral("SCHULART")).trimmed().isEmpty())
            return true;
        const QString klasse = text(*candidates, QStringLiteral("KLASSE")).trimmed();
        const ClassDefinition *last = nullptr;
        // Runs through the whole list without stopping, so among definitions of the same name the
        // last one wins: 9a with stufe 9 and then 9a with stufe 10 gives 10.
        for (const ClassDefinition &definition : *definitions) {
            if (definition.klasse.trimmed() == klasse)
                last = &definition;
        }
        // An unknown class is no failure; the record stays as it is and the walk goes on.
        if (!last)
            return true;
        return putText(*candidates, QStringLiteral("SCHULART"), last->art)
            && putNumber(*candidates, QStringLiteral("KL_NR"), last->stufe);
    });
}

QString substituteSubjectMessage(int count)
{
    return QStringLiteral("Das Programm hat festgestellt, dass bei ") + QString::number(count)
        + QStringLiteral(" Schülern eines der Fächer D, M oder E als")
        + QStringLiteral(" Ersatzfach für die Projektarbeit gewählt wurde. Dies ist laut der Auskunft des KM vom "
                         "26.06.2020 nicht möglich.")
        + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Deshalb wurden diese Eintragungen gelöscht. Bitte überprüfen Sie die Eingaben des "
                         "Ersatzfaches.");
}

// Clears a substitute subject that is one of the three listed fields. Returns the number of
// records concerned, 0 when there were none, and no value on failure. A cleared record no longer
// matches, so a second run does not count it again.
std::optional<int> CHECKERSATZFACH(const QString &dataFolder)
{
    std::unique_ptr<dbf::DBSERVER> candidates = openTable(dataFolder, kCandidateTable, QStringLiteral("CHECKERSATZFACH"));
    if (!candidates)
        return std::nullopt;
    int cleared = 0;
    const bool ok = walk(*candidates, [&] {
        const QString substitute = text(*candidates, QStringLiteral("PRUEF_4"));
        for (const char *field : {"HDeutsch", "HEnglisch", "HMathe"}) {
            // Compares only the beginning, so blanks after the field name do no harm. Upper and
            // lower case must match.
            if (substitute.startsWith(QLatin1String(field))) {
                ++cleared;
                return putText(*candidates, QStringLiteral("PRUEF_4"), QString())
                    && putText(*candidates, QStringLiteral("ERSATZFACH"), QString());
            }
        }
        return true;
    });
    // Comes before the failure test, so the user also learns of entries found by a walk that
    // stopped early.
    if (cleared > 0)
        UserInterface::current().information(QStringLiteral("Wichtige Information"), substituteSubjectMessage(cleared));
    if (!ok)
        return std::nullopt;
    return cleared;
}

bool CHECKKLASSENID(const QString &dataFolder)
{
    const std::optional<QList<ClassDefinition>> definitions = readClassDefinitions(dataFolder);
    if (!definitions)
        return false;
    std::unique_ptr<dbf::DBSERVER> candidates = openTable(dataFolder, kCandidateTable, QStringLiteral("CHECKKLASSENID"));
    if (!candidates)
        return false;
    return walk(*candidates, [&] {
        // Only records without a class number are filled; an existing number is never replaced,
        // even if the definitions differ.
        if (number(*candidates, QStringLiteral("ID_KLASSE")) != 0)
            return true;
        const ClassDefinition *found =
            findClassDefinition(*definitions, text(*candidates, QStringLiteral("KLASSE")), ClassMatch::Exact);
        // A definition with idKlasse 0 has no number to give, so the record is left alone and the
        // walk continues.
        if (!found || found->idKlasse == 0)
            return true;
        return putNumber(*candidates, QStringLiteral("ID_KLASSE"), found->idKlasse);
    });
}

bool CLEARKLASSEN(const QStringList &classList, const QString &dataFolder)
{
    // This return is essential: with an empty list no class would be kept and the walk would
    // delete every record.
    if (classList.isEmpty())
        return true;
    QSet<QString> kept;
    // Names are trimmed here and when read from the table, so padding cannot cause a listed class
    // to be deleted.
    for (const QString &name : classList)
        kept.insert(name.trimmed());
    std::unique_ptr<dbf::DBSERVER> classes = openTable(dataFolder, kClassTable, QStringLiteral("CLEARKLASSEN"));
    if (!classes)
        return false;
    return walk(*classes, [&] {
        const bool keep = kept.contains(text(*classes, QStringLiteral("KLASSE")).trimmed());
        // Marks a kept class with X and empties the remark of the others before deleting them. If
        // this write is refused, the walk stops and the record is not deleted.
        if (!putText(*classes, QStringLiteral("BEMERKUNG"), keep ? QStringLiteral("X") : QString()))
            return false;
        return keep || classes->DELETE();
    });
}

} // namespace domain
