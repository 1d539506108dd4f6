/*
 * Turns a database table into an xlsx workbook and hands it to the desktop. All records are first
 * read into typed cells in memory, so a table that cannot be read fails before any file is
 * touched. The cells then go into a temporary workbook, which takes the final name only after it
 * was closed without error. SHOWEXCELALLGEMEIN supplies the table and the target path, shows
 * failures to the user and starts the spreadsheet program. A separate small function asks the
 * designer question.
 */
#include "spreadsheetexport.h"

#include "base/globalstore.h"
#include "domain/classlookups.h"
#include "domain/documentopener.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace domain {

namespace {

// Widest column the program sets; longer memo texts wrap in the program.
constexpr int kWidestColumn = 100;

// One value on its way from the table to the sheet. kind tells which of text, number and logical
// counts; the others keep their defaults.
struct Cell {
    enum Kind { Empty, Text, Number, Logical } kind = Empty;
    QString text;
    double number = 0;
    bool logical = false;

    // Characters the cell shows, for the column width.
    int shownLength() const
    {
        switch (kind) {
        case Text: {
            // A text of several lines is as wide as its longest line: "Ab", line feed, "Hallo"
            // gives 5, not 8.
            qsizetype longest = 0;
            for (const QString &line : text.split(u'\n'))
                longest = std::max(longest, line.size());
            return int(longest);
        }
        case Number:
            return int(QString::number(number).size());
        case Logical:
            return logical ? 4 : 6;  // WAHR, FALSCH
        case Empty:
            break;
        }
        return 0;
    }
};

// Chooses the kind by the field type, not by the variant's content, so all cells of a column have
// the same kind.
Cell cellOf(QChar type, const QVariant &value)
{
    Cell cell;
    switch (type.toUpper().unicode()) {
    case u'C':
        cell.kind = Cell::Text;
        cell.text = value.toString().trimmed();
        break;
    case u'M':
        // A cell breaks its lines at a line feed alone.
        cell.kind = Cell::Text;
        cell.text = value.toString();
        // Replaces the pairs first. If the single carriage returns went first, each pair would
        // become two line feeds and show an empty line.
        cell.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        break;
    case u'N':
    case u'F':
        cell.kind = Cell::Number;
        // A field without a valid value is written as 0, not left blank.
        cell.number = value.isValid() ? value.toDouble() : 0.0;
        break;
    case u'L':
        cell.kind = Cell::Logical;
        cell.logical = value.isValid() && value.toBool();
        break;
    case u'D':
        cell.kind = Cell::Text;
        cell.text = dateText(value.toDate());
        break;
    // Types without a case, including the null character of an unknown type, keep the kind Empty
    // and write nothing.
    default:
        break;
    }
    return cell;
}

// The reason of a failed workbook write in German: the system's reason where
// the file itself failed (a full disk), otherwise what went wrong.
QString xlsxErrorText(lxw_error error, int systemError)
{
    // The first group are failures on files, where the system's error number can tell more than
    // the library's code. systemError 0 means that no such number is known, so a general sentence
    // is used.
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return systemError != 0 ? systemerror::text(systemError)
                                : QStringLiteral("Die Datei konnte nicht geschrieben werden");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return systemerror::text(ENOMEM);
    default:
        return QStringLiteral("Die Tabelle kann so nicht gespeichert werden (Fehler %1)").arg(int(error));
    }
}

} // namespace

