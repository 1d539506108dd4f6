/*
 * Imports student master data from an Excel export of ASV-BW into the candidates table
 * QVPW_HS.dbf. The sheet is stored as text in a transfer table, with a column table for its
 * headings; the assignment file gives headings their target fields, and the definition file gives
 * the typed work table its structure. The stages pass data on through DBF files in the per-machine
 * folder and through mQuit, mFileChosen and mHits, so they must run in this order: HOLEDBF,
 * OPEN_EXCEL, FELDZUORDNUNGEINLESEN, POS2EINTRAGEN, DATEN_EINLESEN2, UEBERNAHME. The candidates
 * table is opened only in UEBERNAHME, so an earlier failure leaves it as it was.
 */
#include "transfer/asvimport.h"

#include "app/globalstore.h"
#include "data/barcodecounter.h"
#include "data/codetables.h"
#include "data/serverclasses.h"
#include "domain/classlookups.h"
#include "domain/drives.h"
#include "domain/today.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/office/workbookreader.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/inifile.h"
#include "transfer/appenddb.h"
#include "transfer/liveappend.h"
#include "transfer/transferdisplays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <memory>

namespace transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDefinition = QStringLiteral("Ex_Definition.dbf");
const QString kAssignment = QStringLiteral("ASV_Schueler.e2s");
const QString kColumns = QStringLiteral("Ex_Felder.DBF");
const QString kTransfer = QStringLiteral("Ex_Transfer.DBF");
const QString kWork = QStringLiteral("EX_Bestand.dbf");
const QString kIni = QStringLiteral("Duzaz2EZ.ini");
const QString kNothingImported = QStringLiteral("Es wurden keine Daten eingelesen.");

// An empty folder stays empty: a lone "/" would turn a relative path into one at the root. Either
// kind of slash counts as an ending, so "C:\Daten" becomes "C:\Daten/" while "C:\Daten\" is kept.
QString withSeparator(QString folder)
{
    folder = folder.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// The fallback is used when the server has recorded no error. Many callers pass just the table's
// path, so the user may see a bare path as the reason.
QString engineError(const dbf::DBSERVER &server, const QString &fallback)
{
    return server.lastError() ? server.lastError()->message : fallback;
}

// Removes a table with its memo and index files, whatever their letter case.
bool removeTable(const QString &path)
{
    const QFileInfo info(path);
    // An absent file is no failure. QFile::remove stands before "&& ok" so that one file that
    // cannot be deleted does not keep the others from being tried.
    bool ok = true;
    for (const char *ext : {".dbf", ".fpt", ".cdx"}) {
        const QString file = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(ext);
        if (const std::optional<QString> found = pathresolver::findExisting(file))
            ok = QFile::remove(*found) && ok;
    }
    return ok;
}

// Copies from over to, replacing to in whatever letter case it exists; an
// old copy stays when the new one cannot be written whole. False with the
// German reason in *why.
bool copyOver(const QString &from, const QString &to, QString *why)
{
    // Looked up before the copy, because afterwards the search could find the new file instead of
    // the old one.
    const std::optional<QString> old = pathresolver::findExisting(to);
    if (!domain::copyFileWhole(from, to, why))
        return false;
    // One spelling of the copy: another letter case left beside it goes.
    if (old && *old != to)
        QFile::remove(*old);
    // A copy of a read-only shipped file must stay writable (BENUTZT).
    QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    // The results of the clean-up and of the permission change do not count: once the copy is
    // written whole, the call has succeeded.
    return true;
}

// One record of the column table.
struct ColumnRecord {
    // The heading as it stands in the sheet; while rows are converted it serves only to name the
    // column in an error message.
    QString exFeld;
    QString qvFeld;
    // Its first letter picks the conversion in DATEN_EINLESEN2: C, D, N or M. An empty type leaves
    // the column out.
    QString qvTyp;
    // 1-based column of the sheet, which is also the number of its DUMMY field in the transfer
    // table.
    int pos1 = 0;
    // 1-based field position in the work table; 0 means no target, and the column is then skipped
    // unless its type is M.
    int pos2 = 0;
};

// One record of ASV_Schueler.e2s: a sheet heading (exFeld) with the display text, target field and
// type that FELDZUORDNUNGEINLESEN copies into the column table.
struct AssignmentRecord {
    QString exFeld;
    QString anzeige;
    QString qvFeld;
    QString qvTyp;
};

// Whether value begins with code, trailing blanks of the value counted.
bool beginsWith(const QString &value, const QString &code)
{
    return value.startsWith(code);
}

} // namespace

// The folders are taken from the running program at the moment of the call; the constructor of
// ASVSHELLMETHODS adds the closing separators.
AsvFolders AsvFolders::current()
{
    return {data::currentDataFolder(), globalText(QStringLiteral("CINIPFAD")), globalText(QStringLiteral("CPRGPFAD"))};
}

QString asvProgramName()
{
    return QStringLiteral("QV-Prüf-HS");
}

// Reads a number from the start of the text and ignores what follows: "12.5 kg" gives 12.5, "abc"
// gives 0. Only a point separates decimals, so "1,5" gives 1, and an exponent is not read, so
// "1e5" gives 1.
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        number += t[i++];
    bool digits = false;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        number += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == u'.') {
        number += t[i++];
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            number += t[i++];
            digits = true;
        }
    }
    // A sign or a point alone is no number.
    if (!digits)
        return 0;
    bool ok = false;
    // So many digits that the value leaves the range of a double end as 0, not as infinity.
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Returns a readable date text unchanged, turns an Excel day number into date text, and returns an
// empty string for everything else. Callers can therefore parse the result without knowing how the
// cell was stored.
QString CHECKDATUM(const QString &text)
{
    if (domain::parseDateText(text))
        return text;
    // Only a plain number is a day number: a mistyped date such as
    // "31.02.2009" would otherwise become a day of January 1900.
    static const QRegularExpression plainNumber(QStringLiteral("^\\s*\\d+(\\.\\d*)?\\s*$"));
    if (!plainNumber.match(text).hasMatch())
        return QString();
    const double n = leadingNumber(text);
    // Zero is no day, and the upper bound keeps the conversion to qint64 and the date arithmetic
    // within range.
    if (n > 0 && n < 3000000) {
        // One of the two days taken off is there because Excel counts 1 January 1900 as day 1, the
        // other because it counts a 29 February 1900 that did not exist. So 40000 adds 39998 days
        // and gives 6 July 2009; this holds for numbers from 61 on. A fraction, the time of day,
        // is cut off.
        const QDate day = QDate(1900, 1, 1).addDays(qint64(n) - 2);
        if (day.isValid())
            return domain::dateText(day);
    }
    return QString();
}

