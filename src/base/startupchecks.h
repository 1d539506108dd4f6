// The checks of the start-up: school number, single instance, the version
// order of updates, free disk space, usable folders and the class table.
// The check functions show nothing; the step functions at the end show
// their messages through UserInterface::current() and tell the start-up
// whether it may go on.
#pragma once

#include <QString>

// True when the school number n is greater than 0.
bool CHECKPARAMETER(double n);

// True when another instance of this program with the same title (QVTITEL)
// runs in this user's session. When none does, this process now holds the
// instance lock until it ends, and later calls give false.
bool CHECKMYSELF();

// True when the version text newer is higher than older: the first three
// "."-separated parts compare as numbers (leading blanks skipped, leading
// digits count, "001" is 1); missing or non-numeric parts count as 0.
bool CHECKVERSION(const QString &newer, const QString &older);

// When the data directory has no Klassen.dbf, copies Klassen.dbf (and then
// Klassen.cdx) from the per-machine Import folder. True when the data
// directory holds Klassen.dbf afterwards.
bool CHECKKLASSENDBF();

// A lock held by one process at a time, per name, in folder; released when
// the process ends. Used for the single-instance check.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when the lock was free and is now held by this object.
    bool tryAcquire(const QString &folder, const QString &name);
    bool isHeld() const { return mFd >= 0; }
    void release();

private:
    int mFd = -1;
};

// Gives up the lock the single-instance check took, when a run of the
// program ends without ending the process.
void releaseInstanceLock();

// Free megabytes on the volume holding folder (with decimals); 0 when unknown.
double freeMegabytes(const QString &folder);

// Start-up step: false (after its warning "Das Programm läuft bereits!!!!")
// when another instance runs.
bool checkSingleInstance();

// The warning shown when freeMb megabytes are free (the amount with two
// decimals and a decimal comma).
QString lowDiskSpaceText(double freeMb);

// Start-up step: warns below 30 MB free on the per-machine folder's volume
// and on the data directory's volume, and returns false below 10 MB (after
// "Programm wird beendet!").
bool checkDiskSpace();

// Start-up step: false, after an error message naming the folder, when the
// per-machine folder or the data directory is missing or cannot be written.
bool checkFoldersUsable();
