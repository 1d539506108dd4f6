/*
 * Opens HTML help pages and composes the file information text. A help request goes from openHelp
 * through helpPagePath to showPage, which tries openUrl first and falls back to the help window
 * when that returns false. The file information is counted and measured in dataInfo and worded in
 * dataInfoText.
 */
#include "helpcommands.h"

#include "base/globalstore.h"
#include "app/windows/winshell.h"
#include "data/classlist.h"
#include "domain/documentopener.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

#include "app/windows/helpwindow.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

std::function<bool(const QUrl &)> &urlOpener()
{
    // Handed out by reference, so setUrlOpener replaces this one object and the next openUrl uses
    // the new opener.
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

bool openUrl(const QUrl &url)
{
    if (urlOpener())
        return urlOpener()(url);
    // The test for a program comes first: without one for HTML, QDesktopServices is not asked at
    // all and the caller gets false.
    return desktopHasProgramFor(QStringLiteral("text/html")) && QDesktopServices::openUrl(url);
}

// The page in the desktop's program, else in the program's help window.
void showPage(const QString &page)
{
    if (!openUrl(QUrl::fromLocalFile(page)))
        HELPWINDOW::instance()->showPage(page);
}

QString helpFolder()
{
    return globalText(QStringLiteral("CPRGPFAD")) + QStringLiteral("help/");
}

} // namespace

QString helpPagePath(const QString &keyword)
{
    // Without this test a blank keyword would look for a page named just ".html". The keyword "
    // Passwort " is trimmed and looks for Passwort.html.
    if (!keyword.trimmed().isEmpty()) {
        if (auto page = pathresolver::findExisting(helpFolder() + keyword.trimmed() + QStringLiteral(".html")))
            return *page;
    }
    // This path is returned whether or not the page exists; openHelp tests that before showing it.
    return pathresolver::resolve(helpFolder() + QStringLiteral("index.html"));
}

bool openHelp(const QString &keyword)
{
    const QString page = helpPagePath(keyword);
    if (!pathresolver::exists(page))
        return false;
    showPage(page);
    return true;
}

void setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

QString dataInfoText(int candidates, int classes, double freeMegabytes, const QString &volume)
{
    // QString::number writes a point whatever the locale, so 1234.5 becomes "1234.50" and then
    // "1234,50".
    const QString megabytes = QString::number(freeMegabytes, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return QString::number(candidates) + QStringLiteral("  Prüflinge in") + QStringLiteral("\r\n") +
           QString::number(classes) + QStringLiteral("  Klasse(n)") + QStringLiteral("\r\n\r\n") + megabytes +
           QStringLiteral(" MB freier Speicher") + QStringLiteral("\r\n") + QStringLiteral("auf Festplatte ") + volume;
}

std::optional<QString> dataInfo(const QString &dataFolder)
{
    const std::optional<QStringList> classList = data::readClassList(dataFolder);
    dbf::DBSERVER candidates(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.DBF")));
    if (!classList || !candidates.USED())
        return std::nullopt;
    const int count = int(candidates.visibleCount());
    candidates.CLOSE();
    int classes = 0;
    for (const QString &name : *classList) {
        // Blank entries and the entry for all classes are not counted: a list of "10a", "" and
        // kAllClasses gives 1.
        if (!name.trimmed().isEmpty() && name != QLatin1String(data::kAllClasses))
            ++classes;
    }
    // The data directory's volume, not whatever the current folder is.
    const QStorageInfo volume(dataFolder);
    // Converting to double before dividing keeps the fraction: 1572864 bytes give 1.5, shown as
    // "1,50". An invalid volume counts as 0.
    const double free = volume.isValid() ? double(volume.bytesAvailable()) / 1024 / 1024 : 0.0;
    return dataInfoText(count, classes, free, volume.rootPath());
}

void installHelpCommands(WINSHELL &shell)
{
    shell.registerMethod(QStringLiteral("HELPINDEX"), [] { openHelp(QString()); });
    shell.registerMethod(QStringLiteral("QVHANDBUCH"), [] {
        if (auto manual = pathresolver::findExisting(helpFolder() + QStringLiteral("Handbuch.html")))
            showPage(*manual);
    });
    shell.registerMethod(QStringLiteral("INFO"), [] {
        data::GETEXISTKLASSEN();
        if (auto text = dataInfo(globalText(QStringLiteral("CDATPFAD"))))
            UserInterface::current().information(QStringLiteral(" Datei-Info"), *text);
    });
}
