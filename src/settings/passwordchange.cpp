/*
 * Asks for confirmation, passes the padded password to the store and turns the store's error code
 * into a message for the user.
 */
#include "passwordchange.h"

#include "platform/system/userinterface.h"

bool enterNewPassword(const PasswordStore &store, const QString &newPassword)
{
    UserInterface &ui = UserInterface::current();
    const QString hint = QStringLiteral("Hinweis");
    if (ui.question(QStringLiteral("Passwort-Änderung"),
                    QStringLiteral("Soll dieses Passwort in QV-PRÜF-HS eingetragen werden?"),
                    UserInterface::Answer::Yes) != UserInterface::Answer::Yes) {
        // Any answer but Yes ends here, before the store is touched.
        ui.information(hint, QStringLiteral("Passworteintrag erfolgte NICHT!"));
        return false;
    }
    const PasswordStore::Error error = store.PASSWORTEINTRAGEN(padPassword(newPassword));
    if (error != PasswordStore::NoError) {
        // The code is right-aligned in two places: NotWritable shows as " 5", NoPassword as "13".
        ui.information(hint, QStringLiteral("Datei kann nicht angelegt werden: ") +
                                 QStringLiteral("%1").arg(int(error), 2));
        return false;
    }
    ui.information(hint, QStringLiteral("Neues Passwort wurde eingetragen!"));
    return true;
}
