/*
 * Keeps the shell's menu, toolbar and menu pictures as three constant tables tied together by the
 * item id. The accessors hand out views of the tables, and shellMenuEntry finds a single entry by
 * its id. Nothing is changed at run time, so a new command means a new row here, and a changed id
 * has to be carried over to the toolbar and picture tables and to kReportDesignerItem where they
 * use it.
 */
#include "shellmenu.h"

namespace {

using K = MenuEntryKind;

// The third value is the id of the popup that holds the entry, 0 for the top-level menus: 9194
// lies in 9193, which lies in 9188 (Daten). Separators have id 0 and no text, but keep their
// parent. Ids are unique among the other rows, event names are not: FREIERZUGRIFF stands at 9209
// and 9229, and EDITSTAMMDATEN names both popup 9201 and its item 9202. A shortcut is written
// twice, after the tab in the caption and in the accelerator field, so both have to change
// together.
constexpr MenuEntry kEntries[] = {
    {9188, K::Popup, 0, "&Daten", nullptr, "_DATEN", nullptr},
    {9189, K::Item, 9188, "&Prüfung\tALT+P", "Alt+P", "HAUPTFENSTER", nullptr},
    {9190, K::Item, 9188, "Prüfungsplan (&mdl.)", nullptr, "PRUEFPLAN", nullptr},
    {0, K::Separator, 9188, nullptr, nullptr, nullptr, nullptr},
    {9192, K::Item, 9188, "&Teilnahme mündl. Prüfung", nullptr, "PRUEFUNGSCHNELLEINGABE", nullptr},
    {9193, K::Popup, 9188, "&Noteneingabe nach Fächern", nullptr, "DATEN_NOTENEINGABE_NACH_FÄCHERN", nullptr},
    {9194, K::Item, 9193, "&Jahresleistungen", nullptr, "FACHJAHR", "Jahresleistungsnoten tabellarisch eingeben"},
    {9195, K::Item, 9193, "&Prüfungsnoten", nullptr, "FACHPRUEF",
     "Prüfungsnoten (schriftlich u. mündlich) tabellarisch eingeben"},
    {9196, K::Popup, 9188, "Korrekturnoten", nullptr, "KORREKTURNOTEN", nullptr},
    {9197, K::Item, 9196, "Deutsch", nullptr, "KORREKTURNOTEN1", nullptr},
    {9198, K::Item, 9196, "Englisch", nullptr, "KORREKTURNOTEN2", nullptr},
    {9199, K::Item, 9196, "Mathematik", nullptr, "KORREKTURNOTEN3", nullptr},
    {0, K::Separator, 9188, nullptr, nullptr, nullptr, nullptr},
    {9201, K::Popup, 9188, "Stammdaten", nullptr, "EDITSTAMMDATEN", nullptr},
    {9202, K::Item, 9201, "Schüler / Klassen", nullptr, "EDITSTAMMDATEN", nullptr},
    {9203, K::Item, 9201, "Lehrer", nullptr, "EDITSTAMMDATENL", nullptr},
    {9204, K::Item, 9188, "E-Mail-Versand", nullptr, "EMAIL_VERSAND", nullptr},
    {9205, K::Item, 9188, "Export für VE-Dozoviz", nullptr, "EXPORT_QVZEUGNIS", nullptr},
    {9206, K::Item, 9188, "&Klasse löschen", nullptr, "KILLKLASSE", "Klasse aus der Datenbank entfernen"},
    {0, K::Separator, 9188, nullptr, nullptr, nullptr, nullptr},
    {9208, K::Item, 9188, "Demo-Daten &erzeugen", nullptr, "DEMODATEI", "5 Prüflinge als Demodaten automatisch anlegen"},
    {9209, K::Item, 9188, "&Freier Datenzugriff", nullptr, "FREIERZUGRIFF", "Datenbank im freien Zugriff aufrufen"},
    {9210, K::Item, 9188, "&Info", nullptr, "INFO", "Kurzinformation über die Datei"},
    {0, K::Separator, 9188, nullptr, nullptr, nullptr, nullptr},
    {9212, K::Item, 9188, "&Setup", nullptr, "EINSTELLUNG", "Programmeinstellungen vornehmen"},
    {0, K::Separator, 9188, nullptr, nullptr, nullptr, nullptr},
    {9214, K::Item, 9188, "Reportgenerator", nullptr, "OPENREPORT", nullptr},
    {9215, K::Item, 9188, "Programm &beenden\tALT+F4", "Alt+F4", "ENDE", nullptr},
    {9216, K::Popup, 0, "&Weiteres", nullptr, "_WEITERES", nullptr},
    {9217, K::Item, 9216, "Ausdrucke", nullptr, "AUSDRUCKE", nullptr},
    {9218, K::Item, 9216, "&Daten reorganisieren", nullptr, "REORGANISATION", nullptr},
    {9219, K::Item, 9216, "Datenbanken &überprüfen", nullptr, "FILECHECKMENU", nullptr},
    {0, K::Separator, 9216, nullptr, nullptr, nullptr, nullptr},
    {9221, K::Item, 9216, "&Benutzerprotokoll", nullptr, "PROTOKOLL", "Benutzerprotokoll ansehen - drucken - löschen"},
    {9222, K::Item, 9216, "Benutzer&info", nullptr, "BENUTZERZAHL", nullptr},
    {0, K::Separator, 9216, nullptr, nullptr, nullptr, nullptr},
    {9224, K::Popup, 9216, "&Sicherheitskopie...", nullptr, "WEITERES_SICHERHEITSKOPIE", nullptr},
    {9225, K::Item, 9224, "&Schreiben", nullptr, "BACKUP", "Sicherheitskopie erstellen"},
    {9226, K::Item, 9224, "&Lesen", nullptr, "RESTORE", "Sicherheitskopie einlesen"},
    {9227, K::Popup, 9216, "Extras", nullptr, "WEITERES_EXTRAS", nullptr},
    {9228, K::Item, 9227, "&Passwort ändern", nullptr, "NEUPASSWORT", "Das aktuelle Passwort ändern"},
    {9229, K::Item, 9227, "Freier Zugriff", nullptr, "FREIERZUGRIFF", nullptr},
    {9230, K::Item, 9227, "Netzwerk", nullptr, "NETZWERK", nullptr},
    {9231, K::Item, 9227, "Klassen-IDs", nullptr, "KLASSEN_ID", nullptr},
    {9232, K::Popup, 0, "&Hilfe", nullptr, "_HILFE", nullptr},
    {9233, K::Item, 9232, "&Inhalt", nullptr, "HELPINDEX", "Zeigt Übersicht über die HIlfethemen der Online-Hilfe"},
    {9234, K::Item, 9232, "Handbuch", nullptr, "QVHANDBUCH", nullptr},
    {0, K::Separator, 9232, nullptr, nullptr, nullptr, nullptr},
    {9236, K::Item, 9232, "&Über...", nullptr, "HELPABOUTDIALOG", "Informationen über das Programm und seine Version"},
    {0, K::Separator, 9232, nullptr, nullptr, nullptr, nullptr},
    {9238, K::Item, 9232, "Updates über Internet", nullptr, "INETUPDATE", nullptr},
    {9239, K::Item, 9232, "Fernwartung", nullptr, "HOTLINEDIREKT", nullptr},
    {0, K::Separator, 9232, nullptr, nullptr, nullptr, nullptr},
    {9241, K::Popup, 9232, "Infos im Internet", nullptr, "HILFE_INFOS_IM_INTERNET", nullptr},
    {9242, K::Item, 9241, "QV-Nachrichten", nullptr, "GETQVFEEDS", nullptr},
    {9243, K::Item, 9241, "Hotline", nullptr, "INTERNETHOTLINE", "Zeigt Hotlineinformation an"},
    {0, K::Separator, 9241, nullptr, nullptr, nullptr, nullptr},
    {9245, K::Item, 9241, "WebSite Ostwerk GmbH", nullptr, "QVINTERNET", nullptr},
    {0, K::Separator, 9241, nullptr, nullptr, nullptr, nullptr},
    {9247, K::Item, 9241, "Landesrecht-BW: Prüfungsordnung", nullptr, "PRUEFORDNUNG", nullptr},
    {9248, K::Item, 9241, "Landesrecht-BW: Notenbildungsverordnung", nullptr, "NVORDNUNG", nullptr},
    {9249, K::Item, 9232, "Programmänderungen", nullptr, "SHOWPATCHES", nullptr},
    {9250, K::Item, 9232, "System-Info", nullptr, "SYSTEMINFO", nullptr},
};

// A button names its menu item by id, followed by the picture number and its text; a row with id 0
// and a null text separates groups. Other ids have to exist as items in kEntries, because the
// button row carries no event name of its own: 9202 leads to EDITSTAMMDATEN.
constexpr ToolbarEntry kToolbar[] = {
    {9189, 39, "Prüfung"},
    {9190, 42, "Prüfungsplan"},
    {0, 0, nullptr},
    {9202, 26, "Stammdaten - Schüler"},
    {9203, 2, "Stammdaten - Lehrer"},
    {9212, 12, "Setup"},
    {0, 0, nullptr},
    {9225, 32, "Sicherheitskopie anlegen"},
    {9226, 33, "Sicherheitskopie einlesen"},
    {9218, 10, "Daten reorganisieren"},
    {9219, 35, "Datenbanken überprüfen"},
    {9221, 36, "Benutzerinfo"},
    {0, 0, nullptr},
    {9233, 18, "Hilfe"},
    {9238, 11, "Update über Internet"},
    {9239, 37, "Fernwartung"},
    {0, 0, nullptr},
    {9215, 29, "Programm beenden"},
};

// Picture numbers are kept apart from the toolbar's because they can differ for the same item:
// 9233 has 13 here and 18 in the toolbar, while 9189 has 39 in both.
constexpr MenuImage kImages[] = {
    {9189, 39}, {9218, 10}, {9233, 13}, {9215, 4}, {9238, 11},
};

} // namespace

// The view covers the whole table, including separators and the report designer item 9214; leaving
// that item out without /LOCALDEV is up to the caller. The table has static lifetime, so the view
// and pointers into it stay valid until the program ends.
std::span<const MenuEntry> shellMenuEntries()
{
    return kEntries;
}

std::span<const ToolbarEntry> shellToolbarEntries()
{
    return kToolbar;
}

std::span<const MenuImage> shellMenuImages()
{
    return kImages;
}

const MenuEntry *shellMenuEntry(int id)
{
    for (const MenuEntry &entry : kEntries) {
        // Separators share id 0, so 0 is refused here; otherwise the first separator would be
        // returned. Ids skipped in the table, such as 9191, end in nullptr as well.
        if (entry.id == id && id != 0)
            return &entry;
    }
    return nullptr;
}

bool reportDesignerWanted(const QString &commandLine)
{
    // The substring test needs no blank around the switch, so /LOCALDEVX also counts, while
    // /localdev does not. parseSchoolSwitch removes the same text, so the two spellings have to
    // stay equal.
    return commandLine.contains(QStringLiteral("/LOCALDEV"), Qt::CaseSensitive);
}
