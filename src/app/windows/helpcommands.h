// The help, manual and file information commands: the program's own HTML
// help pages in the folder "help" of the program folder, opened in the
// desktop's browser or, where the desktop has no program for HTML files,
// in the program's help window (helpwindow.h); and the short information
// about the data.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class WINSHELL;

// The help page of a keyword ("Passwort"), or the contents page when there
// is none; an empty keyword gives the contents page.
QString helpPagePath(const QString &keyword);

// Opens the help at a keyword; false when no help page exists.
bool openHelp(const QString &keyword);

// How pages are opened (the desktop's default program unless replaced;
// tests record instead). An opener that returns false lets the page go to
// the help window. An empty function restores the default.
void setUrlOpener(std::function<bool(const QUrl &)> opener);

// The text of the file information: candidates, classes, free megabytes of
// the volume, its mount point.
QString dataInfoText(int candidates, int classes, double freeMegabytes, const QString &volume);

// Counts candidates and classes of the data folder and measures its volume;
// nothing when the candidates file cannot be opened.
std::optional<QString> dataInfo(const QString &dataFolder);

// Registers HELPINDEX, QVHANDBUCH and INFO on the shell.
void installHelpCommands(WINSHELL &shell);
