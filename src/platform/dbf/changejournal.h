// A change of several records or tables that is whole or not at all, also
// when its process dies: the change writes in place, as every writer of the
// engine does, under a rollback journal beside its tables.
//
// Files, all in the tables' folder, each named after its table file:
//   "<table file>.chg"  one per table the change writes. That of the first
//                       table is the change's journal: its header (the
//                       change's random id), one table entry per table (file
//                       name, record length, the record count the change
//                       started from), then one entry per write, each before
//                       the write it describes. Those of the other tables
//                       only name the journal and its id, so that a cheap
//                       look beside any table finds the change.
// Every file of a change is locked (an open-file-description lock on byte 0,
// as the engine's other locks) while the change lives, and is written and
// synced before the change's first write to its table.
//
// What the journal records is only what the change itself writes: for a
// record it appends, the record number; for a record it overwrites, the
// fields that changed with their bytes before and after. Taking a change back
// marks its appended records deleted and puts the old bytes back into each
// field that still holds what the change wrote, so that whatever another
// workstation wrote meanwhile (another field, the same field later, a record
// of its own) stays. The writes go through the data server, so the indexes
// follow them. Taking back is idempotent: a rollback killed half-way leaves
// the journal, and the next one finishes it. The change's tables are synced
// before its journal goes, when it is done as when it was taken back.
//
// Commit point: the removal of the journal; a table's pointer file whose
// journal is gone (or belongs to another change) is left over from a
// finished change and is removed by whoever finds it unlocked.
//
// A journal that no process holds belongs to a change cut short. It is taken
// back before its tables are used again: by the start-up and the database
// check (settleFolder), and by every open of one of its tables and every
// write, append and explicit lock on a shared open (settleTable: one stat of
// the table's ".chg" name when there is none). A journal is outside input to
// every workstation: it names only plain file names of its own folder, every
// number in it is checked against the table, and a journal that fails a
// check is reported as damaged and left alone.
//
// One change at a time per table: a second change waits for the first up to
// the lock timeout and is then refused (Locked). Only shared, writable opens
// take part; a table held alone is changed by preparing the new file beside
// it and swapping it in (PACK).
#pragma once

#include "platform/dbf/dbferror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace dbf {

class DBSERVER;

class ChangeJournal {
public:
    ChangeJournal();
    // A change neither committed nor taken back is taken back.
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal &) = delete;
    ChangeJournal &operator=(const ChangeJournal &) = delete;

    // Makes the writes of server part of the change from now on, until the
    // change ends or release(server). The first server of a table claims it:
    // its journal file is written and synced before enlist returns (after a
    // change cut short on the table has been taken back; while another change
    // holds it, up to the lock timeout). False, with the error in error() and
    // in server's lastError(): Locked when another change keeps the table,
    // Corrupt for a damaged journal there, InvalidArgument for a server that
    // is not open shared and writable, belongs to another change, or whose
    // table lies in another folder than the change's first one, Io when the
    // journal cannot be written. The server must stay open while enlisted
    // (CLOSE releases it).
    bool enlist(DBSERVER &server);
    // server's later writes are its own again; what it wrote stays part of the change.
    void release(DBSERVER &server);

    // Writes what the enlisted servers hold pending, syncs the tables and
    // removes the journal: the change is done. False, with the error, when a
    // write failed; the change is then still open and the caller takes it
    // back. True for a change that wrote nothing.
    bool commit();
    // Takes back every write of the change (see above) and drops what the
    // enlisted servers hold pending; they stay on their records, read anew.
    // False, with the error, when a table refused a write: the journal then
    // stays for the next open of one of its tables to finish. True for a
    // change that wrote nothing.
    bool rollBack();

    // Enlisted, and neither committed nor taken back.
    bool isOpen() const;
    const std::optional<Error> &error() const { return mError; }

    // --- the data server's side (dbserver.cpp): called under the record's
    // (or the header's) lock, before the bytes reach the table.
    Status noteAppend(const DBSERVER &server, quint32 recno);
    Status noteWrite(const DBSERVER &server, quint32 recno, QByteArrayView before, QByteArrayView after);
    // The server closes: it leaves the change.
    void forget(DBSERVER &server);

    struct State;

private:
    bool failWith(const Error &error, DBSERVER *server = nullptr);
    std::unique_ptr<State> mState;
    std::optional<Error> mError;
};

namespace changejournal {

// "<table file>.chg" beside the table.
QString journalPathFor(const QString &tablePath);
// Whether a file name of the data folder is a file of a change ("*.chg").
bool isJournalName(const QString &fileName);

enum class Outcome {
    None,       // nothing to do: no journal, or only the leftover of a finished change (removed)
    Live,       // a change is running on the table (here or on another workstation)
    RolledBack, // a change cut short was taken back
    Failed,     // it could not be taken back now (a table refused); the journal stays
    Damaged     // the journal fails its checks; it is left alone
};

struct Settled {
    Outcome outcome = Outcome::None;
    QStringList tables;  // file names of the change's tables (RolledBack, Failed)
    std::optional<Error> error; // Failed, Damaged
};

// The cheap look before a table is used: a change cut short whose journal
// lies beside tablePath (the table's resolved path) is taken back. Live when
// this process or another holds it.
Settled settleTable(const QString &tablePath);
// settleTable for the engine's own opens, writes and locks: what cannot be
// taken back, and a damaged journal, go to the error listener (once per
// journal and process); the table is used all the same.
void settleBeforeUse(const QString &tablePath);
// Whether a change file lies beside tablePath that this process does not hold.
bool present(const QString &tablePath);

// Every change file of folder: the changes cut short are taken back (their
// tables opened for sole use where nobody else has them open, so that an
// index a kill left out of step is built anew first), leftovers of finished
// changes removed. One result per change file found.
struct FolderEntry {
    QString journal; // file name
    Settled settled;
};
QList<FolderEntry> settleFolder(const QString &folder);

} // namespace changejournal

} // namespace dbf
