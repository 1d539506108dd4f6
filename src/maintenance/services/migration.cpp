/*
 * Carries out the one-time changes to the data folder after an update and collects a text protocol
 * of them in memory. The flag file is renamed before any work starts, then the templates are
 * copied, the certificate folder and tables are handled, and the protocol is written in one go at
 * the end. Table check, barcode check and clock come in through MigrationServices, so the run
 * itself does not depend on the global store. A failed copy is noted in the protocol and the run
 * goes on.
 */
#include "migration.h"

#include "base/globalstore.h"
#include "data/barcodecounter.h"
#include "platform/system/drives.h"
#include "maintenance/dbcheck/dbcheck.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

// An empty folder stays empty instead of becoming "/", because the callers test for emptiness and
// would otherwise work in the root directory.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

bool ISUPDATE(const QString &folder)
{
    return QFileInfo(withSlash(folder) + QStringLiteral("QVUpdate.flag")).isFile();
}

// Both folders are read from the global store at the moment of this call, so CPRGPFAD and CDATPFAD
// must be set before it; the clock and the checks run only when the migration calls them.
MigrationServices defaultMigrationServices()
{
    MigrationServices services;
    services.programFolder = globalText(QStringLiteral("CPRGPFAD"));
    services.fallbackDataFolder = globalText(QStringLiteral("CDATPFAD"));
    services.now = [] { return QDateTime::currentDateTime(); };
    services.checkTable = [](const QString &path, const QString &className) { dbcheck::DBCHECK(path, className); };
    services.checkBarcodes = [] { data::CHECKBARCODES(); };
    return services;
}

// Returns true on each path through it, so the result says that the run ended, not that every file
// was copied; single failures are found as "FEHLER" in the protocol.
bool VOLLUPDATE(const QString &folderArgument, const MigrationServices &services)
{
    const QString folder = withSlash(folderArgument);
    const QString program = withSlash(services.programFolder);
    QString protocol;
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    protocol += QStringLiteral("Ausgeführt am: ") + now.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("   ")
                + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n\r\n");

    QString data = INIFILE(pathresolver::resolveIn(folder, QStringLiteral("ZODidar_OD.INI")))
                       .GETSTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"));
    // Without a recorded data folder the targets would be relative to the
    // current directory: the start-up's data folder serves instead.
    if (data.trimmed().isEmpty())
        data = services.fallbackDataFolder;
    data = withSlash(data);

    UserInterface &ui = UserInterface::current();
    ui.busyStart(QStringLiteral("Update ZUZove-RA12 -> ZUZove-RA13"), QStringLiteral("Anpassungen werden durchgeführt!"));

    const QString done = folder + QStringLiteral("QVUpdateAlt.flag");
    // QFile::rename does not overwrite, so a marker left by an earlier migration has to go first.
    // Since the rename comes before the copying, ISUPDATE no longer reports an update if the run
    // is interrupted later.
    QFile::remove(done);
    QFile::rename(folder + QStringLiteral("QVUpdate.flag"), done);

    struct Block {
        const char *heading;
        const char *source;
        const char *target;
        bool create;
    };
    // The last column decides whether a missing target folder is created. For FORMULARE and REPORT
    // it is not, so the copies into a missing folder are left to fail and be logged.
    const Block blocks[] = {
        {"Formulare aktualisieren ", "000/FORMULARE", "FORMULARE", false},
        {"Formulare aktualisieren ", "000/REPORT", "REPORT", false},
        {"Texte aktualisieren ", "000/TEXTE", "TEXTE", true},
        {"Update-Info aktualisieren ", "000/Update", "Update", true},
    };
    for (const Block &block : blocks) {
        const QString source = withSlash(pathresolver::resolveIn(program, QString::fromLatin1(block.source)));
        // With no data folder at all the target stays empty; the copy below is then skipped and
        // each file logged as "FEHLER", instead of landing relative to the current directory.
        const QString target = withSlash(data.isEmpty() ? QString()
                                                        : pathresolver::resolveIn(data, QString::fromLatin1(block.target)));
        // mkdir creates just the last level, so the data folder itself must exist already.
        if (block.create && !target.isEmpty() && !QFileInfo(target).isDir())
            QDir().mkdir(target);
        protocol += QString::fromLatin1(block.heading) + QStringLiteral("\r\n") + source + QStringLiteral("\r\n")
                    + QStringLiteral("nach ") + target + QStringLiteral("    ");
        // A missing source folder gives an empty list: the protocol then holds the heading and the
        // two paths but no file lines.
        const QStringList files = QDir(source).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : files) {
            const bool ok = !target.isEmpty() && domain::copyFileWhole(source + name, target + name);
            protocol += QStringLiteral("  ") + name + (ok ? QStringLiteral("  OK") : QStringLiteral("  FEHLER"))
                        + QStringLiteral("\r\n");
        }
    }
    if (!data.isEmpty()) {
        const QString certificates = withSlash(pathresolver::resolveIn(data, QStringLiteral("Zeugnisse")));
        if (!QFileInfo(certificates).isDir()) {
            QDir().mkdir(certificates);
            protocol += QStringLiteral("Verzeichnis ") + certificates + QStringLiteral(" wurde angelegt.\r\n");
        }
        // Both checks are optional; an unset function is skipped, while calling an empty
        // std::function would throw.
        if (services.checkTable) {
            services.checkTable(pathresolver::resolveIn(data, QStringLiteral("Lehrer.dbf")), QStringLiteral("DBLEHRER"));
            services.checkTable(pathresolver::resolveIn(data, QStringLiteral("Barcode.dbf")), QStringLiteral("DBBARCODE"));
        }
        if (services.checkBarcodes)
            services.checkBarcodes();
    }
    protocol += QStringLiteral("Barcodes geprüft.\r\n");
    ui.busyFinish();
    protocol += QStringLiteral(" \r\nVollupdate QV-Prüf-HS 12 auf QV-Prüf-HS 13 abgeschlossen.\r\n \r\n");

    QFile file(folder + QStringLiteral("Protokoll_Update_ZAVadurHS_13.txt"));
    // Truncate keeps the protocol of the latest run only.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(cp1252::encode(protocol));
    return true;
}

} // namespace maintenance
