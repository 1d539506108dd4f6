/*
 * Holds the fixed list of event names that this version cannot run yet and builds the German
 * message for them, taking the item's caption from the shell table or one of the two data menu
 * tables.
 */
#include "commanddispatch.h"

#include "datamenus.h"
#include "shellmenu.h"

const QStringList &pendingCommands()
{
    static const QStringList names = {
        // shell commands of later work (5, 15)
        "OPENREPORT",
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
    for (std::span<const MenuEntry> table :
         {shellMenuEntries(), dataMenuEntries(DataMenu::MENDATA), dataMenuEntries(DataMenu::MENDATA2)}) {
        for (const MenuEntry &entry : table) {
            // Only items are matched, so EDITSTAMMDATEN yields the item "Schüler / Klassen", not
            // the popup "Stammdaten" before it.
            if (entry.kind == MenuEntryKind::Item && QString::fromUtf8(entry.eventName) == eventName)
                return QStringLiteral("Die Funktion \"%1\" ist in dieser Programmversion noch nicht verfügbar.")
                    .arg(menuItemCaption(entry).remove(QLatin1Char('&')));
        }
    }
    return QStringLiteral("Die Funktion \"%1\" ist in dieser Programmversion noch nicht verfügbar.").arg(caption);
}