void INFO(const QString &text)
{
    UserInterface::current().information(QStringLiteral("Info"), text);
}

// The preset answer is No, so confirming without reading does not start the import. A refusal is
// acknowledged here, and the caller need not report it again.
bool askClassesDefined()
{
    UserInterface &ui = UserInterface::current();
    const QString question = QStringLiteral("Haben Sie die einzulesenden Klassen in QV-Prüf-HS definiert?") + kCrLf
        + QStringLiteral("Nur dann ist ein korrektes Funktionieren von QV-Prüf-HS möglich!");
    if (ui.question(QStringLiteral("Abfrage"), question, UserInterface::Answer::No) == UserInterface::Answer::Yes)
        return true;
    ui.information(QStringLiteral("Info"), QStringLiteral("Einlesen abgebrochen."));
    return false;
}

// Entry point that puts the question about the classes before the import. *started tells the
// caller whether the user got past that question, whatever the import then returns; prepare runs
// only after the confirmation and before any file is copied. Both may be null.
ImportOutcome runAsvSource(bool deleteExisting, const AsvFolders &folders, const std::function<void()> &prepare,
                           bool *started)
{
    // Set before the question, so the caller finds a defined value on the early return too.
    if (started)
        *started = false;
    if (!askClassesDefined())
        return {};
    if (started)
        *started = true;
    if (prepare)
        prepare();
    ASVSHELLMETHODS asv(folders);
    return asv.ASV_START(QStringLiteral("HS"), deleteExisting);
}

// --- ASVSHELLMETHODS

ASVSHELLMETHODS::ASVSHELLMETHODS(const AsvFolders &folders) : mFolders(folders)
{
    // File names are later appended by plain concatenation, so each folder needs its closing
    // separator from the start.
    mFolders.dataFolder = withSeparator(mFolders.dataFolder);
    mFolders.perMachineFolder = withSeparator(mFolders.perMachineFolder);
    mFolders.programFolder = withSeparator(mFolders.programFolder);
}

QString ASVSHELLMETHODS::workFile(const QString &name) const
{
    return pathresolver::resolve(mFolders.perMachineFolder + name);
}

// Returns false in every case, so a bool method can report and leave in one statement: return
// fail(title, text).
bool ASVSHELLMETHODS::fail(const QString &title, const QString &text) const
{
    UserInterface::current().warning(title, text);
    return false;
}

// Brings fresh copies of the definition and the assignment file from the program's folder 000 into
// the target folder, replacing those of an earlier run. A problem with the first file does not end
// the method, so the user learns about both in one go.
void ASVSHELLMETHODS::HOLEDBF(const QString &targetFolderIn)
{
    UserInterface &ui = UserInterface::current();
    const QString source = withSeparator(mFolders.programFolder + QStringLiteral("000"));
    const QString target = withSeparator(targetFolderIn);
    bool missing = false;
    QString why;
    const std::optional<QString> definition = pathresolver::findExisting(source + kDefinition);
    if (!definition) {
        missing = true;
        ui.warning(QStringLiteral("Wichtiger Hinweis"), QStringLiteral("Die Datei EX_Definition.dbf kann nicht gefunden werden!")
                                                            + kCrLf + QStringLiteral("Das Programm kann nicht korrekt funktionieren."));
    } else if (!copyOver(*definition, target + kDefinition, &why)) {
        // It is there; only its copy failed (a full or read-only folder).
        missing = true;
        ui.warning(QStringLiteral("Wichtiger Hinweis"), QStringLiteral("Die Datei EX_Definition.dbf kann nicht kopiert werden.")
                                                            + kCrLf + why + QLatin1Char('.') + kCrLf
                                                            + QStringLiteral("Das Programm kann nicht korrekt funktionieren."));
    }
    // Checked whatever happened to the definition; both files are needed, so either one missing
    // sets the quit flag.
    const std::optional<QString> assignment = pathresolver::findExisting(source + kAssignment);
    if (!assignment) {
        missing = true;
        ui.warning(QStringLiteral("Wichtiger Hinweis"), QStringLiteral("Die Datei ASV_Schueler.E2S kann nicht gefunden werden!"));
    } else if (!copyOver(*assignment, target + kAssignment, &why)) {
        missing = true;
        ui.warning(QStringLiteral("Wichtiger Hinweis"), QStringLiteral("Die Datei ASV_Schueler.E2S kann nicht kopiert werden.")
                                                            + kCrLf + why + QLatin1Char('.'));
    }
    // Assigned on every call, so a successful run clears the flag of an earlier failed one.
    // ASV_START reads the member right after this method.
    mQuit = missing;
    SETGLOBAL(QStringLiteral("LQUIT"), mQuit);
}

// Returns true when the user cancels the dialog, since that is no error. The caller must therefore
// look at mFileChosen as well: true with mFileChosen false means there is nothing to import.
bool ASVSHELLMETHODS::OPEN_EXCEL()
{
    const QString file = TransferDisplays::current().chooseFile(
        QStringLiteral("Wählen Sie die einzulesende Excel-Tabelle aus..."), {QStringLiteral("*.xlsx"), QStringLiteral("*.xls")},
        QString());
    mFileChosen = !file.trimmed().isEmpty();
    SETGLOBAL(QStringLiteral("DATEIISTDA"), mFileChosen);
    if (!mFileChosen)
        return true;
    return readWorkbook(file);
}

