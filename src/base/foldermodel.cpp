#include "foldermodel.h"

#include "globalstore.h"
#include "installation.h"
#include "platform/system/stringfunctions.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMakerFolder = QStringLiteral("Ostwerk");
const QString kProductFolder = QStringLiteral("ZODidar_OD_X");
const QString kMachineIni = QStringLiteral("ZODidar_OD.ini");

QString machineIniFile(const QString &perMachine)
{
    return pathresolver::resolveIn(perMachine, kMachineIni);
}

// Makes one folder level; true when it exists afterwards. created tells
// whether it was made now.
bool ensureFolder(const QString &folder, bool &created)
{
    created = false;
    if (auto existing = pathresolver::findExisting(folder)) {
        if (QFileInfo(*existing).isDir())
            return true;
        return false;
    }
    const QString path = pathresolver::resolve(folder);
    if (QDir().mkdir(path)) {
        created = true;
        return true;
    }
    return QFileInfo(path).isDir();
}

// Copies the plain files (no folders, no hidden files) of templates into target.
void copyTemplates(const QString &templates, const QString &target, FolderTreeSetup &result)
{
    const std::optional<QString> source = pathresolver::findExisting(templates);
    if (!source || !QFileInfo(*source).isDir())
        return;
    const QDir dir(*source);
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : files) {
        const QString to = CHECKPATH(target) + file;
        if (QFile::copy(dir.filePath(file), to))
            result.copiedFiles.append(to);
        else
            result.failedCopies.append(to);
    }
}

bool copyOne(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    if (info.isDir()) {
        if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
            return false;
        bool ok = true;
        const QDir dir(from);
        for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            ok = copyOne(dir.filePath(entry), to + QLatin1Char('/') + entry) && ok;
        return ok;
    }
    if (QFileInfo::exists(to)) {
        const auto answer = UserInterface::current().question(
            QStringLiteral("Datei ersetzen"),
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nSoll sie ersetzt werden?")
                .arg(QDir::toNativeSeparators(to)),
            UserInterface::Answer::No);
        if (answer != UserInterface::Answer::Yes)
            return false;
        // Copy beside it first, so a failed copy leaves the old file in place.
        const QString temp = to + QStringLiteral(".qvcopy");
        QFile::remove(temp);
        if (!QFile::copy(from, temp))
            return false;
        QFile::remove(to);
        return QFile::rename(temp, to);
    }
    return QFile::copy(from, to);
}

} // namespace

