#include "shellcommands.h"

#include "app/classmaintenance.h"
#include "base/globalstore.h"
#include "base/settingsdefaults.h"
#include "app/windows/winshell.h"
#include "data/classlist.h"
#include "data/windows/dlgklasse.h"
#include "settings/passwordchange.h"
#include "settings/userlog.h"
#include "settings/windows/dlgpwneu.h"

void installSettingsCommands(WINSHELL &shell, std::function<PasswordStore()> store, [[maybe_unused]] std::function<UserLog *()> log)
{
    shell.registerMethod(QStringLiteral("NEUPASSWORT"), [&shell, store] {
        const PasswordStore current = store();
        DLGPWNEU dialog(&shell, [current](const QString &typed) { return current.CHECKPASSWORT(typed); });
        if (dialog.exec() != DLGPWNEU::kConfirmed)
            return;
        enterNewPassword(current, dialog.PASSWORT());
    });
    // PROTOKOLL (the printed log and its clearing question) is installed by
    // the list printing (print/windows/printinstaller.cpp).
}

void installClassCommands(WINSHELL &shell)
{
    auto dataFolder = [] { return globalText(QStringLiteral("CDATPFAD")); };
    // The class to delete is chosen first; KILLKLASSE refuses "ALLE", asks and
    // deletes the class's candidates.
    shell.registerMethod(QStringLiteral("KILLKLASSE"), [&shell, dataFolder] {
        data::GETEXISTKLASSEN();
        DLGKLASSE choice(&shell, data::KLASSENLISTE());
        choice.setWindowTitle(QStringLiteral("Klasse löschen"));
        if (choice.Show() != DLGKLASSE::kOk)
            return;
        classmaintenance::KILLKLASSE(dataFolder(), choice.ERGEBNIS().trimmed(), [] { data::GETEXISTKLASSEN(); });
    });
    shell.registerMethod(QStringLiteral("KLASSEN_ID"), [dataFolder] { classmaintenance::KLASSEN_ID(dataFolder()); });
    shell.registerMethod(QStringLiteral("CHECKSTUFE"), [dataFolder] { classmaintenance::CHECKSTUFE(dataFolder()); });
    shell.registerMethod(QStringLiteral("CHECKJAHR"), [] {
        SETGLOBAL(QStringLiteral("CPRUEFJAHR"),
                  classmaintenance::CHECKJAHR(sharedSettingsFile(), globalText(QStringLiteral("CPRUEFUNGSJAHR"))));
    });
}