// Parses the workbook, then rebuilds the column table, the transfer table, the INI entries and the
// work table from it. False means that the reason has already been shown. A failure halfway can
// leave these files partly rebuilt; the next run begins by removing both tables and starts anew.
bool ASVSHELLMETHODS::readWorkbook(const QString &fileName)
{
    UserInterface &ui = UserInterface::current();
    // Set here too, so a direct call with a file name counts as a choice without the dialog.
    mFileChosen = true;
    const QString notPossible = QStringLiteral("Einlesen nicht möglich");

    // The whole sheet is read before any table is touched.
    // A sheet wider than the transfer table is refused while it is parsed.
    office::WorkbookLimits limits;
    limits.columns = kAsvMaxColumns;
    office::PRN_E_GETDATA reader(fileName, limits);
    // The workbook is closed before the result is examined, so it is released on the error path as
    // well.
    reader.CLOSEEXCEL(true);
    if (!reader.ok())
        return fail(notPossible, reader.errorText() + kCrLf + kNothingImported);
    const office::SheetRows &rows = reader.EXCELDATEN();
    // An empty sheet counts as one blank heading, so the tables below still get one column instead
    // of none.
    const QStringList headings = rows.isEmpty() ? QStringList{QString()} : rows.constFirst();
    const int n = int(headings.size());
    // The number of headings decides the number of fields. The memo field comes on top, so the
    // transfer table has n + 1 fields.
    if (n > kAsvMaxColumns)
        return fail(notPossible, QStringLiteral("Die Tabelle hat %1 Spalten; eingelesen werden können höchstens %2.")
                                     .arg(n)
                                     .arg(kAsvMaxColumns)
                                 + kCrLf + kNothingImported);

    ui.busyStart(QStringLiteral("Daten einlesen"), QStringLiteral("Excel-Tabelle wird eingelesen!"));
    // For failures after busyStart only: the busy display is ended before the warning appears.
    auto stop = [&](const QString &text) {
        ui.busyFinish();
        return fail(notPossible, text + kCrLf + kNothingImported);
    };
    // The text "NIL" stands for an empty cell. Other text is fitted to code page 1252 before it
    // goes into a table.
    auto cell = [](const QString &value) {
        return value == QLatin1String("NIL") ? QString() : cp1252::bestFit(value);
    };

    // --- the column table
    const QString columnsPath = workFile(kColumns);
    // The memo and index files go too, since they would not belong to the new table of the same
    // name.
    if (!removeTable(columnsPath))
        return stop(QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(columnsPath));
    if (dbf::Status s = dbf::DBCREATE(columnsPath, {{QStringLiteral("EX_FELD"), 'C', 50, 0},
                                                     {QStringLiteral("ANZEIGE"), 'C', 50, 0},
                                                     {QStringLiteral("QV_FELD"), 'C', 10, 0},
                                                     {QStringLiteral("QV_TYP"), 'C', 1, 0},
                                                     {QStringLiteral("DUMMY"), 'C', 255, 0},
                                                     {QStringLiteral("POS1"), 'N', 3, 0},
                                                     {QStringLiteral("POS2"), 'N', 3, 0}}))
        return stop(s->message);

    // --- the transfer table
    const QString transferPath = workFile(kTransfer);
    if (!removeTable(transferPath))
        return stop(QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(transferPath));
    // Field i holds sheet column i, as plain text of 50 characters, with the memo after the last
    // of them: three columns give DUMMY1 to DUMMY3 and BEMERKUNG as field 4. DATEN_EINLESEN2
    // relies on the memo standing last.
    dbf::Structure transferFields;
    for (int i = 1; i <= n; ++i)
        transferFields.append({QStringLiteral("DUMMY%1").arg(i), 'C', 50, 0});
    transferFields.append({QStringLiteral("BEMERKUNG"), 'M', 10, 0});
    if (dbf::Status s = dbf::DBCREATE(transferPath, transferFields))
        return stop(s->message);

    // Number of the column whose heading begins with BEMERKUNGEN in whatever letter case; 0 when
    // there is none, the last one when there are several.
    int remarks = 0;
    {
        dbf::DBSERVER columns(columnsPath, false);
        if (!columns.USED())
            return stop(engineError(columns, columnsPath));
        // One record for each sheet column, in sheet order. QV_FELD, QV_TYP and POS2 are left open
        // here; FELDZUORDNUNGEINLESEN and POS2EINTRAGEN fill them.
        for (int i = 1; i <= n; ++i) {
            const QString heading = cell(headings[i - 1]);
            if (heading.toUpper().startsWith(QLatin1String("BEMERKUNGEN")))
                remarks = i;
            if (!columns.APPEND() || !columns.FIELDPUT(QStringLiteral("EX_FELD"), heading).isValid()
                || !columns.FIELDPUT(QStringLiteral("DUMMY"), QStringLiteral("Dummy%1").arg(i)).isValid()
                || !columns.FIELDPUT(QStringLiteral("POS1"), i).isValid())
                return stop(engineError(columns, columnsPath));
        }
        if (!columns.CLOSE())
            return stop(engineError(columns, columnsPath));
    }
    {
        dbf::DBSERVER transfer(transferPath, false);
        if (!transfer.USED())
            return stop(engineError(transfer, transferPath));
        const qsizetype count = rows.size();
        ui.progressStart(QStringLiteral("Excel-Daten einlesen"), QString(), false);
        // k is the 1-based sheet row and row 1 holds the headings, so data begin at 2. The
        // percentage counts data rows only: with 5 rows, k = 2 shows 25 and k = 5 shows 100.
        for (qsizetype k = 2; k <= count; ++k) {
            ui.progressUpdate(count > 1 ? int((k - 1) * 100 / (count - 1)) : 100,
                              QStringLiteral("Aktueller Datensatz : %1").arg(k));
            // A blank row gets its record too. This keeps record k - 1 equal to sheet row k, on
            // which the row number in the error message of DATEN_EINLESEN2 depends.
            if (!transfer.APPEND()) {
                ui.progressFinish();
                return stop(engineError(transfer, transferPath));
            }
            const QStringList &row = rows[k - 1];
            // A row shorter than the headings leaves its remaining fields blank; cells beyond the
            // last heading are ignored.
            for (int j = 1; j <= n && j <= row.size(); ++j) {
                const QString value = cell(row[j - 1]);
                if (value.isEmpty())
                    continue;
                // Remarks can be longer than 50 characters and go into the memo. With 12 columns
                // and remarks in column 5, cell 5 is written to field 13 and DUMMY5 stays empty.
                if (!transfer.FIELDPUT(j == remarks ? n + 1 : j, value).isValid()) {
                    ui.progressFinish();
                    return stop(engineError(transfer, transferPath));
                }
            }
        }
        ui.progressFinish();
        if (!transfer.CLOSE())
            return stop(engineError(transfer, transferPath));
    }

    // --- the INI entries of this workbook
    INIFILE ini(workFile(kIni));
    bool written = ini.WRITESTRING(QStringLiteral("Exceldatei"), QStringLiteral("Datei"), fileName);
    // The call stands before "&& written" so that each entry is attempted even after one has
    // failed. The blank times under Uebergabe are filled again at the end of UEBERNAHME.
    written = ini.WRITESTRING(QStringLiteral("Feldzuordnung"), QStringLiteral("Anzahl"), QStringLiteral("0")) && written;
    written = ini.WRITESTRING(QStringLiteral("Bearbeitung"), QStringLiteral("Datum"), QString()) && written;
    written = ini.WRITESTRING(QStringLiteral("Bearbeitung"), QStringLiteral("Uhrzeit"), QString()) && written;
    written = ini.WRITESTRING(QStringLiteral("Uebergabe"), QStringLiteral("Datum"), QString()) && written;
    written = ini.WRITESTRING(QStringLiteral("Uebergabe"), QStringLiteral("Uhrzeit"), QString()) && written;
    if (!written)
        return stop(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(workFile(kIni)));

    // --- BENUTZT cleared in the definition copy
    {
        dbf::DBSERVER definition(workFile(kDefinition), false);
        if (!definition.USED())
            return stop(engineError(definition, workFile(kDefinition)));
        // The field is optional in the template; without it there is nothing to clear.
        if (definition.FIELDPOS(QStringLiteral("BENUTZT")) > 0) {
            // The comma expression drops the result of FIELDPUT; lastError alone decides whether
            // the loop stops.
            for (bool moved = definition.GOTOP(); moved && !definition.ISEOF(); moved = definition.SKIP(1))
                if (definition.FIELDPUT(QStringLiteral("BENUTZT"), false), definition.lastError())
                    return stop(engineError(definition, workFile(kDefinition)));
        }
        if (!definition.CLOSE())
            return stop(engineError(definition, workFile(kDefinition)));
    }

    // --- the work table anew
    if (std::optional<QString> e = CREATE_BESTAND3())
        return stop(*e);
    ui.busyFinish();
    return true;
}

