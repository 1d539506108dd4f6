/*
 * Opens a document with the program the desktop has set for its type, and finds out beforehand
 * whether there is one. Callers reach the opener through DocumentOpener::current(), which prefers
 * an installed one over the built-in desktop opener.
 */
#include "documentopener.h"

#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

bool desktopHasProgramFor(const QString &mimeType)
{
    // For HTML a non-empty BROWSER variable is enough, and xdg-mime is not asked.
    if (mimeType == QLatin1String("text/html") && !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The call blocks for up to three seconds; a query still running then is killed and counts as
    // no program.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // Empty output means that no default program is set, so a clean exit alone is not enough.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
           && !query.readAllStandardOutput().trimmed().isEmpty();
}

QString documentWrittenTo(const QString &path)
{
    return QStringLiteral("\r\n\r\nDie Datei wurde gespeichert unter:\r\n") + QDir::toNativeSeparators(path);
}

namespace {

class DesktopOpener final : public DocumentOpener {
public:
    bool open(const QString &path) override
    {
        if (!desktopHasProgramFor(QMimeDatabase().mimeTypeForFile(path).name()))
            return false;
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
};

DocumentOpener *&installed()
{
    static DocumentOpener *opener = nullptr;
    return opener;
}

} // namespace

DocumentOpener &DocumentOpener::current()
{
    static DesktopOpener desktop;
    return installed() ? *installed() : desktop;
}

void DocumentOpener::install(DocumentOpener *opener)
{
    // Only the pointer is kept: the opener must live until another is installed, and nullptr
    // brings back the desktop opener.
    installed() = opener;
}
