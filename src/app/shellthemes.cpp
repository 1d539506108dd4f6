/*
 * Holds the shell window's background themes as a constant table and builds its title and notice
 * line; shellThemeForSetting turns a stored setting into a row, with theme 0 for values out of
 * range.
 */
#include "shellthemes.h"

namespace {

// A setting is used directly as the array index, so each row's number must equal its position.
constexpr ShellTheme kThemes[] = {
    {0, "Standard (blau)", 4, "Water", 320, 200},
    {1, "Blau 1", 4, "Shell_BMW", 54, 44},
    {2, "Blau 2", 4, "Shell_BMW2", 54, 44},
    {3, "Blau 3", 4, "Shell_BMW3", 54, 44},
    {4, "Blau 4", 4, "Shell_BMW4", 108, 88},
    {5, "Gelb 1", 4, "Shell_Gelb1", 54, 35},
    {6, "Gelb 2", 4, "Shell_Gelb2", 54, 32},
    {7, "Gelb 3", 4, "Shell_Gelb3", 108, 70},
    {8, "Orange 1", 4, "Shell_ORANGE1", 54, 44},
    {9, "Orange 2", 4, "Shell_ORANGE2", 54, 32},
    {10, "Orange 3", 4, "Shell_ORANGE3", 108, 88},
    {11, "Grün 1", 4, "Shell_Gruen1", 54, 35},
    {12, "Grün 2", 4, "Shell_Gruen2", 54, 32},
    {13, "Grün 3", 4, "Shell_Gruen3", 108, 70},
    {14, "Violett 1", 4, "Shell_Violett1", 54, 44},
    {15, "Violett 2", 4, "Shell_Violett2", 54, 32},
    {16, "Violett 3", 4, "Shell_Violett3", 108, 88},
    {17, "Hellgrau", 0, "", 0, 0},
    {18, "Grauverlauf", 2, "", 0, 0},
};

} // namespace

std::span<const ShellTheme> shellThemes()
{
    return kThemes;
}

const ShellTheme &shellThemeForSetting(int setting)
{
    // The limit 18 is the last index of kThemes and has to grow with the table; 19 and -1 both
    // give theme 0.
    if (setting < 0 || setting > 18)
        return kThemes[0];
    return kThemes[setting];
}

QString shellTitle(const QString &examYear)
{
    return QStringLiteral("HS-Abschlussprüfung ") + examYear;
}

QString shellNoticeLine(const QString &version)
{
    return QStringLiteral("QV-Prüf-HS ") + version + QStringLiteral(" · Ostwerk GmbH");
}
