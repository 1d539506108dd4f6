/*
 * Turns the candidates file into two tables, packs them into a password-protected archive and
 * copies that to a medium the user picks. EXPORT_QVZEUGNIS() drives the run: it checks the source,
 * asks the user, calls writeExportTables(), packs and verifies the archive, then copies it and
 * compares the bytes. writeExportTables() keeps to the order remove, create, fill, index, and
 * reads the candidates file twice, once per table. Its helpers report trouble as an optional text,
 * where nothing means success, and the run stops at the first one. A process-wide hook can make
 * four of the steps fail on purpose.
 */
#include "transfer/exportqvzeugnis.h"

#include "base/globalstore.h"
#include "base/installation.h"
#include "data/serverclasses.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "maintenance/services/archiveops.h"
#include "maintenance/services/diskusb.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/decimalrounding.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "platform/zip/ziparchive.h"
#include "transfer/appenddb.h"
#include "transfer/exportlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

namespace transfer {

namespace {

namespace layout = exportlayout;

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Export für VE-Dozoviz");

// The hook is a function-local static, so it exists from first use and setExportFaultHook() and
// fault() reach the same object.
std::function<bool(ExportStep)> &faultHook()
{
    static std::function<bool(ExportStep)> hook;
    return hook;
}

bool fault(ExportStep step)
{
    // An empty std::function tests as false, so without a hook no step fails here. The test has to
    // come first, because calling an empty function throws.
    return faultHook() && faultHook()(step);
}

QString candidatesPath(const QString &dataFolder)
{
    return pathresolver::resolveIn(dataFolder.isEmpty() ? data::currentDataFolder() : dataFolder,
                                   QStringLiteral("QVPW_HS.dbf"));
}

QString engineReason(const dbf::DBSERVER &server, const QString &what)
{
    QString text = what;
    // The engine's own message goes on a second line when there is one; otherwise the general
    // sentence stands alone.
    if (server.lastError())
        text += kCrLf + server.lastError()->message;
    return text;
}

// The candidates file opened for reading; nothing, with the reason, when it
// cannot be opened or holds fewer records than its header says (a
// truncated file would otherwise export part of the candidates as if
// that were all). A damaged index does not matter: it is read in record
// order.
std::unique_ptr<dbf::DBSERVER> openCandidates(const QString &path, QString *reason)
{
    auto source = std::make_unique<dbf::DBSERVER>(path, true, true);
    const QString unreadable = QStringLiteral("Die Kandidatendatei QVPW_HS.DBF kann nicht gelesen werden.");
    if (!source->USED()) {
        *reason = engineReason(*source, unreadable);
        return nullptr;
    }
    // An open can succeed and still leave a warning. It is fatal here if it is of kind Corrupt and
    // names the table file itself. Both names are made absolute first, since a relative and an
    // absolute spelling of one path would not compare equal. A warning that names an index file
    // passes.
    const std::optional<dbf::Error> &warning = source->lastError();
    if (warning && warning->kind == dbf::ErrorKind::Corrupt
        && QFileInfo(warning->fileName).absoluteFilePath() == QFileInfo(source->fileName()).absoluteFilePath()) {
        *reason = engineReason(*source, unreadable);
        return nullptr;
    }
    return source;
}

// Removes a table's files (any letter case); false when one stays.
bool removeTableFiles(const QString &folder, const QString &base)
{
    bool ok = true;
    for (const char *ext : {".dbf", ".cdx", ".fpt"}) {
        // A file that does not exist counts as removed. The removal stands left of the && so that
        // a failure on one extension does not keep the others from being tried.
        if (const std::optional<QString> file =
                pathresolver::findExisting(QDir(folder).filePath(base + QString::fromLatin1(ext))))
            ok = QFile::remove(*file) && ok;
    }
    return ok;
}

std::optional<QString> createTags(const QString &folder, const QString &base, const QList<dbf::TagSpec> &tags);

std::optional<QString> createTable(const QString &folder, const QString &base, const dbf::Structure &fields,
                                   const QList<dbf::TagSpec> &tags)
{
    const QString path = QDir(folder).filePath(base + QStringLiteral(".dbf"));
    if (dbf::Status status = dbf::DBCREATE(path, fields); status.failed())
        return QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(base + QStringLiteral(".dbf")) + kCrLf
            + status.error().message;
    // With an empty tag list this still opens and closes the new table once, so a file that cannot
    // be opened is reported before any row is written.
    return createTags(folder, base, tags);
}

std::optional<QString> createTags(const QString &folder, const QString &base, const QList<dbf::TagSpec> &tags)
{
    const QString path = QDir(folder).filePath(base + QStringLiteral(".dbf"));
    // The table is opened for this workstation alone, so it must not be open elsewhere in the
    // program: fillCandidates() and fillTexts() close theirs before writeExportTables() builds the
    // tags.
    dbf::DBSERVER table(path, false);
    if (!table.USED())
        return engineReason(table, QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(base + ".dbf"));
    for (const dbf::TagSpec &tag : tags) {
        if (!table.CREATEORDER(tag.name, QString(), tag.key, tag.unique))
            return engineReason(table, QStringLiteral("Der Index %1 kann nicht angelegt werden.").arg(tag.name));
    }
    // Closing can still fail when the last changes are written, so its result is checked here and
    // not left to the destructor.
    if (!table.CLOSE())
        return engineReason(table, QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(base + ".dbf"));
    return std::nullopt;
}

// The overall average as a whole number, rounded half away from zero on
// the decimal the file holds (2.5 gives 3, 2.4 gives 2), never through a
// binary double. A blank average counts as 0.
QString roundedAverage(const QVariant &average)
{
    const std::optional<decimalrounding::Digits> stored =
        decimalrounding::round(average.isValid() ? average.toDouble() : 0.0, 1);
    if (!stored)
        return QStringLiteral("0");
    qint64 whole = stored->integerPart.toLongLong();
    // The digits carry no sign, so adding 1 moves away from zero for negative numbers too: -1.5
    // goes from 1 to 2 and gets its sign back below.
    if (stored->decimalPart.at(0) >= QLatin1Char('5'))
        ++whole;
    // Zero leaves before the sign is added, so -0.4 gives 0 and not -0.
    if (whole == 0)
        return QStringLiteral("0");
    // The sign takes up a place as well: 9.5 becomes 10 and -1.5 becomes -2, both two characters
    // long, and both end as *.
    const QString text = (stored->negative ? QStringLiteral("-") : QString()) + QString::number(whole);
    // A number that does not fit the one place shows as xBase's STR does.
    return text.size() > 1 ? QStringLiteral("*") : text;
}

// Field positions of the candidates file read for every record.
struct SourceFields {
    // Positions count from 1; 0 means not found and is the value until bindSource() has run. They
    // hold for the table they were looked up in.
    int schoolType = 0, passed = 0, average = 0, profile = 0, profileSubject = 0, barcode = 0;
    int remarks = 0, activities = 0, projectVerbal = 0, topic1 = 0, topic2 = 0, certificate = 0;
    QList<std::pair<int, int>> copied;  // source, target of the fields copied as stored
    QList<int> marks;                   // positions of exportlayout::markColumns()
};

// Looks the positions up once so that the record loops can read by number. target may be null:
// fillTexts() passes null because it copies no fields as stored. The remaining checks are the same
// for both fills, so a missing mark field stops the texts as well. Use fields only when nothing is
// returned.
std::optional<QString> bindSource(const dbf::DBSERVER &source, const dbf::DBSERVER *target, SourceFields &fields)
{
    auto need = [&](const char *name, int &position) -> bool {
        position = source.FIELDPOS(QString::fromLatin1(name));
        return position > 0;
    };
    QString missing;
    auto require = [&](const char *name, int &position) {
        // Keeps the first missing name. The later lookups still run but do not replace it, so the
        // message names one field.
        if (!need(name, position) && missing.isEmpty())
            missing = QString::fromLatin1(name);
    };
    require("SCHULART", fields.schoolType);
    require("BARCODE", fields.barcode);
    require("BESTANDEN", fields.passed);
    require("DUGL", fields.average);
    require("PROFIL", fields.profile);
    require("PROFFACH", fields.profileSubject);
    require("BEMERKZEIL", fields.remarks);
    require("AGZEIL", fields.activities);
    require("PRO_VERBAL", fields.projectVerbal);
    require("THEMA1", fields.topic1);
    require("THEMA2", fields.topic2);
    require("ZERTIFIKAT", fields.certificate);
    // Adds one entry per mark in the order of markColumns(), because fillCandidates() uses the
    // same index for both lists.
    for (const layout::MarkColumn &column : layout::markColumns()) {
        int position = 0;
        require(column.source, position);
        fields.marks.append(position);
    }
    if (target) {
        for (const char *name : {"BARCODE", "ZUNAME_S", "VORNAME_S", "GESCHLECHT", "ID_KLASSE", "GEB_DATUM",
                                 "GEBURTSORT", "NIVEAU", "SPRACHE1", "SPRACHE2", "SPRACHE3"}) {
            int position = 0;
            require(name, position);
            // These fields have the same name in both tables, so one name serves both lookups.
            // BARCODE is looked up here for the copy and above for fillTexts().
            fields.copied.append({position, target->FIELDPOS(QString::fromLatin1(name))});
        }
    }
    if (!missing.isEmpty())
        return QStringLiteral("In der Datei QVPW_HS.DBF fehlt das Feld %1.").arg(missing);
    return std::nullopt;
}

QChar schoolTypeOf(const dbf::DBSERVER &source, const SourceFields &fields)
{
    const QString text = source.FIELDGET(fields.schoolType).toString();
    // The type is the first character of the field. An empty field gives a null QChar, which
    // isExportedType() refuses, so such a candidate is passed over.
    return text.isEmpty() ? QChar() : text.at(0);
}

// Appends one row per exported candidate and counts the completed ones in *rows, which must not be
// null. After a failure the rows written so far stay in the table; the next writeExportTables()
// removes them along with the file.
std::optional<QString> fillCandidates(const QString &sourcePath, const QString &targetPath, int *rows)
{
    QString reason;
    const std::unique_ptr<dbf::DBSERVER> opened = openCandidates(sourcePath, &reason);
    if (!opened)
        return reason;
    dbf::DBSERVER &source = *opened;
    // The export tables belong to this workstation alone (per-machine folder).
    dbf::DBSERVER target(targetPath, false);
    if (!target.USED())
        return engineReason(target, QStringLiteral("Die Datei SCHUELER_Za_RI.dbf kann nicht geöffnet werden."));
    SourceFields fields;
    if (std::optional<QString> missing = bindSource(source, &target, fields))
        return missing;

    // Has 51 elements so that a column number from 1 to 50 is its own index; element 0 stays 0 and
    // stands for no field.
    std::array<int, 51> notes{};
    for (int column = 1; column <= 50; ++column)
        notes[column] = target.FIELDPOS(layout::noteField(column));
    const int idForm = target.FIELDPOS(QStringLiteral("ID_FORM"));
    const int average = target.FIELDPOS(QStringLiteral("SCHNITT_HS"));
    const int elective = target.FIELDPOS(QStringLiteral("WAHLPF"));
    const int profile = target.FIELDPOS(QStringLiteral("PROFIL"));
    const int gms = target.FIELDPOS(QStringLiteral("GMS_ELT_N"));

    // An invalid result is taken as a failure only together with an error on the server; without
    // one the field counts as written.
    auto put = [&](int position, const QVariant &value) {
        if (!target.FIELDPUT(position, value).isValid() && target.lastError())
            return false;
        return true;
    };
    const QString writeFailed = QStringLiteral("Die Datei SCHUELER_Za_RI.dbf kann nicht geschrieben werden.");
    *rows = 0;
    // The loop ends at the end of the file and also when a move fails. Both look the same from
    // outside, so the lastError() check after it tells a full pass from a broken one.
    for (bool moved = source.GOTOP(); moved && !source.ISEOF(); moved = source.SKIP(1)) {
        const QChar type = schoolTypeOf(source, fields);
        if (!layout::isExportedType(type))
            continue;
        if (!target.APPEND())
            return engineReason(target, writeFailed);
        bool ok = true;
        // put() stands left of the && here and below, so one failure does not skip the later
        // fields. ok remembers it, and the export is given up once the row has been gone through.
        for (const auto &[from, to] : std::as_const(fields.copied))
            ok = put(to, source.FIELDGET(from)) && ok;
        ok = put(idForm, source.FIELDGET(fields.passed).toBool() ? layout::kFormPassed : layout::kFormOther) && ok;
        // The average goes over twice, as stored to SCHNITT_HS and rounded to a NOTE column below.
        // For type '2' a DUGL of 2.5 gives 2.5 in SCHNITT_HS and 3 in NOTE49.
        const QVariant dugl = source.FIELDGET(fields.average);
        ok = put(average, dugl) && ok;
        // The names cross over here: the source's PROFIL fills WAHLPF, while the target's PROFIL
        // receives PROFFACH, and that for type '7' alone. fields.profile is a position in the
        // source, the local profile one in the target.
        ok = put(elective, source.FIELDGET(fields.profile)) && ok;
        for (qsizetype i = 0; i < fields.marks.size(); ++i) {
            const int column = layout::markColumns().at(i).columnFor(type);
            // Column 0 means that this type does not export the mark. Without the test put() would
            // get notes[0], which is no field position. HINF of a type '7' candidate is passed
            // over this way.
            if (column > 0)
                ok = put(notes[column], source.FIELDGET(fields.marks.at(i))) && ok;
        }
        // This needs no test for 0: isExportedType() has let through just the three types for
        // which kAverageColumn holds 49, 43 and 25.
        ok = put(notes[layout::kAverageColumn.columnFor(type)], roundedAverage(dugl)) && ok;
        if (type == QLatin1Char(layout::kTypeGemeinschaft)) {
            ok = put(gms, 1) && ok;
            ok = put(profile, source.FIELDGET(fields.profileSubject)) && ok;
        }
        if (!ok)
            return engineReason(target, writeFailed);
        ++*rows;
    }
    if (source.lastError())
        return engineReason(source, QStringLiteral("Die Kandidatendatei QVPW_HS.DBF kann nicht gelesen werden."));
    // The rows are committed before REMOVEZERO() works on the same open table, and the close has
    // to follow both.
    if (!target.COMMIT())
        return engineReason(target, writeFailed);
    // A mark or average of 0 reaches the certificate program as an empty field.
    if (!REMOVEZERO(target))
        return engineReason(target, writeFailed);
    if (!target.CLOSE())
        return engineReason(target, writeFailed);
    return std::nullopt;
}

QString textOf(const dbf::DBSERVER &source, const SourceFields &fields, layout::TextSource kind)
{
    switch (kind) {
    case layout::TextSource::Remarks:
        return source.FIELDGET(fields.remarks).toString();
    case layout::TextSource::Activities:
        return source.FIELDGET(fields.activities).toString();
    case layout::TextSource::ProjectVerbal:
        return source.FIELDGET(fields.projectVerbal).toString();
    case layout::TextSource::ProjectTopics:
        // The line break is added even around blank topics: an empty THEMA2 leaves it at the end,
        // and two empty fields give the line break alone.
        return source.FIELDGET(fields.topic1).toString().trimmed() + kCrLf
            + source.FIELDGET(fields.topic2).toString().trimmed();
    case layout::TextSource::Certificate:
        return source.FIELDGET(fields.certificate).toString();
    }
    // The listed kinds all return above. The switch has no default, so a compiler can warn when a
    // kind is added without its case.
    return QString();
}

// Makes a second pass with the same filter as fillCandidates(), so both tables cover the same
// candidates as long as the file does not change in between, and BARCODE links them. Types '2' and
// '3' give 4 rows per candidate and type '7' gives 5: ten candidates of type '2' and two of type
// '7' make 50 rows.
std::optional<QString> fillTexts(const QString &sourcePath, const QString &targetPath, int *rows)
{
    QString reason;
    const std::unique_ptr<dbf::DBSERVER> opened = openCandidates(sourcePath, &reason);
    if (!opened)
        return reason;
    dbf::DBSERVER &source = *opened;
    // The export tables belong to this workstation alone (per-machine folder).
    dbf::DBSERVER target(targetPath, false);
    if (!target.USED())
        return engineReason(target, QStringLiteral("Die Datei VERBAL_Za_RI.dbf kann nicht geöffnet werden."));
    SourceFields fields;
    if (std::optional<QString> missing = bindSource(source, nullptr, fields))
        return missing;
    const int barcode = target.FIELDPOS(QStringLiteral("BARCODE"));
    const int subject = target.FIELDPOS(QStringLiteral("ID_FACH"));
    const int content = target.FIELDPOS(QStringLiteral("INHALT"));
    const int position = target.FIELDPOS(QStringLiteral("FACH_NR"));
    const QString writeFailed = QStringLiteral("Die Datei VERBAL_Za_RI.dbf kann nicht geschrieben werden.");
    *rows = 0;
    for (bool moved = source.GOTOP(); moved && !source.ISEOF(); moved = source.SKIP(1)) {
        const QChar type = schoolTypeOf(source, fields);
        if (!layout::isExportedType(type))
            continue;
        const QVariant code = source.FIELDGET(fields.barcode);
        for (const layout::TextRow &row : layout::textRows(type)) {
            // A row is written even when its text is empty, so the number of rows depends on the
            // school type alone. The chain stops at the first step that fails, and unlike in put()
            // an invalid result is enough to count as a failure.
            if (!target.APPEND() || !target.FIELDPUT(barcode, code).isValid()
                || !target.FIELDPUT(subject, row.subjectId).isValid()
                || !target.FIELDPUT(position, row.position).isValid()
                || !target.FIELDPUT(content, textOf(source, fields, row.source)).isValid())
                return engineReason(target, writeFailed);
            ++*rows;
        }
    }
    if (source.lastError())
        return engineReason(source, QStringLiteral("Die Kandidatendatei QVPW_HS.DBF kann nicht gelesen werden."));
    if (!target.CLOSE())
        return engineReason(target, writeFailed);
    return std::nullopt;
}

// Whether the copy on the medium holds exactly the archive's bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    // Because the sizes are compared first, reaching the end of the first file below means that
    // the second has no bytes left over either.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        // Reads at most 1 MiB (1 << 20 bytes) at a time. An empty block before the end means that
        // reading failed; taking it as a difference also keeps the loop from running on without
        // progress.
        const QByteArray x = first.read(1 << 20);
        if (x.isEmpty() || x != second.read(x.size()))
            return false;
    }
    return true;
}

} // namespace