QString commonDataFolder()
{
    QString folder = qEnvironmentVariable("QVPRUEF_COMMON_DATA");
    if (folder.trimmed().isEmpty()) {
        folder = qEnvironmentVariable("XDG_DATA_HOME");
        if (!QDir::isAbsolutePath(folder))
            folder = QDir::homePath() + QStringLiteral("/.local/share");
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString GETSPECIALFOLDER(int folder, bool create, int, int)
{
    if (folder != 35)
        return QString();
    const QString path = commonDataFolder();
    if (create)
        MAKEPATH(path);
    return path;
}

QString resolvedFolder(const QString &folder)
{
    return CHECKPATH(pathresolver::resolve(folder));
}

QString perMachineFolder(const QString &school)
{
    const QString base = CHECKPATH(commonDataFolder()) + kMakerFolder + QLatin1Char('/');
    return resolvedFolder(base + kProductFolder + QLatin1Char('/') + school);
}

QString perUserRoot(const QString &school)
{
    // An IniPfad that is empty or no absolute folder would put the user
    // folders at the root of the file system; the per-machine folder serves.
    const QString setting = installation::perUserRootSetting();
    if (setting.isEmpty() || !QDir::isAbsolutePath(QString(setting).replace(QLatin1Char('\\'), QLatin1Char('/'))))
        return perMachineFolder(school);
    return resolvedFolder(CHECKPATH(setting) + kMakerFolder + QLatin1Char('/') + kProductFolder + QLatin1Char('/')
                          + school);
}

PathSetup PFADE(const QString &school)
{
    PathSetup result;
    const QString perMachine = perMachineFolder(school);
    ADDGLOBAL(QStringLiteral("CINIPFAD"), perMachine);

    INIFILE ini(machineIniFile(perMachine));
    const QString stored = ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis")).trimmed();
    QString data;
    if (stored.isEmpty()) {
        data = resolvedFolder(perMachine + QStringLiteral("QVDaten"));
        // Without the per-machine folder (first start with a moved per-user
        // root) the write waits for the next start, as before.
        if (QFileInfo(perMachine).isDir()
            && !ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"), data))
            result.settingsError = ini.lastError();
    } else {
        result.dataFolderFromSettings = true;
        data = resolvedFolder(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    ADDGLOBAL(QStringLiteral("CDATPFAD"), data);
    ADDGLOBAL(QStringLiteral("CREPPFAD"), resolvedFolder(data + QStringLiteral("Report")));
    ADDGLOBAL(QStringLiteral("CFORMPFAD"), resolvedFolder(data + QStringLiteral("Formulare")));
    ADDGLOBAL(QStringLiteral("CUPDATEPFAD"), resolvedFolder(data + QStringLiteral("Update")));
    ADDGLOBAL(QStringLiteral("CTEXTPFAD"), resolvedFolder(data + QStringLiteral("Texte")));
    ADDGLOBAL(QStringLiteral("CZEUGNISPFAD"), resolvedFolder(data + QStringLiteral("Zeugnisse")));
    ADDGLOBAL(QStringLiteral("CPRGPFAD"), installation::programFolder());
    return result;
}

FolderTreeSetup VERZEICHNIS_VISTA(const QString &school)
{
    FolderTreeSetup result;
    const QString common = commonDataFolder();
    // Unlike the Windows folder, ~/.local/share may be missing on a new account.
    if (!QFileInfo(common).isDir() && !MAKEPATH(common)) {
        result.failed.append(common);
        return result;
    }
    const QString e = CHECKPATH(common);
    const QString programFolder = CHECKPATH(globalText(QStringLiteral("CPRGPFAD")).isEmpty()
                                                ? installation::programFolder()
                                                : globalText(QStringLiteral("CPRGPFAD")));
    const QString schoolFolder = e + kMakerFolder + QLatin1Char('/') + kProductFolder + QLatin1Char('/') + school;
    const QString dataFolder = schoolFolder + QStringLiteral("/QVDaten");

    struct Step {
        QString folder;
        QString templates;   // template folder copied into a new folder; empty: none
    };
    const QList<Step> steps = {
        {e + kMakerFolder, {}},
        {e + kMakerFolder + QLatin1Char('/') + kProductFolder, {}},
        {schoolFolder, {}},
        {dataFolder, {}},
        {dataFolder + QStringLiteral("/Report"), programFolder + QStringLiteral("000/Report")},
        {dataFolder + QStringLiteral("/Formulare"), programFolder + QStringLiteral("000/Formulare")},
        {dataFolder + QStringLiteral("/Texte"), programFolder + QStringLiteral("000/Texte")},
        {dataFolder + QStringLiteral("/Zeugnisse"), {}},
    };
    for (const Step &step : steps) {
        bool created = false;
        if (!ensureFolder(step.folder, created)) {
            result.failed.append(step.folder);
            continue;
        }
        const QString actual = pathresolver::resolve(step.folder);
        if (!created)
            continue;
        result.created.append(actual);
        if (!step.templates.isEmpty())
            copyTemplates(step.templates, actual, result);
    }
    return result;
}

bool provideChangeHistory(QString *problem)
{
    const QString updateFolder = globalText(QStringLiteral("CUPDATEPFAD"));
    const QString programFolder = globalText(QStringLiteral("CPRGPFAD"));
    if (updateFolder.isEmpty() || programFolder.isEmpty())
        return true;
    const QString name = QStringLiteral("BitteLesen.txt");
    if (QFileInfo(pathresolver::resolveIn(updateFolder, name)).isFile())
        return true;
    const std::optional<QString> shipped = pathresolver::findExisting(CHECKPATH(programFolder) + QStringLiteral("000/Update/") + name);
    if (!shipped)
        return true;
    const QString target = CHECKPATH(pathresolver::resolve(updateFolder)) + name;
    if ((QFileInfo(pathresolver::resolve(updateFolder)).isDir() || MAKEPATH(updateFolder)) && QFile::copy(*shipped, target))
        return true;
    if (problem)
        *problem = QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(target);
    return false;
}

bool MAKEPATH(const QString &path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (PATHROOT(p) != QLatin1String("/"))
        return false;
    const QStringList components = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (const QString &component : components) {
        current = JOINPATH(current, component);
        const QString existing = pathresolver::resolve(current);
        if (QFileInfo(existing).isDir()) {
            current = existing;
            continue;
        }
        if (!QDir().mkdir(current))
            return false;
    }
    return true;
}

QString GETROOT(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString shortened = path.left(path.size() - 1);
    const qsizetype slash = shortened.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return shortened.left(slash + 1);
}

bool COPYDIR(const QString &source, const QString &target)
{
    QString from = source;
    from.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString targetFolder = pathresolver::resolve(target);
    if (!QFileInfo(targetFolder).isDir() && !MAKEPATH(targetFolder))
        return false;
    QStringList sources;
    const QString name = QFileInfo(from).fileName();
    if (name == QLatin1String("*.*") || name == QLatin1String("*")) {
        const std::optional<QString> folder = pathresolver::findExisting(QFileInfo(from).path());
        if (!folder)
            return false;
        const QDir dir(*folder);
        for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            sources.append(dir.filePath(entry));
    } else {
        const std::optional<QString> file = pathresolver::findExisting(from);
        if (!file)
            return false;
        sources.append(*file);
    }
    bool ok = true;
    for (const QString &item : sources)
        ok = copyOne(item, CHECKPATH(targetFolder) + QFileInfo(item).fileName()) && ok;
    return ok;
}

void DIRPROGRAMM()
{
    QDir::setCurrent(installation::programFolder());
}

void setUpdateAndCertificateFolders()
{
    const QString data = globalText(QStringLiteral("CDATPFAD"));
    ADDGLOBAL(QStringLiteral("CUPDATEPFAD"), resolvedFolder(data + QStringLiteral("UPDATE")));
    ADDGLOBAL(QStringLiteral("CZEUGNISPFAD"), resolvedFolder(data + QStringLiteral("Zeugnisse")));
}
