// The staging folders of the candidate imports (".Einlesen-*" in the data
// folder). A running import holds a lock on a marker file inside its
// folder for as long as the folder exists; a folder whose marker nobody
// holds was left by an import that was killed, and the database check
// removes it once any swap it took part in has been undone.
#pragma once

#include <QString>

#include <memory>

namespace dbcheck {

// The lock a running import holds on its staging folder.
class StagingFolderLock {
public:
    // Creates the marker in folder and locks it; nullptr when that fails.
    static std::unique_ptr<StagingFolderLock> take(const QString &folder);
    ~StagingFolderLock();
    StagingFolderLock(const StagingFolderLock &) = delete;
    StagingFolderLock &operator=(const StagingFolderLock &) = delete;

private:
    explicit StagingFolderLock(int fd) : mFd(fd) {}
    int mFd = -1;
};

// The name pattern of staging folders in the data folder.
QString stagingFolderPattern();

// Removes every staging folder of dataFolder that no running import holds.
// A folder without a marker is removed only when it is older than
// graceSeconds (an import creates the marker right after the folder).
// Nothing is removed while a swap journal lies in the data folder, since
// the swap it records may still need the folder's files. Links are never
// followed. Returns the number of folders removed.
int removeAbandonedStagingFolders(const QString &dataFolder, int graceSeconds = 600);

} // namespace dbcheck
