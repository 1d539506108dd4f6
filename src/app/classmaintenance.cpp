/*
 * Deletes the candidates of one class, copies class ids and levels from the class table into the
 * candidate records, and checks the date in the settings against the exam year. Candidates and
 * classes are matched by the trimmed text of KLASSE. The two copying functions first read the
 * class table into a hash and close it, then walk the candidates once and write just the records
 * that need it. No state is kept between calls: each function that needs tables opens them itself,
 * and messages go through the current UserInterface.
 */
#include "classmaintenance.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDate>
#include <QHash>

namespace classmaintenance {

namespace {

const QString kCandidates = QStringLiteral("QVPW_HS.DBF");
const QString kClasses = QStringLiteral("Klassen.dbf");

QString tablePath(const QString &folder, const QString &name)
{
    return pathresolver::resolveIn(folder, name);
}

// Character fields of a DBF table are padded with blanks, so names are trimmed before they are
// compared or used as hash keys. Upper and lower case still count: "10A" and "10a" are two
// classes.
QString className(const dbf::DBSERVER &table)
{
    return table.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed();
}

} // namespace

// Returns true when the class is gone from the candidates file, and false when the request was
// refused, declined or failed. Once the user has agreed, rebuildClassList runs whatever the
// outcome; it may be empty.
bool KILLKLASSE(const QString &dataFolder, const QString &chosenClass, const std::function<void()> &rebuildClassList)
{
    UserInterface &ui = UserInterface::current();
    const QString hint = QStringLiteral("Hinweis");
    const QString c = chosenClass.trimmed();
    if (c == QStringLiteral("ALLE")) {
        ui.error(hint, QStringLiteral("Es kann jeweils nur eine Klasse\r\ngelöscht werden!\r\nBitte wählen Sie eine Klasse aus!"));
        return false;
    }
    // Opened for this program alone, as the pack replaces the file. This comes before the
    // question, so that the user is not asked about a deletion that cannot start.
    dbf::DBSERVER candidates(tablePath(dataFolder, kCandidates), false);
    if (!candidates.USED()) {
        ui.information(hint, QStringLiteral("Im Moment kein Zugriff auf die Datenbank.\r\n"
                                            "Schließen Sie zuerst eventuell offene Datenfenster!"));
        return false;
    }
    if (ui.question(QStringLiteral("Abfrage"), QStringLiteral("Klasse ") + c + QStringLiteral(" tatsächlich löschen?"),
                    UserInterface::Answer::No) != UserInterface::Answer::Yes) {
        ui.information(hint, QStringLiteral("Klasse ") + c + QStringLiteral(" wurde NICHT gelöscht!"));
        candidates.CLOSE();
        return false;
    }
    ui.progressStart(QStringLiteral("Löschen"), QStringLiteral("Klasse ") + c + QStringLiteral(" wird gelöscht..."), false);
    // The file is held alone: the pack writes it anew beside the old one
    // without the class's candidates and swaps it in, so that all of them
    // go or none, also when the program dies half-way.
    bool deleted = candidates.PACK([&c](const dbf::DBSERVER &record) { return className(record) == c; });
    // Copied before the walk and CLOSE below use the same server, so that the final message gives
    // the reason the pack was refused.
    const std::optional<dbf::Error> refused = candidates.lastError();
    if (!deleted) {
        // The new file may be in place with only its index left to build
        // (the database check builds it): the class is gone all the same.
        deleted = candidates.USED() && candidates.GOTOP();
        // Looks for a candidate of the class that is still there. The walk stops at the first one
        // found, or when SKIP fails, which sets deleted to false.
        for (; deleted && !candidates.ISEOF(); deleted = candidates.SKIP())
            if (className(candidates) == c)
                break;
        // Only a walk that reached the end proves the class gone. With records of 10a, 10b and 10c
        // and c = "10b" it stops at the second, ISEOF is false and the deletion counts as failed.
        deleted = deleted && candidates.ISEOF();
    }
    ui.progressFinish();
    // Closed before the callback, which could not open the candidates file while it is held alone
    // here.
    candidates.CLOSE();
    // The class choices of every other command must no longer offer the class.
    if (rebuildClassList)
        rebuildClassList();
    if (!deleted) {
        ui.warning(hint, (refused ? dbf::refusalText(*refused) + QStringLiteral("\r\n") : QString())
                             + QStringLiteral("Klasse ") + c + QStringLiteral(" wurde NICHT gelöscht!"));
        return false;
    }
    ui.information(hint, QStringLiteral("Klasse ") + c + QStringLiteral(" wurde gelöscht!"));
    return true;
}

// Returns -1 when the user declines or a table cannot be opened, otherwise the number of records
// whose id differed, which may be 0.
int KLASSEN_ID(const QString &dataFolder)
{
    UserInterface &ui = UserInterface::current();
    if (ui.question(QStringLiteral("Abfrage"),
                    QStringLiteral("Über diesen Menüpunkt können fehlerhafte Klassen-IDs automatisch bei den "
                                   "Prüflingen korrigiert werden.\r\n\r\nSoll dies geschehen?"),
                    UserInterface::Answer::No) != UserInterface::Answer::Yes)
        return -1;
    dbf::DBSERVER classes(tablePath(dataFolder, kClasses));
    dbf::DBSERVER candidates(tablePath(dataFolder, kCandidates));
    if (!classes.USED() || !candidates.USED())
        return -1;
    // The later definition of a name wins.
    QHash<QString, QVariant> ids;
    for (bool ok = classes.GOTOP(); ok && !classes.ISEOF(); ok = classes.SKIP())
        ids.insert(className(classes), classes.FIELDGET(QStringLiteral("ID_KLASSE")));
    classes.CLOSE();

    int corrected = 0;
    for (bool ok = candidates.GOTOP(); ok && !candidates.ISEOF(); ok = candidates.SKIP()) {
        // A candidate whose class is not in the class table keeps its id, since there is nothing
        // to correct it from.
        const auto id = ids.constFind(className(candidates));
        if (id == ids.constEnd())
            continue;
        // Compared as numbers, so the type inside the two variants does not matter. An id of 103
        // where the class has 105 is overwritten and counted; equal ids cause no write.
        if (candidates.FIELDGET(QStringLiteral("ID_KLASSE")).toDouble() != id->toDouble()) {
            candidates.FIELDPUT(QStringLiteral("ID_KLASSE"), *id);
            ++corrected;
        }
    }
    candidates.CLOSE();
    ui.information(QStringLiteral("Info"), corrected > 0
                                               ? QStringLiteral("Es wurden %1 Klassen-IDs korrigiert.").arg(corrected)
                                               : QStringLiteral("Es wurden keine Klassen-IDs korrigiert."));
    return corrected;
}

// Fills KL_NR from STUFE of the class table and returns how many records it filled. It asks and
// reports nothing, and a result of 0 can also mean that a table was missing or could not be
// opened.
int CHECKSTUFE(const QString &dataFolder)
{
    if (!pathresolver::findExisting(tablePath(dataFolder, kClasses)))
        return 0;
    dbf::DBSERVER classes(tablePath(dataFolder, kClasses));
    dbf::DBSERVER candidates(tablePath(dataFolder, kCandidates));
    if (!classes.USED() || !candidates.USED())
        return 0;
    QHash<QString, QVariant> levels;
    for (bool ok = classes.GOTOP(); ok && !classes.ISEOF(); ok = classes.SKIP())
        levels.insert(className(classes), classes.FIELDGET(QStringLiteral("STUFE")));
    classes.CLOSE();
    int filled = 0;
    for (bool ok = candidates.GOTOP(); ok && !candidates.ISEOF(); ok = candidates.SKIP()) {
        // A level already entered is kept, even if the class table says otherwise. An empty value
        // converts to 0 as well and is filled.
        if (candidates.FIELDGET(QStringLiteral("KL_NR")).toDouble() != 0)
            continue;
        const auto level = levels.constFind(className(candidates));
        if (level != levels.constEnd()) {
            candidates.FIELDPUT(QStringLiteral("KL_NR"), *level);
            ++filled;
        }
    }
    candidates.CLOSE();
    return filled;
}

QString CHECKJAHR(const QString &sharedSettingsFile, const QString &releaseExamYear)
{
    UserInterface &ui = UserInterface::current();
    const QString text = INIFILE(sharedSettingsFile).GETSTRING(QStringLiteral("Setup"), QStringLiteral("Zeugnisdatum")).trimmed();
    // The text must fit the pattern and name a real day; "31.02.2026" gives an invalid date and is
    // treated like a missing one.
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    // Without a date (or with one that is none) the user is asked to enter
    // it, and "????" is no exam year either, so the year's warning follows.
    QString year = QStringLiteral("????");
    if (date.isValid())
        year = QString::number(date.year());
    else
        ui.warning(QStringLiteral("Wichtiger Hinweis"),
                   QStringLiteral("Bitte tragen Sie im Menü DATEN - SETUP das Zeugnisdatum ein!\r\n"
                                  "Die Angabe des Datums wird für die Ausdrucke benötigt."));
    // Compared as text, so releaseExamYear has to be the bare year, such as "2026".
    if (year != releaseExamYear)
        ui.warning(QStringLiteral("Bitte beachten"),
                   QStringLiteral("Das im Setup eingetragene Zeugnisdatum liegt nicht im Prüfungsjahr. Bitte korrigieren!"));
    return year;
}

} // namespace classmaintenance
