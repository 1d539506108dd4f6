// The web-link and remote-maintenance commands of the help menu
// (INTERNETHOTLINE, QVINTERNET, PRUEFORDNUNG, NVORDNUNG, HOTLINEDIREKT).
// The addresses are installation settings ([Installation] of QVStart.ini:
// HotlineAdresse, WebseiteAdresse, Landesrecht), always https; an empty one
// tells the user that no address is configured. The remote-maintenance
// program is the setting Fernwartung, a program file in the program folder,
// started detached with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace maintenance {

struct LinkServices {
    std::function<QString(const QString &key)> setting;           // [Installation] key
    std::function<bool(const QUrl &)> openUrl;                    // the desktop's browser
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    QString programFolder;
};

// The program's services apart from openUrl and startDetached (the windows add those).
LinkServices installationLinkServices();

// The target address of a command ("" when not configured); the hotline
// page ends in "/hotline/", the regulations are paths on the law portal.
QString linkTarget(const LinkServices &services, const QString &command);

// Runs one of the five commands: the question ("Abfrage", No the default),
// then the page or program.
void runLinkCommand(const LinkServices &services, const QString &command);

// The commands this file serves.
QStringList linkCommands();

} // namespace maintenance