// Creates the empty work table from the definition copy, one field for each record in the same
// order. That order is the contract with POS2EINTRAGEN, which takes a record's number as the field
// position. Shows nothing itself: it returns the error text, or nullopt on success.
std::optional<QString> ASVSHELLMETHODS::CREATE_BESTAND3()
{
    const QString definitionPath = workFile(kDefinition);
    dbf::Structure structure;
    {
        dbf::DBSERVER definition(definitionPath, true, true);
        if (!definition.USED())
            return engineError(definition, QStringLiteral("Die Datei EX_Definition.dbf kann nicht gelesen werden."));
        for (bool moved = definition.GOTOP(); moved && !definition.ISEOF(); moved = definition.SKIP(1)) {
            const QString name = definition.FIELDGET(QStringLiteral("QV_NAME")).toString().trimmed().toUpper();
            const QString type = definition.FIELDGET(QStringLiteral("E_TYP")).toString().trimmed().toUpper();
            int length = int(definition.FIELDGET(QStringLiteral("E_LENGTH")).toLongLong());
            const int decimals = int(definition.FIELDGET(QStringLiteral("DEZIMALE")).toLongLong());
            // E_LENGTH counts the places before the point; the point and the decimals are added. A
            // length of 3 with 2 decimals gives a field 6 wide, as in 123.45.
            if (decimals > 0)
                length += 1 + decimals;
            // These types have a fixed width in a DBF file, whatever the template says.
            if (type == QLatin1String("M"))
                length = 10;
            else if (type == QLatin1String("D"))
                length = 8;
            else if (type == QLatin1String("L"))
                length = 1;
            // One invalid record refuses the whole template. Leaving it out would move the fields
            // after it and make the positions in POS2 point at the wrong ones.
            if (name.isEmpty() || type.size() != 1 || !QStringLiteral("CNDLM").contains(type) || length <= 0)
                return QStringLiteral("Die Vorlage EX_Definition.dbf enthält in Satz %1 kein gültiges Feld.")
                    .arg(definition.RECNO());
            structure.append({name, type.at(0).toLatin1(), length, type == QLatin1String("N") ? decimals : 0});
        }
    }
    // Later stages address these fields by name. The check comes before the old work table is
    // removed, so an unsuitable template leaves that table in place.
    for (const char *required : {"KLASSE", "ZUNAME_S", "REL_UNTER", "RELUNTER", "RELUNT_ID", "ID_KLASSE"}) {
        bool found = false;
        for (const dbf::FieldSpec &f : std::as_const(structure))
            found = found || f.name == QLatin1String(required);
        if (!found)
            return QStringLiteral("In der Vorlage EX_Definition.dbf fehlt das Feld %1.").arg(QLatin1String(required));
    }
    const QString workPath = workFile(kWork);
    if (!removeTable(workPath))
        return QStringLiteral("Die Datei %1 kann nicht ersetzt werden.").arg(workPath);
    if (dbf::Status s = dbf::DBCREATE(workPath, structure))
        return s->message;
    return std::nullopt;
}