bool writeExportWorkbook(dbf::DBSERVER &server, const QString &path, QString *error)
{
    // Stores the reason if the caller wants one and returns false, so each failure below is a
    // single return statement.
    auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const int fieldCount = server.FCOUNT();
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> header;
    QList<QChar> types;
    // Field numbers of the server start at 1, while the lists built here start at 0. Field 1
    // therefore has its type at types.at(0) and its cell in column 0.
    for (int i = 1; i <= fieldCount; ++i) {
        Cell name;
        name.kind = Cell::Text;
        name.text = server.FIELDNAME(i);
        header.push_back(name);
        const QString type = server.FIELDINFO(dbf::DBS_TYPE, i).toString();
        types.append(type.isEmpty() ? QChar() : type.at(0));
    }
    rows.push_back(header);
    // ok holds the result of the latest move, GOTOP at first and SKIP afterwards, and is tested
    // before the record is read.
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return failed(QStringLiteral("Die Tabelle %1 kann nicht gelesen werden.").arg(server.fileName()));
        std::vector<Cell> row;
        row.reserve(size_t(fieldCount));
        for (int i = 1; i <= fieldCount; ++i)
            row.push_back(cellOf(types.at(i - 1), server.FIELDGET(i)));
        rows.push_back(std::move(row));
    }

    // The workbook is written beside its place and renamed over it when
    // complete, so an open earlier export is never half overwritten.
    const QFileInfo target(path);
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.QV-Export-XXXXXX.xlsx"));
    if (!temporary.open())
        return failed(QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2").arg(path, systemerror::text(temporary)));
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    // Closes the handle because the library opens the file itself by name. The object stays in
    // scope, and the file with its unique name stays on disk.
    temporary.close();

    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook)
        return failed(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(path));
    QByteArray title = QByteArray(kExportTitle);
    lxw_doc_properties properties = {};
    properties.title = title.data();
    workbook_set_properties(workbook, &properties);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, kExportSheetName);
    std::vector<int> widths(size_t(fieldCount), 0);
    lxw_error status = LXW_NO_ERROR;
    // Row 0 is the header, so field names count towards the column widths too. Both loops end at
    // the first error, which status keeps for the message.
    for (size_t r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < fieldCount && status == LXW_NO_ERROR; ++c) {
            const Cell &cell = rows[r][size_t(c)];
            widths[size_t(c)] = std::max(widths[size_t(c)], cell.shownLength());
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            switch (cell.kind) {
            case Cell::Text:
                // An empty text writes no cell at all.
                if (!cell.text.isEmpty())
                    status = worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
                break;
            case Cell::Number:
                status = worksheet_write_number(sheet, row, col, cell.number, nullptr);
                break;
            case Cell::Logical:
                status = worksheet_write_boolean(sheet, row, col, cell.logical ? 1 : 0, nullptr);
                break;
            case Cell::Empty:
                break;
            }
        }
    }
    // One character is added as a margin, up to the limit: a longest text of 9 gives width 10, one
    // of 250 gives 100.
    for (int c = 0; c < fieldCount && status == LXW_NO_ERROR; ++c)
        status = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                      std::min(widths[size_t(c)] + 1, kWidestColumn), nullptr);
    // Must run even after an earlier error, because closing also frees the workbook. The file is
    // only put together here, so problems such as a full disk may first show in this result. An
    // earlier error takes precedence over it.
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(QFile::decodeName(temporaryName));
        return failed(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, xlsxErrorText(status, errno)));
    }
    std::error_code renameError;
    // Replaces an existing export in one step. With the error code argument a failure is reported
    // in renameError instead of being thrown; the temporary file is then removed and the old
    // export stays.
    std::filesystem::rename(temporaryName.constData(), QFile::encodeName(path).constData(), renameError);
    if (renameError) {
        QFile::remove(QFile::decodeName(temporaryName));
        return failed(QStringLiteral("Die Datei %1 kann nicht gespeichert werden: %2")
                          .arg(path, QString::fromStdString(renameError.message())));
    }
    return true;
}

bool SHOWEXCELALLGEMEIN()
{
    UserInterface &ui = UserInterface::current();
    const QString folder = globalText(QStringLiteral("CINIPFAD"));
    if (folder.isEmpty()) {
        ui.error(QStringLiteral("Fehler"), QStringLiteral("Der Ordner der Exporttabelle ist nicht bekannt."));
        return false;
    }
    QString error;
    const QString tempFolder = pathresolver::resolveIn(folder, QStringLiteral("QV_TEMP"));
    // mkpath also succeeds when the folder already exists, so repeated exports pass here.
    if (!QDir().mkpath(tempFolder)) {
        ui.error(QStringLiteral("Fehler"), QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(tempFolder));
        return false;
    }
    const QString workbook = pathresolver::resolveIn(tempFolder, QString::fromLatin1(kExportWorkbook));
    {
        // The table object lives only in this block and is gone before the spreadsheet program
        // starts.
        dbf::DBSERVER table(pathresolver::resolveIn(folder, QString::fromLatin1(kExportTable)), true, true);
        if (!table.USED()) {
            ui.error(QStringLiteral("Fehler"), table.lastError()->message);
            return false;
        }
        if (!writeExportWorkbook(table, workbook, &error)) {
            ui.error(QStringLiteral("Fehler"), error);
            return false;
        }
    }
    // At this point the workbook is complete and stays on disk. A failed start is therefore only a
    // warning, with the text for the written document added, though the function still returns
    // false.
    if (!DocumentOpener::current().open(workbook)) {
        ui.warning(QStringLiteral("Fehler"), QStringLiteral("Tabellenkalkulation konnte nicht gestartet werden!")
                                                 + documentWrittenTo(workbook));
        return false;
    }
    return true;
}

// Every answer other than Yes gives 0.
int AUSGABEDESIGNERJANEIN()
{
    return UserInterface::current().question(QString(), QStringLiteral("Designer?"), UserInterface::Answer::Yes)
            == UserInterface::Answer::Yes
        ? 1
        : 0;
}

} // namespace domain
