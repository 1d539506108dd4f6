// Remembered window placements of Qt windows, kept in the per-machine
// window-position file (QVINIDATEI in CINIPFAD), key "Position" of the
// window's section (settings/windowplacement.h has the format). A placement
// is applied on a visible screen: a rectangle that lies outside every screen
// is moved onto the nearest one.
#pragma once

#include <QString>

class QWidget;

// Stores window's placement under "Position" in section. False (nothing
// written) when window is null or the file cannot be written.
bool SAVEWINDOWPLACEMENT(QWidget *window, const QString &section);

// Applies the placement stored in section. A value that is not ten numbers is
// deleted from the file and false is returned, the window keeping its place.
bool LOADWINDOWPLACEMENT(QWidget *window, const QString &section);

// The shell's wrappers: section first, window second.
void RESTOREFENSTER(const QString &section, QWidget *window);
void SAVEFENSTER(const QString &section, QWidget *window);

// The full name of the window-position file.
QString windowPositionFile();
