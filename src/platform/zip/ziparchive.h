// Password-protected zip archives on libzip.
//
// Archives are written with the traditional zip encryption, which the
// programs we exchange archives with read; archives are read in traditional
// or AES form, an AES entry only after its authentication code matched. Entry names are stored in UTF-8; on reading, "\" counts as a
// folder separator and names without the UTF-8 flag are taken in the DOS
// code page. Entries that would land outside the target folder ("..",
// absolute paths, drive letters), links and names that differ only in
// letter case are refused, and an extraction takes only the entries its
// caller asks for. Passwords are passed in and
// never logged or put into a message.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ziparchive {

struct Result {
    bool ok = false;
    QString message;  // German reason when not ok
    explicit operator bool() const { return ok; }
};

struct PackOptions {
    // Relative path ("Texte/Brief.txt") of a file or folder below the packed
    // folder; returning false leaves it (and, for a folder, everything in
    // it) out of the archive.
    std::function<bool(const QString &relativePath, bool isFolder)> include;
};

// Packs every regular file below folder (subfolders included, links left
// out) into a new archive file, each entry encrypted with password (none
// when empty). An existing file of that name is replaced only when the new
// archive was written completely; the file is flushed to the medium. Two
// files whose names differ only in letter case refuse the archive, naming
// them: it could not be unpacked whole on a share that ignores case.
Result packFolder(const QString &folder, const QString &archive, const QByteArray &password,
                  const PackOptions &options = {});

struct Entry {
    QString name;       // normalised: "/" separators, no leading "./"
    qint64 size = 0;    // uncompressed size the archive states
    bool folder = false;
};

struct ReadLimits {
    // The most bytes one entry, and all entries together, may unpack to.
    qint64 maxEntryBytes = qint64(4) << 30;
    qint64 maxTotalBytes = qint64(16) << 30;
};

// The entries of an archive after the name checks. Fails for an archive
// that cannot be opened and for any entry with an unsafe name or a link.
Result listEntries(const QString &archive, QList<Entry> &entries);

// Reads every entry completely with the password and checks its CRC and
// size; requiredEntries (compared without regard to letter case) must be
// present as files. Nothing is written.
Result verifyArchive(const QString &archive, const QByteArray &password,
                     const QStringList &requiredEntries = {}, const ReadLimits &limits = {});

// Unpacks into targetFolder the file entries for which wanted returns true
// (every entry when wanted is empty), each under its own name below the
// target, folders created as needed. Each file is written beside its place
// and renamed over it only after its CRC matched. A single unsafe entry
// name or link anywhere in the archive, or a wanted AES entry whose
// authentication code does not match, refuses the whole extraction before
// anything is written.
Result extractArchive(const QString &archive, const QString &targetFolder, const QByteArray &password,
                      const std::function<bool(const QString &name)> &wanted = {},
                      const ReadLimits &limits = {});

// A member name as a message shows it: control characters and invisible
// formatting characters written as "\x1b" or "\u202e".
QString shownEntryName(const QString &name);

// The name checks: "\" becomes "/"; false for an empty name, "..", an
// absolute path, a drive letter, a control character. normalised receives
// the checked name.
bool safeEntryName(const QString &raw, QString &normalised);

// Flushes a file, and the folder that lists it, to the medium (a folder
// alone: fileio::syncFolder).
bool syncFile(const QString &path);

} // namespace ziparchive
