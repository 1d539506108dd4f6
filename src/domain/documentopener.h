// How the program hands a finished file (a spreadsheet, a document) to the
// desktop's default program for its type. The program never builds a shell
// command: the file's path goes as one argument to the desktop's opener.
// Tests install an opener that records the path.
#pragma once

#include <QString>

// Whether the desktop has a program for files of mimeType ("text/html",
// "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"): on a
// Linux desktop the hand-over to xdg-open succeeds even when xdg-open then
// finds nothing to open the file with, so the program asks xdg-mime for the
// default program first. For web pages $BROWSER counts as well.
bool desktopHasProgramFor(const QString &mimeType);

// The second half of the message when no program opened a finished file:
// that the file is kept, and where ("\r\n\r\nDie Datei wurde gespeichert
// unter:\r\n" and the path), so the user can open it by other means.
QString documentWrittenTo(const QString &path);

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // Starts the default program on path without waiting for it; false when
    // the desktop has none for the file's type or it could not be started.
    virtual bool open(const QString &path) = 0;

    // The opener in force; never null (xdg-open unless one is installed).
    static DocumentOpener &current();
    // Installs opener (not owned); nullptr restores the desktop's opener.
    static void install(DocumentOpener *opener);
};
