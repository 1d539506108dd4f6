#include "commanddispatch.h"

#include "shellmenu.h"

const QStringList &pendingCommands()
{
    static const QStringList names = {
        // candidate window, plan, mark entry (subsystems 4, 7, 13)
        "HAUPTFENSTER", "PRUEFPLAN", "PRUEFUNGSCHNELLEINGABE", "FACHJAHR", "FACHPRUEF", "KORREKTURNOTEN1",
        "KORREKTURNOTEN2", "KORREKTURNOTEN3",
        // master data, mail, transfer (12, 14, 18)
        "EDITSTAMMDATEN", "EDITSTAMMDATENL", "EMAIL_VERSAND", "EXPORT_QVZEUGNIS", "AUSDRUCKE",
        // shell commands of later work (5, 15)
        "KILLKLASSE", "DEMODATEI", "FREIERZUGRIFF", "INFO", "EINSTELLUNG", "OPENREPORT", "BENUTZERZAHL",
        "NETZWERK", "KLASSEN_ID", "HELPINDEX", "QVHANDBUCH",
        // maintenance and online services (17)
        "REORGANISATION", "FILECHECKMENU", "BACKUP", "RESTORE", "HELPABOUTDIALOG", "INETUPDATE", "HOTLINEDIREKT",
        "GETQVFEEDS", "INTERNETHOTLINE", "QVINTERNET", "PRUEFORDNUNG", "NVORDNUNG", "SHOWPATCHES", "SYSTEMINFO",
    };
    return names;
}

bool isPendingCommand(const QString &eventName)
{
    return pendingCommands().contains(eventName);
}

QString notYetAvailableText(const QString &eventName)
{
    QString caption = eventName;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind == MenuEntryKind::Item && QString::fromUtf8(entry.eventName) == eventName) {
            caption = menuItemCaption(entry).remove(QLatin1Char('&'));
            break;
        }
    }
    return QStringLiteral("Die Funktion \"%1\" ist in dieser Programmversion noch nicht verfügbar.").arg(caption);
}
