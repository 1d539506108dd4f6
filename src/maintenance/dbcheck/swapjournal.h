// The journal of a file swap. Before a migration puts its new files in
// place of a table's files, it writes "<table file>.swap" beside the table,
// naming every live file, whether an old one is being moved aside to its
// backup "~<file>.bak", and the temporary name of the new files. The journal is
// locked for as long as the swap runs and removed when the swap is
// complete, so that a journal found unlocked is the trace of a swap that
// was cut short (the program was killed, the machine went down): its old
// files are put back and the new ones removed. A journal found locked
// belongs to a swap still running on another workstation.
//
// The journal lies in the shared data folder, where anyone who can write
// there (or a backup handed over) may have put it. It names files by plain
// names of its own folder only; a recovery follows it only when every name
// is a table, memo or index file of that folder, no link, and otherwise
// touches nothing (Damaged).
#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace dbcheck {

// Renames from to to, replacing a file of that name in one step, so that
// to never goes missing. False when the system refused.
bool replaceFile(const QString &from, const QString &to);

// The name of the backup a swap gives a table, memo or index file while it
// replaces them: "~" before and ".bak" after the file's name, in its folder.
QString backupPathFor(const QString &path);

class SwapJournal {
public:
    struct Entry {
        QString live;     // the table's file
        bool hadOld;      // an old file is moved aside to backupPathFor(live)
    };

    // Writes the journal for the table at tablePath and locks it. Every
    // entry's file lies beside the table; temporaryBase is the base of the
    // new files' temporary set when it lies there too (its files go when
    // the swap is undone), else only the folder the journal is written in
    // first. nullptr when it cannot be written or an entry lies elsewhere
    // (the swap must then not begin).
    static std::unique_ptr<SwapJournal> begin(const QString &tablePath, const QString &temporaryBase,
                                              const QList<Entry> &entries);
    // Leaves the journal file in place and releases its lock, as a swap cut
    // short would; only a committed journal is gone.
    ~SwapJournal();
    SwapJournal(const SwapJournal &) = delete;
    SwapJournal &operator=(const SwapJournal &) = delete;

    // Removes the journal: the swap is complete (or completely undone).
    // False when the file could not be removed.
    bool commit();

    enum class Recovery {
        None,       // no journal: nothing was cut short
        InProgress, // a swap is running right now (the journal is locked)
        Restored,   // a cut-short swap was undone: the old files are back
        Failed,     // a cut-short swap could not be undone; the journal stays
        Damaged     // the journal names something no swap writes (a path, a
                    // link, another file); nothing was touched, it stays
    };
    // Looks for the journal of the table at tablePath and undoes the swap it
    // describes when nobody holds it. Without a journal, removes backups a
    // completed swap left behind.
    static Recovery recover(const QString &tablePath);

    // The journal's path for a table.
    static QString journalPath(const QString &tablePath);

private:
    SwapJournal(QString path, int fd) : mPath(std::move(path)), mFd(fd) {}
    QString mPath;
    int mFd = -1;
};

} // namespace dbcheck
