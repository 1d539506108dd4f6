#include "transfer/teacherimport.h"

#include "base/globalstore.h"
#include "data/checkin.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "platform/system/drives.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "transfer/importstaging.h"
#include "transfer/recordsimport.h"
#include "transfer/transferdisplays.h"

#include <QDir>

#include <memory>
#include <optional>

namespace transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTeachers = QStringLiteral("Lehrer.dbf");

QString withSeparator(QString folder)
{
    folder = folder.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// The records program's folder: the one it used last, confirmed in the path
// dialog, or one the user chooses that holds a teachers file.
QString teachersSourceFolder()
{
    UserInterface &ui = UserInterface::current();
    const QString found = HOLEQVDATENPFAD();
    if (!found.isEmpty())
        return found;
    ui.information(QStringLiteral("Information"), noPathFoundText());
    const QString chosen = TransferDisplays::current().chooseFolder();
    if (chosen.isEmpty()) {
        ui.information(QStringLiteral("Information"), QStringLiteral("Abbruch wegen fehlender Pfadangabe!"));
        return QString();
    }
    if (!pathresolver::findExisting(withSeparator(chosen) + QStringLiteral("Lehrer.Dbf"))) {
        ui.information(QStringLiteral("Information"), noDataFoundText(chosen));
        return QString();
    }
    return withSeparator(chosen);
}

// Sole use of the live teachers file until the swap. A file that cannot be
// opened for another reason than someone else's use is replaced all the same.
class TeachersHold {
public:
    explicit TeachersHold(const QString &dataFolder)
    {
        const std::optional<QString> path = pathresolver::findExisting(QDir(dataFolder).filePath(kTeachers));
        if (!path)
            return;
        mServer = std::make_unique<dbf::DBSERVER>(*path, false);
        if (mServer->USED())
            return;
        mRefused = mServer->lastError() && mServer->lastError()->isSharingConflict();
        mServer.reset();
    }
    bool refused() const { return mRefused; }
    void release()
    {
        if (mServer)
            mServer->CLOSE();
        mServer.reset();
    }

private:
    std::unique_ptr<dbf::DBSERVER> mServer;
    bool mRefused = false;
};

} // namespace

bool takeOverTeachers(const QString &dataFolderIn)
{
    const QString dataFolder = dataFolderIn.isEmpty() ? data::currentDataFolder() : dataFolderIn;
    UserInterface &ui = UserInterface::current();

    // The three files are replaced as one set. A workstation that runs the
    // program on this data folder may hold the old set open or write to it
    // meanwhile, so the take-over waits until the others have ended.
    const std::optional<int> others = data::countCheckedIn(dataFolder, globalText(QStringLiteral("CUSERNAME")));
    if (!others || *others > 0) {
        const QString why = !others
            ? QStringLiteral("Es kann nicht festgestellt werden, ob an anderen Arbeitsplätzen mit den Daten gearbeitet "
                             "wird (QVHSUSER.DBF).")
            : *others == 1 ? QStringLiteral("An einem weiteren Arbeitsplatz ist das Programm angemeldet.")
                           : QStringLiteral("An %1 weiteren Arbeitsplätzen ist das Programm angemeldet.").arg(*others);
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Einlesen im Moment nicht möglich!") + kCrLf + why + kCrLf
                                                      + QStringLiteral("Die Lehrerdaten können erst übernommen werden, "
                                                                       "wenn das Programm dort beendet ist.")
                                                      + kCrLf + kCrLf + QStringLiteral("Es wurden keine Daten eingelesen!"));
        return false;
    }

    const QString source = teachersSourceFolder();
    if (source.isEmpty())
        return false;

    ui.busyStart(QStringLiteral("Einlesen"), QStringLiteral("Datenbanken werden gesucht..."));
    const QStringList names{kTeachers, QStringLiteral("Lehrer.cdx"), QStringLiteral("Lehrer.fpt")};
    QStringList found;
    for (const QString &name : names) {
        const std::optional<QString> path = pathresolver::findExisting(source + name);
        if (!path) {
            ui.busyFinish();
            ui.warning(QStringLiteral("Info"), QStringLiteral("Datei ") + name.toUpper() + QStringLiteral(" fehlt!"));
            return false;
        }
        found.append(*path);
    }

    auto failed = [&](const QString &reason) {
        ui.busyFinish();
        ui.information(QStringLiteral("Hinweis"), reason + kCrLf + kCrLf + QStringLiteral("Es wurden keine Daten eingelesen!"));
        return false;
    };
    ImportStaging staging(dataFolder);
    if (!staging.isValid())
        return failed(staging.failureText());

    int copied = 0;
    for (int i = 0; i < names.size(); ++i)
        if (!importFault(ImportStep::Copy, i + 1) && domain::SHCOPY2(found[i], staging.filePath(names[i])).ok)
            ++copied;
    if (copied < names.size()) {
        ui.busyFinish();
        ui.warning(QStringLiteral("Attention"), notAllFilesReadText());
        return false;
    }

    // Our engine builds the index anew; the records program's is not read.
    staging.dropIndexFiles({QStringLiteral("Lehrer")});
    // The program works with these fields; a teachers file without them is
    // not one it can use.
    QString reason;
    if (!staging.openSource(kTeachers, {"ZUNAME", "VORNAME", "BARCODE", "MERKER"}, &reason))
        return failed(reason);
    if (std::optional<QString> e = staging.indexAndCheck(kTeachers, data::lehrerSchema().indexFiles.value(0).tags))
        return failed(*e);

    TeachersHold hold(dataFolder);
    if (hold.refused())
        return failed(QStringLiteral("Einlesen im Moment nicht möglich!") + kCrLf
                      + QStringLiteral("Die Lehrerdatei LEHRER.DBF wird gerade an einem anderen Arbeitsplatz oder in "
                                       "einem anderen Fenster benutzt."));
    switch (staging.swapTablesIn({QStringLiteral("Lehrer")}, kTeachers, [&hold] { hold.release(); })) {
    case SwapOutcome::Done:
        break;
    case SwapOutcome::Died:
        return false;
    case SwapOutcome::Failed:
        return failed(QStringLiteral("Die Dateien können nicht ausgetauscht werden."));
    }
    hold.release();
    SETGLOBAL(QStringLiteral("CQVPFAD"), source);
    ui.busyFinish();
    return true;
}

} // namespace transfer