void setExportFaultHook(std::function<bool(ExportStep)> hook)
{
    // Replaces the hook for the whole process until the next call; an empty function turns it off.
    faultHook() = std::move(hook);
}

bool CHECKZEUGEXPORT(const QString &dataFolder)
{
    QString reason;
    const std::unique_ptr<dbf::DBSERVER> opened = openCandidates(candidatesPath(dataFolder), &reason);
    if (!opened)
        return false;
    dbf::DBSERVER &candidates = *opened;
    const int flag = candidates.FIELDPOS(QStringLiteral("NOQV"));
    // Without the NOQV field the origin of the candidates cannot be told, so the answer is no.
    if (flag == 0)
        return false;
    int handEntered = 0;
    for (bool moved = candidates.GOTOP(); moved && !candidates.ISEOF(); moved = candidates.SKIP(1))
        if (candidates.FIELDGET(flag).toBool())
            ++handEntered;
    // A pass broken off by an error may have missed a set flag, so a count of 0 is accepted only
    // when no error is left. A file without records counts 0 too and gives true if it was read
    // without error.
    return handEntered == 0 && !candidates.lastError();
}

std::optional<QString> CREATE_SCHUELER(const QString &folder)
{
    return createTable(folder, QString::fromLatin1(layout::kCandidateTable), layout::candidateFields(),
                       layout::candidateTags());
}

