// Small text, path and file functions used all over the program. They keep
// no state and show no message; failure shows only in the result.
//
// Paths: folders are held with a "/" at their end, where the Windows program
// held them with "\". Backslashes coming from settings files or other
// programs are read as separators by JOINPATH and by the path resolver.
#pragma once

#include <QString>
#include <QStringList>

// path without blanks at both ends, ending in "/" (appended unless it ends in
// one already). An empty or blank text gives "/".
QString CHECKPATH(const QString &path);

// The parts of text between delimiters, each trimmed. n delimiters give n + 1
// parts: an empty text gives one empty part, a trailing delimiter an empty
// last part.
QStringList STRING2ARRAY(const QString &text, const QString &delimiter = QStringLiteral(","));

// The n-th part (from 1) of text between delimiters, blanks kept; empty when
// there are fewer than n parts; n of 0 or below gives the first part.
QString TOKEN(const QString &text, int n, const QString &delimiter = QStringLiteral(","));
// TOKEN with the last two arguments the other way round.
QString TOKEN2(const QString &text, const QString &delimiter, int n);

// The file name without folder and without its last extension ("/", "\" and
// ":" end a folder). Empty for a path ending in a separator and for a name
// whose only "." is its first character.
QString FILEBASENAME(const QString &path);

// The extension with its ".", empty when the file name has none; a "." in a
// folder name never counts. "file." gives ".".
QString FILEEXTENSION(const QString &path);

// "/" for an absolute path; a drive ("C:", upper case) or a network root
// ("\\server\share") for Windows forms; empty for relative paths.
QString PATHROOT(const QString &path);

// folder and name joined with one "/" ("\" read as "/"); a trailing "/" of the
// result is removed unless the result is the root ("/" or "C:/").
QString JOINPATH(const QString &folder, const QString &name);

// Creates a new empty file with a unique name (up to three characters of
// prefix, a unique part, ".TMP") in folder, or in the system's temporary
// folder when folder is empty. True and the full name in result on success;
// false (result unchanged) when no file could be created.
bool TEMPFILENAME(QString &result, const QString &prefix, const QString &folder);

// Free bytes available to this user on the volume holding path; 0 when the
// volume cannot be queried (path missing, volume gone).
quint64 DISKFREEBYTES(const QString &path);
