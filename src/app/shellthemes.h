// The nineteen background themes of the shell window (the setting
// Startbildschirm of section Setup): label in the settings, paint mode and
// the name and size of the background picture.
#pragma once

#include <QString>

#include <span>

struct ShellTheme {
    int number;
    const char *label;   // entry of the theme list in the settings
    unsigned mode;       // 4 tiled picture, 2 grey ramp, 0 the window's own colour
    const char *bitmap;  // picture name; empty for 17 and 18
    int width;
    int height;
};

std::span<const ShellTheme> shellThemes();

// The theme of a setting value: above 18 theme 0; a negative value (which
// would leave the background as it was and stack a second notice line)
// counts as theme 0 as well.
const ShellTheme &shellThemeForSetting(int setting);

// "HS-Abschlussprüfung " and the release's exam year.
QString shellTitle(const QString &examYear);

// The notice line at the bottom right of the shell's background.
QString shellNoticeLine(const QString &version);
