// How the table engine reports a failure: a returned error record, never an
// exception. The record carries what the central error handler and the
// database check decide on: the operating-system code (2 file not found,
// 32 file in use), the engine's sub-code (2035 memo file missing), the
// generic code (21 open error, 40 append lock failure), the file and a
// German message.
#pragma once

#include "platform/system/result.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace dbf {

enum class ErrorKind {
    MissingTable,    // the table file does not exist (OS code 2)
    MissingMemo,     // the memo file of a table with memo fields is missing (sub-code 2035)
    InUse,           // another user holds the file so that it cannot be opened (OS code 32)
    Locked,          // a record or the header could not be locked in time (generic code 40)
    Corrupt,         // the file contradicts the format (truncated, impossible header or field)
    Unsupported,     // a field type or file version the engine cannot handle
    InvalidValue,    // a value that does not fit its field (number too wide, wrong type)
    InvalidArgument, // unknown field, bad filter text, bad structure row
    ReadOnly,        // a write on a table opened read-only
    NeedsExclusive,  // zap or pack on a table opened shared
    NotOpen,         // an operation on a closed server
    Io,              // any other failure of the file system (OS code as errno gives it)
    Exists,          // a new file was to be created where one exists (OS code 80)
    DeletedElsewhere, // a write into a record another workstation deleted since this cursor read it
    ChangedElsewhere  // a write that depended on fields another workstation changed meanwhile
};

// Generic codes of the central error handler (the xBase numbering).
inline constexpr int GenCodeArgument = 1;
inline constexpr int GenCodeCreate = 20;
inline constexpr int GenCodeOpen = 21;
inline constexpr int GenCodeRead = 23;
inline constexpr int GenCodeWrite = 24;
inline constexpr int GenCodeUnsupported = 30;
inline constexpr int GenCodeCorruption = 32;
inline constexpr int GenCodeDataType = 33;
inline constexpr int GenCodeDataWidth = 34;
inline constexpr int GenCodeShared = 37;     // needs exclusive use
inline constexpr int GenCodeReadOnly = 39;
inline constexpr int GenCodeAppendLock = 40;
inline constexpr int GenCodeLock = 41;

// Operating-system codes in the numbering the rest of the program expects.
inline constexpr int OsFileNotFound = 2;
inline constexpr int OsSharingViolation = 32;
inline constexpr int OsFileExists = 80;
inline constexpr int OsLockViolation = 33;

// Engine sub-codes.
inline constexpr int SubCodeMemoMissing = 2035;
inline constexpr int SubCodeCorrupt = 1012;
inline constexpr int SubCodeUnsupportedType = 1020;
inline constexpr int SubCodeValueTooWide = 1021;
inline constexpr int SubCodeWrongType = 1022;
inline constexpr int SubCodeDeletedElsewhere = 1030;
inline constexpr int SubCodeChangedElsewhere = 1031;

struct Error {
    ErrorKind kind = ErrorKind::Io;
    QString operation;  // engine operation that failed: "DBSERVER", "FIELDPUT", "APPEND" ...
    QString fileName;   // full path of the file concerned
    int osCode = 0;     // 2, 32, 33, or errno for other failures
    int subCode = 0;    // 2035 for a missing memo file, our own codes otherwise
    int genCode = 0;    // 21 open error, 40 append lock failure ...
    QString field;      // field concerned, when there is one
    QString message;    // German text for the user and the error log

    // "file in use" and lock conflicts are expected on a shared folder.
    bool isSharingConflict() const { return kind == ErrorKind::InUse || kind == ErrorKind::Locked; }
};

// Success or an error record.
template <typename T>
using Result = BasicResult<T, Error>;

// Success or an error record.
using Status = BasicStatus<Error>;

// Builds an error record.
Error makeError(ErrorKind kind, const QString &operation, const QString &fileName, const QString &message,
                int osCode = 0, int subCode = 0, int genCode = 0, const QString &field = QString());

// The message of a DeletedElsewhere error.
QString deletedElsewhereText();

// An error record for a failed system call; errno decides the kind
// (ENOENT: missing table, EACCES/EAGAIN: in use ...).
Error makeOsError(const QString &operation, const QString &fileName, int errnoValue, const QString &what);

// The sentence that tells the user why a write was refused: for a table
// held by another workstation (in use or locked) "Die Datei <name> wird
// gerade an einem anderen Arbeitsplatz bearbeitet.", otherwise the
// record's message (for a record deleted elsewhere the whole sentence
// "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht.
// Die Änderung wurde nicht gespeichert.").
QString refusalText(const Error &error);

// The whole record as one line, for logs and test output.
QString describe(const Error &error);

// Optional process-wide listener that sees every error the engine reports
// (the central error handler installs one at start-up). Returns the old one.
using ErrorListener = void (*)(const Error &);
ErrorListener setErrorListener(ErrorListener listener);
// Hands error to the listener, if any, and returns it.
const Error &reportError(const Error &error);

} // namespace dbf
