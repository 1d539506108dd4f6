// Settings files. One INIFILE object per use, on one file name; nothing of the
// file is kept between two operations, so every read sees the file as it is
// at that moment. The format and its reading rules are those of IniDocument.
//
// Writes never lose what others wrote: the file is locked (an open-file-
// description lock on the file itself), read again, changed in one entry,
// written to the file's one temporary file beside it ("<name>.tmp"), flushed
// to disk and renamed over the old file (ReplacedFile). Two workstations
// writing different keys of the shared settings file therefore keep both
// keys, and a reader sees either the old or the new file, never half of one.
// A temporary file that a killed writer left goes with the next write, also
// one that changes nothing; another writer's live one is never touched. A write that cannot be carried out (folder
// missing, volume full or read-only, a value that has no place in an INI
// line) leaves the file as it was, returns false and says why in lastError().
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class IniDocument;

class INIFILE {
public:
    // A name without any "." gets ".INI"; a name without a folder lies in the
    // current directory. The file is looked up without regard to letter case.
    explicit INIFILE(const QString &fileName);

    // The full path as given (after the rules above), not resolved.
    const QString &FULLPATH() const { return mFullPath; }

    // The value, at most 4095 characters; empty when the file, section or
    // entry is missing.
    QString GETSTRING(const QString &section, const QString &entry) const;
    // The leading whole number of the value; 0 when missing, empty, negative
    // or not starting with a digit; values above 4294967295 give 4294967295.
    quint32 GETINT(const QString &section, const QString &entry) const;
    // The value unscrambled (see DECRYPT); empty when missing.
    QString GETSTRINGCRYPT(const QString &section, const QString &entry) const;
    // True when the value is one of ein, on, ja, yes, true, j, y, 1 (any case).
    bool GETLOGIC(const QString &section, const QString &entry) const;
    // The value with "/" appended unless it ends in one (letter case kept);
    // "/" when missing.
    QString GETPATH(const QString &section, const QString &entry) const;
    // The entry names of section in file order; empty when missing.
    QStringList GETSECTION(const QString &section) const;
    // The value with each word's first letter upper case, the rest lower case.
    QString GETSTRINGPROPER(const QString &section, const QString &entry) const;
    QString GETSTRINGUPPER(const QString &section, const QString &entry) const;
    // The value read as DOS code page 850 text (stored by WRITESTRINGOEM).
    QString GETSTRINGOEM(const QString &section, const QString &entry) const;

    // Stores value under entry, creating the file, the section and the entry
    // as needed. Returns false (file unchanged) when the write fails.
    bool WRITESTRING(const QString &section, const QString &entry, const QString &value);
    // Stores the number as decimal text ("-" for negative numbers).
    bool WRITEINT(const QString &section, const QString &entry, qint64 number);
    // Stores "TRUE" or "FALSE".
    bool WRITELOGIC(const QString &section, const QString &entry, bool value);
    // Stores the scrambled value (IVOCRYPT). Fails when the plain text has
    // characters outside Windows-1252 or its scrambled form would hold a line
    // break (it could not be read back).
    bool WRITESTRINGCRYPT(const QString &section, const QString &entry, const QString &value);
    bool WRITESTRINGPROPER(const QString &section, const QString &entry, const QString &value);
    bool WRITESTRINGUPPER(const QString &section, const QString &entry, const QString &value);
    // Stores value converted to DOS code page 850.
    bool WRITESTRINGOEM(const QString &section, const QString &entry, const QString &value);
    // Removes the entry; true also when it was not there.
    bool DELETEENTRY(const QString &section, const QString &entry);
    // Removes the section with all its entries; true also when it was not there.
    bool DELETESECTION(const QString &section);

    // German text of the last failed write; empty after a successful one.
    const QString &lastError() const { return mLastError; }

    // True when the file exists (in any letter case).
    bool exists() const;

    // How many times a write tries for the lock of another writer, 20 ms
    // apart (500 unless a test sets fewer); returns the old number.
    static int setLockAttempts(int attempts);

private:
    QString readValue(const QString &section, const QString &entry) const;
    bool store(const QString &section, const QString &entry, const QString &value);
    // Locks the file, reads it, lets change alter it (change returns false when
    // nothing changed) and replaces the file with the result.
    bool modify(const std::function<bool(IniDocument &)> &change);

    QString mFullPath;
    QString mLastError;
};

// A read-only INI access for the download client's proxy entry.
class KISSINIFILE {
public:
    explicit KISSINIFILE(const QString &fileName) : mFile(fileName) {}
    QString GETSTRING(const QString &section, const QString &entry) const { return mFile.GETSTRING(section, entry); }

private:
    INIFILE mFile;
};

// True for a logical true, a number equal to 1, or a text that is one of
// ein, on, ja, yes, true, j, y, 1 (any case); false for everything else.
bool USUAL2LOGIC(const QVariant &value);

// The texts of a buffer that holds them one after the other, each closed by
// a zero byte, the list closed by an empty text (Windows-1252).
QStringList PSZ2ARRAY(const QByteArray &buffer);

// The scramble of stored passwords: the character with Windows-1252 code c at
// position i (from 1) becomes code c + i, or c + i - 255 above 255. DECRYPT
// undoes it. Both work on the Windows-1252 codes; a character outside the
// code page becomes "?".
QString IVOCRYPT(const QString &text);
QString DECRYPT(const QString &text);
