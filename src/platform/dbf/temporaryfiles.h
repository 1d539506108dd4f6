// Temporary files of the table engine and the database check beside the
// table they belong to.
//
// A run that needs temporary files (a pack, a migration, an index rebuild)
// claims a set of them first: a free base name "~<TABLE>_<6 hex digits>" in
// the table's folder and its journal "<base>.jrn", which names the table and
// the base and stays locked for as long as the run lives. Every temporary
// file of the run is "<base>.<extension>". A killed run leaves its files
// behind with a journal nobody holds; removeAbandoned() removes them, and
// leaves alone the files of a run still going on, here or on another
// workstation (its journal is locked; a process id would mean nothing on
// another machine).
//
// The journal is written and locked under a hidden name of its own and only
// then linked to its name, so that it is never seen unlocked while its run
// lives.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace dbf {

class TemporarySet {
public:
    // Claims a free base beside tablePath; nullptr when no journal can be
    // written there (the run must then not begin).
    static std::unique_ptr<TemporarySet> claim(const QString &tablePath);
    // Removes every file of the set and then its journal.
    ~TemporarySet();
    TemporarySet(const TemporarySet &) = delete;
    TemporarySet &operator=(const TemporarySet &) = delete;

    // The base with its folder, without extension.
    const QString &base() const { return mBase; }
    // base() + extension (with its dot).
    QString path(const QString &extension) const { return mBase + extension; }
    // Lets go of the lock and leaves every file where it is, as a killed
    // run would (test seams that play a crash).
    void abandon();

private:
    TemporarySet(QString base, int fd) : mBase(std::move(base)), mFd(fd) {}
    QString mBase;
    int mFd = -1;
};

// The names of the sets: datafoldernames.h (isTemporaryName).

// Removes the files of every set in folder whose journal nobody holds (or
// that has no journal left); returns the names removed.
QStringList removeAbandoned(const QString &folder);

} // namespace dbf