// Looks up each sheet heading in the assignment file and copies target field and type into the
// column table. Headings must agree in letter case and leading blanks; only trailing blanks are
// disregarded. Leaves the number of matched columns in mHits, and ASV_IMPORT ends the import when
// it is 0.
bool ASVSHELLMETHODS::FELDZUORDNUNGEINLESEN()
{
    mHits = 0;
    // Read into memory first, since the list is searched again for each column.
    QList<AssignmentRecord> assignments;
    {
        dbf::DBSERVER assignment(workFile(kAssignment), true, true);
        if (!assignment.USED())
            return fail(QStringLiteral("Einlesen nicht möglich"), engineError(assignment, workFile(kAssignment)));
        for (bool moved = assignment.GOTOP(); moved && !assignment.ISEOF(); moved = assignment.SKIP(1))
            assignments.append({assignment.FIELDGET(QStringLiteral("EX_FELD")).toString(),
                                assignment.FIELDGET(QStringLiteral("ANZEIGE")).toString(),
                                assignment.FIELDGET(QStringLiteral("QV_FELD")).toString(),
                                assignment.FIELDGET(QStringLiteral("QV_TYP")).toString()});
    }
    // Character fields of a DBF are padded with blanks, so stored and read lengths may differ.
    // QString::trimmed would also drop leading blanks.
    auto trimmedEnd = [](const QString &s) {
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == u' ')
            --end;
        return s.left(end);
    };
    dbf::DBSERVER columns(workFile(kColumns), true);
    if (!columns.USED())
        return fail(QStringLiteral("Einlesen nicht möglich"), engineError(columns, workFile(kColumns)));
    for (bool moved = columns.GOTOP(); moved && !columns.ISEOF(); moved = columns.SKIP(1)) {
        const QString heading = trimmedEnd(columns.FIELDGET(QStringLiteral("EX_FELD")).toString());
        for (const AssignmentRecord &a : std::as_const(assignments)) {
            // An assignment without a target field does not end the search: a later one for the
            // same heading can still match.
            if (trimmedEnd(a.exFeld) != heading || a.qvFeld.trimmed().isEmpty())
                continue;
            columns.FIELDPUT(QStringLiteral("ANZEIGE"), a.anzeige);
            columns.FIELDPUT(QStringLiteral("QV_FELD"), a.qvFeld);
            columns.FIELDPUT(QStringLiteral("QV_TYP"), a.qvTyp);
            ++mHits;
            // The first match wins, so a column counts once in mHits even if its heading is listed
            // several times.
            break;
        }
    }
    const bool ok = columns.CLOSE();
    SETGLOBAL(QStringLiteral("NTREFFER"), mHits);
    return ok || fail(QStringLiteral("Einlesen nicht möglich"), engineError(columns, workFile(kColumns)));
}

// Translates each column's target name into its field position in the work table. Needs the
// QV_FELD entries of FELDZUORDNUNGEINLESEN. A name in the third definition record has list index 2
// and is stored as POS2 = 3, the third field made by CREATE_BESTAND3.
bool ASVSHELLMETHODS::POS2EINTRAGEN()
{
    QStringList names;
    {
        dbf::DBSERVER definition(workFile(kDefinition), true, true);
        if (!definition.USED())
            return fail(QStringLiteral("Einlesen nicht möglich"), engineError(definition, workFile(kDefinition)));
        // Trimmed and upper-cased as in CREATE_BESTAND3, so both sides compare alike. Each record
        // adds one entry, blank or not, which keeps index and record number in step.
        for (bool moved = definition.GOTOP(); moved && !definition.ISEOF(); moved = definition.SKIP(1))
            names.append(definition.FIELDGET(QStringLiteral("QV_NAME")).toString().trimmed().toUpper());
    }
    dbf::DBSERVER columns(workFile(kColumns), true);
    if (!columns.USED())
        return fail(QStringLiteral("Einlesen nicht möglich"), engineError(columns, workFile(kColumns)));
    for (bool moved = columns.GOTOP(); moved && !columns.ISEOF(); moved = columns.SKIP(1)) {
        const QString target = columns.FIELDGET(QStringLiteral("QV_FELD")).toString().trimmed().toUpper();
        if (target.isEmpty())
            continue;
        // A name that occurs twice in the definition leaves the later position.
        const qsizetype index = names.lastIndexOf(target);
        // A target the definition does not know leaves POS2 as it is, and the column is later
        // passed over instead of stopping the import.
        if (index >= 0)
            columns.FIELDPUT(QStringLiteral("POS2"), int(index + 1));
    }
    return columns.CLOSE() || fail(QStringLiteral("Einlesen nicht möglich"), engineError(columns, workFile(kColumns)));
}

