// A small file that is replaced whole, by one writer at a time, on this
// workstation or another: the settings files and the password store.
//
// The writer locks the file (an open-file-description lock over all of it),
// reads it, writes the new contents under the file's one temporary name
// beside it ("<name>.tmp"), flushes that to the disk and renames it over the
// file. The lock keeps every other writer out for all of that, so the
// temporary name is never another writer's live file: a temporary file left
// by a writer that was killed is replaced by the next writer, or removed by
// the next one that writes nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class ReplacedFile {
public:
    enum class Failure {
        None,
        Open,     // the file cannot be opened or created (errorNumber() tells why)
        Locked,   // another writer held the lock for longer than the wait
        Unsettled // the file was replaced again and again while we waited
    };

    // Opens path and takes its lock, waiting up to attempts x pauseMs for
    // another writer; creates the file when it is missing (it goes again
    // when nothing is written). A symbolic link is followed to the file it
    // names. Check failure() before anything else.
    ReplacedFile(const QString &path, int attempts, int pauseMs);
    // Lets go of the lock. A file created by the constructor and never
    // written goes, and so does a temporary file a killed writer left.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

    Failure failure() const { return mFailure; }
    // The system's error number of the last failure.
    int errorNumber() const { return mError; }
    // The path written: the file itself, past a symbolic link.
    const QString &path() const { return mPath; }
    // Whether the constructor created the file.
    bool createdNow() const { return mCreatedNow; }

    // The file's contents as the lock found them.
    QByteArray read() const;
    // Replaces the contents by bytes, the new file with the permissions of
    // the old one (mode, when given, instead). False with errorNumber() when
    // a step fails: the file is then as it was and no temporary file stays.
    bool replace(const QByteArray &bytes, int mode = -1);

    // The one temporary name of the file at path.
    static QString temporaryPath(const QString &path);

private:
    QString mPath;
    QByteArray mNative;
    int mFd = -1;
    bool mCreatedNow = false;
    bool mWritten = false;
    Failure mFailure = Failure::None;
    int mError = 0;
};