std::optional<QString> CREATE_VERBAL(const QString &folder)
{
    return createTable(folder, QString::fromLatin1(layout::kTextTable), layout::textFields(), layout::textTags());
}

std::optional<QString> writeExportTables(const QString &dataFolder, const QString &exportFolder, ExportCounts *counts)
{
    if (fault(ExportStep::Tables))
        return QStringLiteral("Die Exportdateien können nicht angelegt werden.");
    const QString candidateBase = QString::fromLatin1(layout::kCandidateTable);
    const QString textBase = QString::fromLatin1(layout::kTextTable);
    // The index and memo files go too when their table is missing: a stale
    // index would otherwise open as the new table's production index.
    if (!removeTableFiles(exportFolder, candidateBase) || !removeTableFiles(exportFolder, textBase))
        return QStringLiteral("Die alten Exportdateien in %1 können nicht gelöscht werden.")
            .arg(QDir::toNativeSeparators(exportFolder));
    // The tables are filled first and their tags built once after: the
    // index files hold the same tags and keys as those of CREATE_SCHUELER
    // and CREATE_VERBAL kept up row by row, in a fraction of the time.
    if (std::optional<QString> reason = createTable(exportFolder, candidateBase, layout::candidateFields(), {}))
        return reason;
    if (std::optional<QString> reason = createTable(exportFolder, textBase, layout::textFields(), {}))
        return reason;
    // The counts are collected here and handed over at the end, so a failed run leaves *counts
    // untouched.
    ExportCounts made;
    const QString source = candidatesPath(dataFolder);
    if (std::optional<QString> reason =
            fillCandidates(source, QDir(exportFolder).filePath(candidateBase + QStringLiteral(".dbf")), &made.candidates))
        return reason;
    if (std::optional<QString> reason =
            fillTexts(source, QDir(exportFolder).filePath(textBase + QStringLiteral(".dbf")), &made.texts))
        return reason;
    if (std::optional<QString> reason = createTags(exportFolder, candidateBase, layout::candidateTags()))
        return reason;
    if (std::optional<QString> reason = createTags(exportFolder, textBase, layout::textTags()))
        return reason;
    if (counts)
        *counts = made;
    return std::nullopt;
}

