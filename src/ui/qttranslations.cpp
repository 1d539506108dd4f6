#include "ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installGermanQtTranslations(QCoreApplication &app)
{
    // Owned by the application, so it lives exactly as long as the texts it serves.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), qtTranslationsFolder())
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
