// How the program hands a finished file (a spreadsheet, a document) to the
// desktop's default program for its type. The program never builds a shell
// command: the file's path goes as one argument to the desktop's opener.
// Tests install an opener that records the path.
#pragma once

#include <QString>

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // Starts the default program on path without waiting for it; false when
    // it could not be started.
    virtual bool open(const QString &path) = 0;

    // The opener in force; never null (xdg-open unless one is installed).
    static DocumentOpener &current();
    // Installs opener (not owned); nullptr restores the desktop's opener.
    static void install(DocumentOpener *opener);
};
