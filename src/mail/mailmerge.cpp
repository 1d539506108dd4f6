/*
 * Produces at most one Word document per call and has the desktop open it. The reserved names are
 * handled first: they yield an empty document or one that lists the merge fields. Other names are
 * looked up in the texts folder and filled with the records of the control file. The branches
 * share one target path, chosen before anything is written, and end in the same open step. A
 * failure is shown where it occurs and ends the run with an empty text.
 */
#include "mail/mailmerge.h"

#include "domain/documentopener.h"
#include "domain/mergedata.h"
#include "platform/office/docxmerge.h"
#include "platform/system/pathresolver.h"
#include "platform/system/plainfilename.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFileInfo>

namespace mail {

namespace {

const QString kInfo = QStringLiteral("Info");

QString withSlash(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// A name of its own for this run's document in the per-user folder.
QString resultPath(const QString &userFolder, const QDateTime &now)
{
    const QString stem = withSlash(userFolder) + QStringLiteral("Serienbrief_") +
                         now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = stem + QStringLiteral(".docx");
    // A second run within the same second finds the first name taken and gets "_2" before ".docx",
    // the next one "_3". A name whose ".part" neighbour exists counts as taken too.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n)
        path = stem + QStringLiteral("_%1.docx").arg(n);
    return path;
}

// When the desktop refuses, the document stays on disk and the message ends with
// documentWrittenTo(path); the caller gets an empty text although the file exists.
QString open(const QString &path)
{
    if (!DocumentOpener::current().open(path)) {
        UserInterface::current().error(QStringLiteral("Fehler"),
                                       QStringLiteral("Textverarbeitung konnte nicht gestartet werden!")
                                           + documentWrittenTo(path));
        return {};
    }
    return path;
}

// Shows the reader's error itself, so a caller only has to return on false. data is filled only on
// success.
bool readData(const QString &dataSource, office::MergeData &data)
{
    domain::ControlFileData control;
    QString error;
    if (!domain::readControlFile(dataSource, control, &error)) {
        UserInterface::current().error(QStringLiteral("Fehler"), error);
        return false;
    }
    data.fields = control.fields;
    data.records = control.records;
    return true;
}

} // namespace

QString WINWORD(const QString &fileName, const QString &caption, const QString &dataSource,
                const QString &textsFolder, const QString &userFolder, const QDateTime &now)
{
    UserInterface &ui = UserInterface::current();
    // The upper-case name serves for comparisons and messages; the lookup further down uses
    // fileName as typed, because letter case can matter in a file system.
    const QString name = fileName.trimmed().isEmpty() ? QStringLiteral("NEU.DOC") : fileName.trimmed().toUpper();
    // An empty path needs its own test because QDir takes it as the current directory, which would
    // pass exists().
    if (userFolder.isEmpty() || !QDir(userFolder).exists()) {
        ui.error(QStringLiteral("Fehler"), QStringLiteral("Der Benutzerordner für Serienbriefe fehlt."));
        return {};
    }
    const QString target = resultPath(userFolder, now);

    if (name == QLatin1String("LEER")) {
        const office::MergeOutcome o = office::writeEmptyDocument(target);
        if (!o.ok) {
            ui.error(QStringLiteral("Fehler"), o.error);
            return {};
        }
        return open(target);
    }
    // Reserved names are compared before the texts folder is searched, so a file of that name
    // there is not opened through this function.
    if (name == QLatin1String("NEU.DOC") || name == QLatin1String("NEU.DOCX")) {
        ui.information(kInfo,
                       QStringLiteral("Es wird nun ein leeres Seriendruck-Dokument erzeugt, in welchem Sie die gewünschten "
                                      "Seriendruckfelder einfügen und den übrigen Text frei gestalten können.\r\n\r\n"
                                      "Speichern Sie dann das Dokument unter einem neuen Namen im Texte-Verzeichnis ab, und "
                                      "vergessen Sie nicht, es dann bei den Ausdrucken im Menü WEITERES zur weiteren "
                                      "Verwendung einzubinden"));
        office::MergeData data;
        if (!readData(dataSource, data))
            return {};
        const office::MergeOutcome o = office::writeFieldListDocument(data, target);
        if (!o.ok) {
            ui.error(QStringLiteral("Fehler"), o.error);
            return {};
        }
        return open(target);
    }
    // Tested before the name is joined to the texts folder, so a refused name is not looked up at
    // all.
    if (!plainfilename::isPlainFileName(fileName.trimmed())) {
        ui.information(kInfo, QStringLiteral("Die Datei ") + name +
                                  QStringLiteral(" liegt nicht im Texte-Verzeichnis und wird nicht geöffnet."));
        return {};
    }
    const QString source = pathresolver::resolveIn(textsFolder, fileName.trimmed());
    if (textsFolder.isEmpty() || !QFileInfo(source).isFile()) {
        ui.information(kInfo, QStringLiteral("Die Datei ") + name + QStringLiteral(" wurde im Verzeichnis") +
                                  QStringLiteral("\r\n") + textsFolder + QStringLiteral("\r\n") +
                                  QStringLiteral("nicht gefunden!"));
        return {};
    }
    const QString suffix = QFileInfo(source).suffix().toLower();
    // The document list accepts .doc and .dot names as well, so an entry saved there can still be
    // turned away here.
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("dot")) {
        ui.information(kInfo, QStringLiteral("Das Dokument ") + name +
                                  QStringLiteral(" liegt im alten Format (.doc oder .dot) vor und kann nicht gefüllt "
                                                 "werden.\r\nBitte speichern Sie es in der Textverarbeitung als .docx "
                                                 "oder .dotx im Texte-Verzeichnis."));
        return {};
    }
    const bool isTemplate = suffix == QLatin1String("dotx");
    // Read after the checks on the document, so a wrong name is reported without touching the
    // control file.
    office::MergeData data;
    if (!readData(dataSource, data))
        return {};
    if (isTemplate)
        ui.information(kInfo, QStringLiteral("Auf der Basis der Vorlagendatei ") + name + QStringLiteral("\r\n") +
                                  QStringLiteral("wird nun ein Serienbrief-Dokument erstellt."));
    // The caption goes along only for a .dotx; a .docx is merged with an empty text in its place.
    const office::MergeOutcome o = office::mergeDocument(source, data, target, isTemplate ? caption : QString());
    if (!o.ok) {
        ui.error(QStringLiteral("Fehler"), o.error);
        return {};
    }
    // A warning does not stop the run: the merged document is opened after it.
    const QString warning = office::mergeWarning(o);
    if (!warning.isEmpty())
        ui.warning(QStringLiteral("Serienbrief"), warning);
    return open(target);
}

} // namespace mail
