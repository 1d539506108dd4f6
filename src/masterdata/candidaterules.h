// The rules of the candidate master-data window that touch the data: the sex
// coding kept in SEX and GESCHLECHT, the class id that follows the class
// name, the birth-date text that follows the birth date, the jump to the
// next class, and adding a candidate by hand.
//
// Every write goes through the data server, which writes only the changed
// fields under the record lock.
#pragma once

#include "domain/classlookups.h"
#include "platform/dbf/dbserver.h"

#include <QDate>
#include <QList>
#include <QString>

namespace masterdata {

struct SexEntry {
    int sex;          // SEX
    QString letter;   // GESCHLECHT
    QString button;   // radio button of the sex group
    QString caption;
    QString tooltip;
};
// "m" 0, "w" 1, "Div." 2 ("d"), "o.Ang." 3 ("o").
const QList<SexEntry> &sexEntries();

// Writes SEX and GESCHLECHT of the current record together for sex 0 to 3
// (anything else counts as 0).
bool writeSex(dbf::DBSERVER &server, int sex);
// The sex code the group shows for the current record: SEX, 0 when blank or
// not one of the four codes.
int shownSex(const dbf::DBSERVER &server);

// ID_KLASSE of the class in Klassen.dbf (names compared trimmed and whole);
// 0 when there is no such class.
int classIdFor(const QList<domain::ClassDefinition> &classes, const QString &className);
// Sets KLASSE and, from Klassen.dbf, ID_KLASSE of the current record.
bool writeClass(dbf::DBSERVER &server, const QString &className, const QList<domain::ClassDefinition> &classes);

// Moves server to the first record of the next class in its order, or to
// its first record when the current class is the last. LFOCUS is FALSE
// meanwhile; the bound views hear of the move once.
bool jumpToNextClass(dbf::DBSERVER &server);

// Texts of the questions of the window.
QString addCandidateQuestion(const QString &className);
QString deleteCandidateQuestion(const QString &firstName, const QString &surname, const QString &storedClass);

// A candidate added by hand: "Hinzufügen" appends a blank record, and
// "Speichern" completes that very record, wherever the list stands by then.
class NewCandidate {
public:
    explicit NewCandidate(dbf::DBSERVER &server) : mServer(server) {}

    bool pending() const { return mRecord != 0; }
    quint32 record() const { return mRecord; }
    QString className() const { return mClassName; }

    // Asks whether a candidate is to be added to className ("Abfrage", No
    // preselected); on Yes appends a blank record, which becomes current.
    // True when a new candidate is pending afterwards.
    bool start(const QString &className);

    enum class SaveOutcome { Saved, DroppedWithoutName, NotPending, Failed };
    // Completes the appended record: SEX and GESCHLECHT from its own SEX,
    // GEBURTSTAG from GEB_DATUM, KLASSE and ID_KLASSE (from classes), NOQV,
    // and the next barcode. Without surname and first name the record is
    // deleted ("Info"), the server goes to its first record, and the
    // counter has still advanced. Rebuilds the program's class list.
    // Failed (still pending) when no barcode could be drawn.
    SaveOutcome save(const QList<domain::ClassDefinition> &classes);

    // On closing: a pending record whose names are both empty is deleted
    // and the server goes to its first record.
    void discardIfEmpty();

private:
    dbf::DBSERVER &mServer;
    quint32 mRecord = 0;
    QString mClassName;
};

} // namespace masterdata