// Turns each record of the transfer table into one typed record of the work table, following the
// column table. Needs QV_FELD, QV_TYP and POS2 filled beforehand. Returns the error text for
// ASV_IMPORT to show, or nullopt on success.
std::optional<QString> ASVSHELLMETHODS::DATEN_EINLESEN2()
{
    UserInterface &ui = UserInterface::current();
    QList<ColumnRecord> columns;
    {
        dbf::DBSERVER table(workFile(kColumns), false);
        if (!table.USED())
            return engineError(table, workFile(kColumns));
        for (bool moved = table.GOTOP(); moved && !table.ISEOF(); moved = table.SKIP(1))
            columns.append({table.FIELDGET(QStringLiteral("EX_FELD")).toString(),
                            table.FIELDGET(QStringLiteral("QV_FELD")).toString().trimmed(),
                            table.FIELDGET(QStringLiteral("QV_TYP")).toString(),
                            int(table.FIELDGET(QStringLiteral("POS1")).toLongLong()),
                            int(table.FIELDGET(QStringLiteral("POS2")).toLongLong())});
    }
    MYDBSERVER work(workFile(kWork), false);
    if (!work.USED())
        return engineError(work, workFile(kWork));
    // Emptied first, so a repeated call does not add the same rows to those already there.
    if (!work.ZAP())
        return engineError(work, workFile(kWork));
    dbf::DBSERVER transfer(workFile(kTransfer), true, true);
    if (!transfer.USED())
        return engineError(transfer, workFile(kTransfer));
    const int transferFields = transfer.FCOUNT();
    // Either position is 0 when the field is absent; remarks are then left out without an error.
    const int remarksSource = transfer.FIELDPOS(QStringLiteral("BEMERKUNG"));
    const int remarksTarget = work.FIELDPOS(QStringLiteral("BEMERKUNG"));
    const quint32 total = transfer.RECCOUNT();

    ui.progressStart(QStringLiteral("Daten einlesen"), QString(), false);
    auto stop = [&](const QString &text) -> std::optional<QString> {
        ui.progressFinish();
        return text;
    };
    // Counts transfer records from 1, for the progress display and for the sheet row named in an
    // error.
    quint32 j = 0;
    for (bool moved = transfer.GOTOP(); moved && !transfer.ISEOF(); moved = transfer.SKIP(1)) {
        ++j;
        ui.progressUpdate(total ? int(qint64(j) * 100 / total) : 100);
        if (!work.APPEND())
            return stop(engineError(work, workFile(kWork)));
        for (const ColumnRecord &c : std::as_const(columns)) {
            // Columns of the sheet that received no assignment are not imported.
            if (c.qvFeld.isEmpty() || c.qvTyp.isEmpty())
                continue;
            const QChar letter = c.qvTyp.at(0);
            // The upper bound is exclusive because the last field is the memo: with 12 sheet
            // columns the table has 13 fields and pos1 may reach 12. A position outside gives
            // empty text.
            const QString text =
                c.pos1 >= 1 && c.pos1 < transferFields ? transfer.FIELDGET(c.pos1).toString().trimmed() : QString();
            QVariant value;
            int target = c.pos2;
            if (letter == u'C') {
                value = text;
            } else if (letter == u'D') {
                // CHECKDATUM comes first because a date cell may arrive as a day number, which
                // parseDateText alone does not cover. A text that is no date is passed on as an
                // empty string.
                const std::optional<QDate> day = domain::parseDateText(CHECKDATUM(text));
                value = day ? QVariant(*day) : QVariant(QString());
            } else if (letter == u'N') {
                // A cell without a leading number, an empty one included, is stored as 0.
                value = leadingNumber(text);
            } else if (letter == u'M') {
                // Remarks ignore pos1 and pos2: they come from the memo field and go to BEMERKUNG
                // of the work table. The text is not trimmed.
                if (remarksSource <= 0 || remarksTarget <= 0)
                    continue;
                target = remarksTarget;
                value = transfer.FIELDGET(remarksSource).toString();
            } else {
                // Columns of another type transfer nothing.
                continue;
            }
            if (target <= 0 || target > work.FCOUNT())
                continue;
            // The new record is blank already. When two columns share a target, an empty later one
            // thus does not wipe out the value of the first.
            if (letter == u'C' && text.isEmpty())
                continue;
            work.FIELDPUT(target, value);
            // The first sheet row holds the headings, so the third data record, j = 3, is reported
            // as row 4.
            if (work.lastError())
                return stop(QStringLiteral("Der Wert \"%1\" der Spalte \"%2\" passt nicht in das Feld %3 (Zeile %4 der Tabelle).")
                                .arg(value.toString(), c.exFeld.trimmed(), work.FIELDNAME(target))
                                .arg(j + 1));
        }
    }
    ui.progressFinish();
    if (!work.CLOSE())
        return engineError(work, workFile(kWork));
    return std::nullopt;
}

// Deletes the records whose surname is empty or consists of blanks, on a table the caller has
// opened for writing. It also returns false when ZUNAME_S is missing, which need not leave an
// engine error; the callers' fallback text covers that case.
bool ASVSHELLMETHODS::LEERE_LOESCHEN(dbf::DBSERVER &work)
{
    const int surname = work.FIELDPOS(QStringLiteral("ZUNAME_S"));
    if (surname == 0)
        return false;
    for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1))
        if (work.FIELDGET(surname).toString().trimmed().isEmpty() && !work.DELETE())
            return false;
    return work.COMMIT();
}

// False for an undefined class and also when the class definitions cannot be read; the two cases
// are not told apart.
bool ASVSHELLMETHODS::CHECKKLASSE(const QString &klasse) const
{
    const std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(mFolders.dataFolder);
    return classes && domain::findClassDefinition(*classes, klasse, domain::ClassMatch::Exact);
}

// Prepares the files and then runs the import. HOLEDBF must come first, because CREATE_BESTAND3
// reads the definition copy it provides.
ImportOutcome ASVSHELLMETHODS::ASV_START(const QString &productCode, bool deleteExisting)
{
    HOLEDBF(mFolders.perMachineFolder);
    // HOLEDBF has already named the file concerned; this message adds what follows from it.
    if (mQuit) {
        UserInterface::current().warning(QStringLiteral("Hinweis"), QStringLiteral("Einlesen von ASV-BW-Daten nicht möglich."));
        return {};
    }
    // Only a missing work table is created here; readWorkbook builds it anew for each chosen
    // workbook anyway.
    if (!pathresolver::findExisting(workFile(kWork))) {
        if (std::optional<QString> e = CREATE_BESTAND3()) {
            UserInterface::current().warning(QStringLiteral("Hinweis"), *e + kCrLf
                                                                            + QStringLiteral("Einlesen von ASV-BW-Daten nicht möglich."));
            return {ImportOutcome::Kind::Failed};
        }
    }
    return ASV_IMPORT(productCode, deleteExisting);
}