// The checks and questions that can end the run come before the first file is touched. After them
// the tables are built in the per-machine folder, the archive in the data folder, and the medium
// is written last.
ExportOutcome EXPORT_QVZEUGNIS(const QString &dataFolderIn, const QString &perMachineFolderIn)
{
    UserInterface &ui = UserInterface::current();
    const QString dataFolder = dataFolderIn.isEmpty() ? globalText(QStringLiteral("CDATPFAD")) : dataFolderIn;
    const QString perMachine = perMachineFolderIn.isEmpty() ? globalText(QStringLiteral("CINIPFAD")) : perMachineFolderIn;
    auto failed = [&](const QString &reason) {
        ui.warning(QStringLiteral("Hinweis"), reason + kCrLf + QStringLiteral("Vorgang wird abgebrochen!"));
        return ExportOutcome::Failed;
    };

    {
        // An unreadable candidates file is no reason to blame the data's origin.
        QString reason;
        // The opened table is a temporary and is closed again before the next statement.
        // CHECKZEUGEXPORT() answers false for an unreadable file too, so this check must come
        // first to keep the two messages apart.
        if (!openCandidates(candidatesPath(dataFolder), &reason))
            return failed(reason);
    }
    if (!CHECKZEUGEXPORT(dataFolder)) {
        ui.information(QStringLiteral("Hinweis"),
                       QStringLiteral("Da die Daten NICHT alle aus Vendrano stammen, kann kein Export nach VE-Dozoviz erfolgen!"));
        return ExportOutcome::Refused;
    }
    if (ui.question(kTitle,
                    QStringLiteral("Hierüber können Sie die Daten für VE-Dozoviz (Version 9 oder höher) exportieren.")
                        + kCrLf + kCrLf + QStringLiteral("Wollen Sie dies tun?"),
                    UserInterface::Answer::No)
        != UserInterface::Answer::Yes)
        return ExportOutcome::Cancelled;
    const QString medium = domain::GETKOPIERZIEL();
    // No medium chosen ends the run without a message, and the tables and archive of an earlier
    // run are still in place.
    if (medium.isEmpty())
        return ExportOutcome::Cancelled;

    const QString exportFolder =
        pathresolver::resolve(QDir(perMachine).filePath(QString::fromLatin1(layout::kExportFolder)));
    if (!QDir().mkpath(exportFolder))
        return failed(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(exportFolder)));
    if (std::optional<QString> reason = writeExportTables(dataFolder, exportFolder))
        return failed(*reason);

    // An archive of an earlier run must never pass for this one's.
    const QString archiveName = QString::fromLatin1(layout::kArchiveName);
    const QString archive = pathresolver::resolveIn(dataFolder, archiveName);
    if (const std::optional<QString> old = pathresolver::findExisting(archive)) {
        if (!QFile::remove(*old))
            return failed(QStringLiteral("Die alte Exportdatei %1 kann nicht gelöscht werden.")
                              .arg(QDir::toNativeSeparators(*old)));
    }
    // The old archive was looked up in any letter case; the new one is written with exactly the
    // spelling of kArchiveName, which is also the name the copy is looked for under.
    const QString archivePath = QDir(dataFolder).filePath(archiveName);
    if (fault(ExportStep::Pack))
        return failed(QStringLiteral("Die Exportdatei %1 kann nicht erstellt werden.").arg(archiveName));
    // A failure here returns directly, without going through failed(), so this function adds no
    // message for it.
    if (!maintenance::ZIPPENEXPORT(exportFolder, archivePath, QString(), QStringLiteral("Daten werden gesichert!")))
        return ExportOutcome::Failed;
    // Every member read back with the password before anything is copied.
    const ziparchive::Result checked =
        fault(ExportStep::ArchiveCheck)
        ? ziparchive::Result{false, QStringLiteral("Das Archiv kann nicht gelesen werden.")}
        : ziparchive::verifyArchive(archivePath, installation::exportArchivePassword().toUtf8(), layout::archiveMembers());
    // A faulty archive is deleted so that it does not stay in the data folder under the regular
    // name. The failures further down do not delete the archive, which has passed its check by
    // then.
    if (!checked.ok) {
        QFile::remove(archivePath);
        return failed(QStringLiteral("Die Exportdatei %1 ist fehlerhaft:").arg(archiveName) + kCrLf + checked.message);
    }

    maintenance::DISKUSB disk(QStringLiteral("write"), medium, QString::fromLatin1(layout::kMediumFolder), dataFolder);
    if (!disk.DISKETTE_OK() || fault(ExportStep::Copy)) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Das Speichermedium kann nicht beschrieben werden."));
        return ExportOutcome::Failed;
    }
    const quint64 free = MountTable::current().freeBytes(medium);
    // A result of 0 does not stop the run; the copy is then tried, and ERFOLG() and the byte
    // comparison decide. Any other value must be at least the size of the archive.
    if (free > 0 && free < quint64(QFileInfo(archivePath).size())) {
        ui.warning(QStringLiteral("Hinweis"), QStringLiteral("Auf dem Speichermedium ist nicht genug freier Speicherplatz.")
                                                  + kCrLf + QStringLiteral("Vorgang wird abgebrochen!"));
        return ExportOutcome::Failed;
    }
    disk.SPEICHERN({archiveName});
    // This path has to name the place where SPEICHERN() puts the file. If the two differed,
    // sameContent() could not open the copy and the run would end as CopyFailed.
    const QString copy = QDir(medium).filePath(QStringLiteral("QV-Export/") + QString::fromLatin1(layout::kMediumFolder)
                                               + QLatin1Char('/') + archiveName);
    // Success needs both the copier's own report and equal bytes on the medium. From here on a
    // failure is CopyFailed and not Failed, because a partial file may already be on the medium.
    if (!disk.ERFOLG() || !sameContent(archivePath, copy)) {
        ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es ist ein Fehler beim Speichern aufgetreten !"));
        return ExportOutcome::CopyFailed;
    }
    ui.information(QStringLiteral("Hinweis"), QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
    return ExportOutcome::Copied;
}

} // namespace transfer
