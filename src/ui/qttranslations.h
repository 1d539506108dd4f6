// Qt's own texts (file dialogs, message-box buttons, context menus) in
// German, so that no standard dialog of the program speaks English.
#pragma once

#include <QString>

class QCoreApplication;

// The folder where the system keeps Qt's translation files.
QString qtTranslationsFolder();

// Loads qtbase_de.qm from that folder into app and installs it. False when
// the file is missing or unreadable; the program then runs with Qt's English
// texts, which is why tools/setup installs the package that holds it.
bool installGermanQtTranslations(QCoreApplication &app);