// Leads the user from choosing the file to the class check and hands over to UEBERNAHME only when
// every row left has a defined class. Each stage must succeed before the next starts, since it
// reads the tables the previous one wrote.
ImportOutcome ASVSHELLMETHODS::ASV_IMPORT(const QString &productCode, bool deleteExisting)
{
    (void)productCode; // only this program's row of the maker's table is kept
    UserInterface &ui = UserInterface::current();
    ImportOutcome failed{ImportOutcome::Kind::Failed};
    INFO(QStringLiteral("Wählen Sie nun im folgenden Fenster die Excel-Tabelle (Stammdaten-Export aus ASV-BW) aus der "
                        "Sie die Daten einlesen wollen."));
    // No message here: each false return of OPEN_EXCEL has already shown its reason through fail.
    if (!OPEN_EXCEL())
        return failed;
    if (!mFileChosen) {
        INFO(QStringLiteral("Keine Excel-Tabelle ausgewählt.") + kCrLf + QStringLiteral("Datenimport wird abgebrochen."));
        return {};
    }
    const QString notPossible = QStringLiteral("Einlesen nicht möglich");
    // From here on each way out has to end the busy display.
    ui.busyStart(QStringLiteral("Daten einlesen"), QStringLiteral("Excel-Tabelle aus ASV-BW wird eingelesen!"));
    if (!FELDZUORDNUNGEINLESEN()) {
        ui.busyFinish();
        return failed;
    }
    // Without a single matched column DATEN_EINLESEN2 would append nothing but blank records.
    if (mHits == 0) {
        ui.busyFinish();
        ui.warning(notPossible, QStringLiteral("Es konnten keine Spalten aus der Tabelle zugeordnet werden. Vermutlich "
                                               "handelt es sich bei der Tabelle nicht um einen Stammdaten-Export aus ASV-BW."));
        return failed;
    }
    if (!POS2EINTRAGEN()) {
        ui.busyFinish();
        return failed;
    }
    if (std::optional<QString> e = DATEN_EINLESEN2()) {
        ui.busyFinish();
        ui.warning(notPossible, *e + kCrLf + kNothingImported);
        return failed;
    }

    // Rows without surname (blank rows at the end of a sheet among them)
    // go before the class check, so they cannot stop the import.
    std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(mFolders.dataFolder);
    QString undefined;
    bool anyUndefined = false;
    {
        dbf::DBSERVER work(workFile(kWork), false);
        if (!work.USED() || !LEERE_LOESCHEN(work)) {
            ui.busyFinish();
            ui.warning(notPossible, engineError(work, workFile(kWork)) + kCrLf + kNothingImported);
            return failed;
        }
        for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1)) {
            const QString klasse = work.FIELDGET(QStringLiteral("KLASSE")).toString();
            // When the class definitions cannot be read, the first row is treated as undefined and
            // stops the import. The search ends at the first such class, so the message names one
            // class even if several are undefined.
            if (!classes || !domain::findClassDefinition(*classes, klasse, domain::ClassMatch::Exact)) {
                undefined = klasse.trimmed();
                // A separate flag, because the class name itself may be blank and could not signal
                // the case.
                anyUndefined = true;
                break;
            }
        }
        // Closed before UEBERNAHME opens the same table again.
        work.CLOSE();
    }
    if (anyUndefined) {
        ui.warning(notPossible, QStringLiteral("Die einzulesenden Klassen MÜSSEN in ") + asvProgramName()
                                    + QStringLiteral(" definiert sein. Dies ist nicht bei allen Klassen der Fall -> "
                                                     "Abbruch. Klasse ")
                                    + undefined + QStringLiteral(" ist nicht definiert."));
        ui.busyFinish();
        return failed;
    }
    // The busy display is still running at this point; UEBERNAHME ends it on success and on
    // failure alike.
    return UEBERNAHME(asvProgramName(), deleteExisting);
}

// Completes the work table, checks its numbers against the candidates table and appends all rows
// in one change. Whatever can be checked beforehand is checked before the first barcode is drawn.
// With deleteExisting the present candidates are replaced, otherwise the new ones are added.
ImportOutcome ASVSHELLMETHODS::UEBERNAHME(const QString &programName, bool deleteExisting)
{
    (void)programName;
    UserInterface &ui = UserInterface::current();
    ImportOutcome outcome;
    // Common way out for errors: ends the busy display begun in ASV_IMPORT, shows the reason and
    // returns the outcome marked as failed.
    auto failed = [&](const QString &reason) {
        ui.busyFinish();
        ui.error(QStringLiteral("Fehler"), reason + kCrLf + kCrLf + kNothingImported);
        outcome.kind = ImportOutcome::Kind::Failed;
        return outcome;
    };
    const std::optional<QList<domain::ClassDefinition>> classes = domain::readClassDefinitions(mFolders.dataFolder);
    if (!classes)
        return failed(QStringLiteral("Die Datei KLASSEN.DBF kann nicht gelesen werden."));

    // --- the work table completed: class id and religion class
    MYDBSERVER work(workFile(kWork), false);
    if (!work.USED())
        return failed(engineError(work, workFile(kWork)));
    // Repeated here, so this method does not depend on an earlier pass over the table.
    if (!LEERE_LOESCHEN(work))
        return failed(engineError(work, workFile(kWork)));
    for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1)) {
        const domain::ClassDefinition *cls = domain::findClassDefinition(
            *classes, work.FIELDGET(QStringLiteral("KLASSE")).toString(), domain::ClassMatch::Exact);
        // cls is a null pointer for a class without a definition, and the id then becomes 0.
        work.FIELDPUT(QStringLiteral("ID_KLASSE"), cls ? cls->idKlasse : 0);
        // Lower case, because the comparison with the religion table is case-sensitive.
        const QString code = work.FIELDGET(QStringLiteral("REL_UNTER")).toString().toLower();
        work.FIELDPUT(QStringLiteral("RELUNTER"), code);
        // The first entry whose value begins the code wins, so a value that is the beginning of
        // another must stand after it in the table. Without a match RELUNTER keeps the lower-case
        // code and RELUNT_ID is not set.
        for (const data::AsvReligion &religion : data::asvReligions()) {
            if (beginsWith(code, religion.value)) {
                if (religion.shortText != religion.value)
                    work.FIELDPUT(QStringLiteral("RELUNTER"), religion.shortText);
                work.FIELDPUT(QStringLiteral("RELUNT_ID"), religion.id);
                break;
            }
        }
        if (work.lastError())
            return failed(engineError(work, workFile(kWork)));
    }
    // Written out before the second half of the method reads these records back for the transfer.
    if (!work.COMMIT())
        return failed(engineError(work, workFile(kWork)));

    // --- the candidates file; every value is checked against its field first
    MYDBSERVER candidates(mFolders.dataFolder + QStringLiteral("QVPW_HS.dbf"), true);
    if (!candidates.USED())
        return failed(engineError(candidates, QStringLiteral("Die Kandidatendatei QVPW_HS.DBF kann nicht geöffnet werden.")));
    // A work table field whose namesake in the candidates table is numeric, with that target's
    // width and decimals.
    struct NumericPair {
        int source;
        int width;
        int decimals;
        QString name;
    };
    QList<NumericPair> numeric;
    for (int s = 1; s <= work.FCOUNT(); ++s) {
        // Fields are matched by name, as the two tables need not share an order. A field without a
        // namesake is not checked.
        const int t = candidates.FIELDPOS(work.FIELDNAME(s));
        if (t == 0)
            continue;
        const QString type = candidates.FIELDINFO(dbf::DBS_TYPE, t).toString();
        if (type == QLatin1String("N") || type == QLatin1String("F"))
            numeric.append({s, candidates.FIELDINFO(dbf::DBS_LEN, t).toInt(), candidates.FIELDINFO(dbf::DBS_DEC, t).toInt(),
                            candidates.FIELDNAME(t)});
    }
    // Counts records of the work table, not rows of the sheet.
    int row = 0;
    for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1)) {
        ++row;
        for (const NumericPair &p : std::as_const(numeric)) {
            const QVariant value = work.FIELDGET(p.source);
            if (value.isNull() || !value.isValid())
                continue;
            // A number too long for its target stops the import before the candidates table is
            // changed: 1000 needs four places and does not fit a width of 3. Surname and class in
            // the message help to find the row.
            if (!dbf::fieldcodec::formatNumber(value.toDouble(), p.width, p.decimals))
                return failed(QStringLiteral("Der Wert %1 (Datensatz %2, %3 %4) passt nicht in das Feld %5 der Kandidatendatei.")
                                  .arg(value.toString())
                                  .arg(row)
                                  .arg(work.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(),
                                       work.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed(), p.name));
        }
    }

    // The counter may lag behind barcodes given out by hand or by an older
    // program: it is brought up to the highest one in use before drawing.
    if (!data::resetBarcodeCounter(mFolders.dataFolder))
        return failed(QStringLiteral("Der Barcode-Zähler kann nicht geprüft werden."));

    // --- each new candidate complete in one append; the present candidates
    // go (when confirmed) in the same change, all of it or nothing
    QList<quint32> rows;
    // The record numbers are collected first, so that the append can ask for row i in whatever
    // order and its count is known beforehand.
    for (bool moved = work.GOTOP(); moved && !work.ISEOF(); moved = work.SKIP(1))
        rows.append(work.RECNO());
    if (work.lastError())
        return failed(engineError(work, workFile(kWork)));
    // Worked out once, since the pairing of fields is the same for each row.
    const QList<std::pair<int, int>> pairs = matchingFields(candidates, work);
    const QString dataFolder = mFolders.dataFolder;
    LiveAppend append;
    append.count = int(rows.size());
    append.replace = deleteExisting;
    append.progressCaption = QStringLiteral("Schülerdaten übertragen");
    // Fills one new candidate from row i; a returned text is the reason for failure, nullopt means
    // done. The lambda refers to local variables, so it may be called only while this method is
    // running.
    append.fill = [&](int i) -> std::optional<QString> {
        dbf::DBSERVER &target = candidates;
        // The work table has one current record, so it must be placed on this row before the
        // fields are copied.
        if (!work.GOTO(rows[i]))
            return engineError(work, workFile(kWork));
        if (std::optional<QString> why = copyFields(target, work, pairs))
            return why;
        // An unknown code gives a null pointer, and the copied value then stays as it is.
        if (const data::SexCode *sex = data::importedSexCode(
                data::SexImport::AsvBw, target.FIELDGET(QStringLiteral("GESCHLECHT")).toString())) {
            target.FIELDPUT(QStringLiteral("GESCHLECHT"), sex->letter);
            target.FIELDPUT(QStringLiteral("SEX"), sex->sex);
        }
        const QString language = target.FIELDGET(QStringLiteral("SPRACHE1")).toString();
        for (const data::ForeignLanguage &l : data::foreignLanguages()) {
            // The first language whose letter begins the text wins. Without a match the copied
            // text stays and FR_SPR1_ID is not set here.
            if (beginsWith(language, l.letter)) {
                target.FIELDPUT(QStringLiteral("SPRACHE1"), l.name);
                target.FIELDPUT(QStringLiteral("FR_SPR1_ID"), l.id);
                break;
            }
        }
        // The window shows the birth date as text.
        if (target.FIELDGET(QStringLiteral("GEBURTSTAG")).toString().trimmed().isEmpty()) {
            const QDate born = target.FIELDGET(QStringLiteral("GEB_DATUM")).toDate();
            // A missing birth date leaves the text blank.
            if (born.isValid())
                target.FIELDPUT(QStringLiteral("GEBURTSTAG"), data::birthDateText(born));
        }
        target.FIELDPUT(QStringLiteral("NOQV"), true);
        // Drawn after the copy, so a row that fails to copy uses up no number.
        const std::optional<int> number = data::drawBarcode(dataFolder, QString::fromLatin1(data::kBarcodeMarkAsvImport));
        if (!number)
            return QStringLiteral("Es kann kein Barcode vergeben werden.");
        target.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(*number));
        return std::nullopt;
    };
    // Rows are filled and written inside this call; until it succeeds nothing is reported as
    // imported.
    if (std::optional<QString> why = appendWholeOrNothing(candidates, append))
        return failed(*why);
    candidates.CLOSE();
    work.CLOSE();

    INIFILE ini(workFile(kIni));
    // Stamped only after the append has succeeded. As readWorkbook blanks both entries, empty ones
    // mean that the last workbook read was not taken over. Their results are not checked, because
    // the candidates are stored by now.
    ini.WRITESTRING(QStringLiteral("Uebergabe"), QStringLiteral("Datum"), domain::dateText(domain::today()));
    ini.WRITESTRING(QStringLiteral("Uebergabe"), QStringLiteral("Uhrzeit"),
                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    ui.busyFinish();
    ui.information(QStringLiteral("Bitte beachten!"),
                   QStringLiteral("Die Datenübernahme ist beendet.") + kCrLf + kCrLf + QStringLiteral("WICHTIG:") + kCrLf
                       + QStringLiteral("Die aus ASV-BW eingelesenen Daten MÜSSEN im Fenster STAMMDATEN überprüft und "
                                        "eventuell ergänzt werden!"));
    outcome.kind = ImportOutcome::Kind::Imported;
    // Number of rows appended, without those removed for lack of a surname.
    outcome.count = int(rows.size());
    return outcome;
}

} // namespace transfer
