/*
 * Checks the workbook reader from file to rows: the fixture tests make or copy a file in a
 * temporary directory, most open it with PRN_E_GETDATA, and they compare ok(), errorText() and
 * EXCELDATEN() with literals. The files come from python3 scripts (openpyxl, xlwt), from
 * libxlsxwriter, from zips put together by hand, and from raw bytes or fixtures. The .xls tests
 * also call xlsActiveSheet and readXlsInChild directly. Two of them exchange the helper program
 * through the environment variable QVPRUEF_XLS_READER; it belongs to the whole process, so it has
 * to be set back before another test reads an .xls file.
 */
#include "platform/office/workbookreader.h"
#include "platform/office/workbookwriter.h"
#include "platform/office/xlsactivesheet.h"
#include "platform/office/xlschild.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

using office::CELLSTR;
using office::PRN_E_GETDATA;
using office::SheetRows;

namespace {

// googletest builds a new fixture for each test, so each starts with an empty directory that is
// deleted when the test ends. That is why two tests can both write a corner.xlsx.
class WorkbookReader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Only builds the name and creates nothing; the cases for a missing workbook and a missing
    // helper rely on that.
    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs a python3-openpyxl script; "OUT" in it is the file to write.
    QString openpyxl(const QString &name, const QString &body)
    {
        const QString file = path(name);
        // The body finds datetime, openpyxl and OUT already defined and has to start at the left
        // margin. arg() works on the prefix alone, so a %1 in the body is left for the caller to
        // fill in, as the test for the active .xls sheet does.
        const QString script = QStringLiteral("import datetime, openpyxl\nOUT = %1\n").arg(pyString(file)) + body;
        QProcess p;
        // The script is passed as one argument without a shell, so its quotes and line breaks need
        // no escaping.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a QString. After a failed script the path is still returned, and
        // the test goes on to fail at the reader as well.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return file;
    }
    // A raw Python literal keeps backslashes in the path as they are. The path must not contain a
    // single quote, which would end the literal.
    static QString pyString(const QString &s) { return QStringLiteral("r'") + s + u'\''; }

    // A zip whose parts are given by hand, for what writers never produce.
    QString handZip(const QString &name, const QList<QPair<QString, QByteArray>> &parts)
    {
        const QString file = path(name);
        int err = 0;
        // With both flags libzip starts from an empty archive, whether or not a file of that name
        // exists.
        zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(z, nullptr);
        for (const auto &p : parts) {
            // libzip reads the buffer only in zip_close and then releases it with free(), as the
            // last argument 1 of zip_source_buffer asks. So each part needs its own copy from
            // malloc. An empty part still allocates one byte, since malloc(0) may return null, but
            // is added with its true length 0.
            void *copy = malloc(size_t(qMax<qsizetype>(1, p.second.size())));
            memcpy(copy, p.second.constData(), size_t(p.second.size()));
            zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(p.second.size()), 1);
            zip_file_add(z, p.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        }
        // The archive is compressed and written here; before this call there is no finished file
        // to open.
        EXPECT_EQ(zip_close(z), 0);
        return file;
    }

    // A minimal workbook around one sheet part.
    QString sheetZip(const QString &name, const QByteArray &sheet, const QByteArray &shared = {},
                     const QByteArray &workbookPr = {})
    {
        // The reader's path through the package: workbook.xml names the sheet by rId1, and the
        // relationships part turns rId1 into worksheets/sheet1.xml, relative to xl/. There is no
        // content types part, and the tests that expect ok() show that the reader does without
        // one.
        QList<QPair<QString, QByteArray>> parts{
            {QStringLiteral("xl/workbook.xml"),
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 + workbookPr + "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
        // Without shared strings the part is left out altogether, and such workbooks have to open
        // too. No relationship points to the part, so the reader has to find it by its fixed name.
        if (!shared.isEmpty())
            parts.append({QStringLiteral("xl/sharedStrings.xml"), shared});
        return handZip(name, parts);
    }
};

// Columns count from 1 in a base 26 that has no zero digit: 52 is 1*26+26 and gives AZ, 53 is
// 2*26+1 and gives BA, 702 is 26*26+26 and gives ZZ. Row 0 means the column letters alone. A
// column outside 1 to 702 gives an empty string even when the row is valid.
TEST(CellReference, ColumnsAndRows)
{
    const struct { int col; int row; const char *ref; } cases[] = {
        {1, 0, "A"}, {26, 0, "Z"}, {27, 0, "AA"}, {52, 0, "AZ"}, {53, 0, "BA"}, {78, 0, "BZ"},
        {79, 0, "CA"}, {676, 0, "YZ"}, {677, 0, "ZA"}, {702, 0, "ZZ"}, {3, 7, "C7"}, {702, 65536, "ZZ65536"},
        {0, 0, ""}, {0, 5, ""}, {-1, 3, ""}, {703, 0, ""}, {703, 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CELLSTR(c.col, c.row), QString::fromLatin1(c.ref)) << c.col;
}

// The 1900 system counts a 29 February 1900 that did not exist, as serial 60: 59 is 28 February,
// 61 is 1 March, and 31 December is 366 instead of 365. The 1904 system starts with 0 on 1 January
// 1904, so the same day is 1462 lower there (40171 and 38709). A time of day is dropped, and a
// negative serial gives an empty text.
TEST(CellReference, SerialDatesInBothSystems)
{
    const struct { double serial; bool s1904; const char *text; } cases[] = {
        {40171, false, "24.12.2009"}, {1, false, "01.01.1900"}, {59, false, "28.02.1900"},
        {61, false, "01.03.1900"}, {366, false, "31.12.1900"}, {38709, true, "24.12.2009"},
        {0, true, "01.01.1904"}, {40171.75, false, "24.12.2009"}, {-1, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(office::serialDateText(c.serial, c.s1904), QString::fromLatin1(c.text)) << c.serial;
    // Whole numbers come out without decimals, and others with a point, not with the German comma.
    EXPECT_EQ(office::numberText(42.0), QStringLiteral("42"));
    EXPECT_EQ(office::numberText(-3.0), QStringLiteral("-3"));
    EXPECT_EQ(office::numberText(2.5), QStringLiteral("2.5"));
}

// Each kind of cell becomes text: dates in German form, booleans as WAHR and FALSCH, and a cell
// without a value as an empty string. Short rows are filled up to the width of the widest, here 7
// columns. The escape _x0041_ stands for the character U+0041, so x_x0041_y is read as xAy. In
// openpyxl wb.active counts from 0, so 1 is the sheet Daten.
TEST_F(WorkbookReader, CellKindsFromOpenpyxl)
{
    // Second sheet active, 1904 date system off; an empty cell in the middle,
    // the used range ends at the last value even with styled blank rows below.
    const QString file = openpyxl(QStringLiteral("kinds.xlsx"), QStringLiteral(
        "wb = openpyxl.Workbook()\n"
        "wb.active['A1'] = 'ignored'\n"
        "ws = wb.create_sheet('Daten')\n"
        "ws.append(['Name', 'Zahl', 'Dezimal', 'Datum', 'Logisch', 'Leer', 'Formel'])\n"
        "ws.append(['Müller Ş', 7, 2.25, datetime.date(2009, 12, 24), True, None, '=1+1'])\n"
        "ws['G2'].value = '=1+1'\n"
        "ws.append(['x_x0041_y', 1e3, -0.5, datetime.date(1900, 3, 1), False, None, None])\n"
        "ws['A10'].font = openpyxl.styles.Font(bold=True)\n"
        "wb.active = 1\n"
        "wb.save(OUT)\n"));
    PRN_E_GETDATA reader(file);
    ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
    const SheetRows expected{
        {"Name", "Zahl", "Dezimal", "Datum", "Logisch", "Leer", "Formel"},
        // openpyxl keeps no cached formula result: the formula cell is empty.
        {"Müller Ş", "7", "2.25", "24.12.2009", "WAHR", "", ""},
        {"xAy", "1000", "-0.5", "01.03.1900", "FALSCH", "", ""},
    };
    EXPECT_EQ(reader.EXCELDATEN(), expected);
    EXPECT_FALSE(reader.singleCell());
}

// Unlike openpyxl, libxlsxwriter stores a result with each formula, and that result is what the
// reader returns: 42, not =2*21.
TEST_F(WorkbookReader, XlsxwriterFormulaResultsAndDates)
{
    const QString file = path(QStringLiteral("w.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    // A date is stored as a plain serial number; only the number format of its cell tells the
    // reader to show it as a date.
    format_set_num_format(date, "dd.mm.yyyy");
    worksheet_write_string(ws, 0, 0, "Kopf", nullptr);
    worksheet_write_formula_num(ws, 1, 0, "=2*21", nullptr, 42);
    lxw_datetime dt = {2009, 12, 24, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 1, &dt, date);
    // Rows and columns count from 0 here, so this is C3. It is the only cell in column C and makes
    // all three rows three columns wide.
    worksheet_write_boolean(ws, 2, 2, 1, nullptr);
    worksheet_write_formula_str(ws, 2, 0, "=\"a\"&\"b\"", nullptr, "ab");
    // The file is written only on closing, which also frees the workbook, so the reader has to
    // come after it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    PRN_E_GETDATA reader(file);
    ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
    const SheetRows expected{{"Kopf", "", ""}, {"42", "24.12.2009", ""}, {"ab", "", "WAHR"}};
    EXPECT_EQ(reader.EXCELDATEN(), expected);
}

// The workbook itself says which date system it uses. Here 24.12.2009 is stored as 38709; read in
// the 1900 system that would be 23.12.2005, 1462 days too early. The second date is serial 1,
// which would turn into 01.01.1900.
TEST_F(WorkbookReader, DatesIn1904System)
{
    const QString file = openpyxl(QStringLiteral("mac.xlsx"), QStringLiteral(
        "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
        "wb = openpyxl.Workbook()\n"
        "wb.epoch = CALENDAR_MAC_1904\n"
        "ws = wb.active\n"
        "ws.append([datetime.date(2009, 12, 24), datetime.date(1904, 1, 2)])\n"
        "wb.save(OUT)\n"));
    PRN_E_GETDATA reader(file);
    ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
    EXPECT_EQ(reader.EXCELDATEN(), SheetRows({{"24.12.2009", "02.01.1904"}}));
}

TEST_F(WorkbookReader, SameTableFromXlsxAndXls)
{
    // One table written by both writers gives the same rows; FreeXL's ISO
    // dates come out as German dates.
    const QString table = QStringLiteral(
        "rows = [['Klasse', 'Name', 'Geburtsdatum', 'Nr'], ['9a', 'Müller', datetime.date(2009, 12, 24), 12],"
        " ['9b', 'Öz', datetime.date(2010, 1, 2), 2.5], [None, None, None, None]]\n");
    const QString xlsx = openpyxl(QStringLiteral("t.xlsx"), table + QStringLiteral(
        "wb = openpyxl.Workbook()\n"
        "for r in rows[:3]: wb.active.append(r)\n"
        "wb.active['C2'].number_format = 'DD.MM.YYYY'\n"
        "wb.active['C3'].number_format = 'DD.MM.YYYY'\n"
        "wb.save(OUT)\n"));
    // The number format on the date cells is what lets FreeXL report them as dates and not as
    // numbers. The last write puts an empty but formatted cell into B6; it must not lengthen the
    // result, which ends with row 3 as in the .xlsx file.
    const QString xls = openpyxl(QStringLiteral("t.xls"), table + QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook()\n"
        "ws = wb.add_sheet('Daten')\n"
        "style = xlwt.easyxf(num_format_str='DD.MM.YYYY')\n"
        "for r, row in enumerate(rows[:3]):\n"
        "    for c, v in enumerate(row):\n"
        "        ws.write(r, c, v, style if isinstance(v, datetime.date) else xlwt.Style.default_style)\n"
        "ws.write(5, 1, '', xlwt.easyxf('font: bold on'))\n"
        "wb.save(OUT)\n"));
    const SheetRows expected{{"Klasse", "Name", "Geburtsdatum", "Nr"},
                             {"9a", "Müller", "24.12.2009", "12"},
                             {"9b", "Öz", "02.01.2010", "2.5"}};
    PRN_E_GETDATA a(xlsx);
    ASSERT_TRUE(a.ok()) << a.errorText().toStdString();
    EXPECT_EQ(a.EXCELDATEN(), expected);
    PRN_E_GETDATA b(xls);
    ASSERT_TRUE(b.ok()) << b.errorText().toStdString();
    EXPECT_EQ(b.EXCELDATEN(), expected);
}

TEST_F(WorkbookReader, TheActiveSheetOfAnXlsWorkbook)
{
    // Three sheets, the last with a name outside Latin-1; each holds its own
    // name in A1. The sheet that was active when saved is read.
    const struct {
        int active;
        const char *a1;
    } cases[] = {{0, "Leer"}, {1, "Daten"}, {2, "Şube Ä"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.active);
        // The %1 in the script is the sheet index, counted from 0, that xlwt marks as active. As
        // each title is also the text of A1, the rows show which sheet was read.
        const QString file = openpyxl(QStringLiteral("active%1.xls").arg(c.active), QStringLiteral(
            "import xlwt\n"
            "wb = xlwt.Workbook(encoding='utf-8')\n"
            "for title in ['Leer', 'Daten', 'Şube Ä']:\n"
            "    wb.add_sheet(title).write(0, 0, title)\n"
            "wb.set_active_sheet(%1)\n"
            "wb.save(OUT)\n").arg(c.active));
        PRN_E_GETDATA reader(file);
        ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
        EXPECT_EQ(reader.EXCELDATEN(), SheetRows({{QString::fromUtf8(c.a1)}}));
        // The same bytes go to xlsActiveSheet directly, so a wrong choice of sheet can be told
        // apart from a wrong reading of its cells.
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        // The result is optional, so it is asserted before it is dereferenced. The index equals
        // the one given to xlwt, as all three sheets are worksheets.
        const std::optional<office::XlsActiveSheet> active = office::xlsActiveSheet(raw.readAll());
        ASSERT_TRUE(active);
        EXPECT_EQ(active->name, QString::fromUtf8(c.a1));
        EXPECT_EQ(active->worksheet, c.active);
    }
}

TEST_F(WorkbookReader, DamagedXlsWorkbooksNeverReadOutside)
{
    const QString file = openpyxl(QStringLiteral("fuzz.xls"), QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook()\n"
        "for title in ['Eins', 'Zwei']:\n"
        "    wb.add_sheet(title).write(0, 0, title)\n"
        "wb.set_active_sheet(1)\n"
        "wb.save(OUT)\n"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray original = raw.readAll();
    // Makes sure that the undamaged bytes do yield an answer; otherwise the rounds below would
    // start from a file that is turned down at once.
    ASSERT_EQ(office::xlsActiveSheet(original)->name, QStringLiteral("Zwei"));
    // Cut short, or with bytes of the header, the tables and the workbook
    // stream changed: an answer or none, and never a read outside the file.
    QRandomGenerator random(8);
    // Changed bytes may still give a valid answer, such as another sheet name, so the result is
    // dropped and what counts is that the call returns.
    for (int round = 0; round < 2000; ++round) {
        // Every fourth round keeps only a beginning of the file, from 0 bytes up to one less than
        // the whole.
        QByteArray damaged = round % 4 == 0 ? original.left(random.bounded(original.size())) : original;
        // Every third round damages only the first 512 bytes, so that the header is hit far more
        // often than by chance. Round 4 is cut and damaged anywhere, round 3 is whole with a
        // damaged header, round 12 is both cut and damaged in the header.
        const int region = round % 3 == 0 ? 512 : int(damaged.size());
        // Changes 1 to 6 bytes. A cut file may be empty and have no byte to change, or be shorter
        // than the region, hence the check here and the qMin in the next line.
        for (int flips = 1 + random.bounded(6); flips > 0 && !damaged.isEmpty(); --flips)
            damaged[random.bounded(qMin(region, int(damaged.size())))] = char(random.bounded(256));
        (void)office::xlsActiveSheet(damaged);
    }
    // No bytes at all, and 4096 bytes without a valid header, both have to give no answer.
    EXPECT_FALSE(office::xlsActiveSheet(QByteArray()));
    EXPECT_FALSE(office::xlsActiveSheet(QByteArray(4096, '\xff')));
}

// Files on which FreeXL reads out of bounds (found by fuzzing): a stack
// over-read through iconv and a read past the heap. The child process that
// runs FreeXL dies of them; the program refuses the file with the usual
// text and reads the next workbook as ever.
TEST_F(WorkbookReader, XlsFilesThatBreakFreeXlAreRefusedAndTheProgramLives)
{
    // Written once and read again after each bad file, to show that a child that died leaves
    // nothing behind that disturbs the next one.
    const QString good = openpyxl(QStringLiteral("gut.xls"), QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook()\n"
        "wb.add_sheet('Daten').write(0, 0, 'lebt')\n"
        "wb.save(OUT)\n"));
    for (const char *name : {"freexl-iconv-overread.xls", "freexl-segv.xls"}) {
        SCOPED_TRACE(name);
        // QV_TEST_FIXTURES has to be a string literal set by the build, since it is joined with
        // the next literal at compile time.
        const QString fixture = QStringLiteral(QV_TEST_FIXTURES "/office/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFile::exists(fixture));
        // The reader gets a copy in the temporary directory, so the fixture itself is not touched.
        // The message below quotes the file name without its directory.
        const QString copy = path(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(fixture, copy));
        PRN_E_GETDATA reader(copy);
        EXPECT_FALSE(reader.ok());
        EXPECT_EQ(reader.errorText(),
                  QStringLiteral("Die Datei \"%1\" ist keine lesbare Excel-Arbeitsmappe.").arg(QString::fromLatin1(name)));
        // A refused file gives no rows at all, whereas an empty sheet gives one row with one empty
        // cell.
        EXPECT_TRUE(reader.EXCELDATEN().isEmpty());
        PRN_E_GETDATA after(good);
        ASSERT_TRUE(after.ok()) << after.errorText().toStdString();
        EXPECT_EQ(after.EXCELDATEN(), SheetRows({{"lebt"}}));
    }
}

// The child's limits: output beyond what the parent reads back, and a
// helper that cannot be started, end as refused files.
TEST_F(WorkbookReader, XlsChildLimitsEndInARefusal)
{
    const QString file = openpyxl(QStringLiteral("viel.xls"), QStringLiteral(
        "import xlwt\n"
        "wb = xlwt.Workbook()\n"
        "ws = wb.add_sheet('Daten')\n"
        "for r in range(200):\n"
        "    ws.write(r, 0, 'Zeile %d' % r)\n"
        "wb.save(OUT)\n"));
    // The 200 texts, Zeile 0 to Zeile 199, have 1690 characters between them, so the output cannot
    // fit into 1000 bytes. The other limits keep their defaults.
    office::XlsChildLimits small;
    small.outputBytes = 1000;
    EXPECT_EQ(office::readXlsInChild(file, 0, QString(), small).kind, office::XlsChildResult::Kind::TooLarge);
    // The same file and sheet under the default limits is read, which shows that the refusal above
    // came from the output limit alone.
    const office::XlsChildResult whole = office::readXlsInChild(file, 0, QString());
    ASSERT_EQ(whole.kind, office::XlsChildResult::Kind::Read);
    int cells = 0;
    // The callback counts the cell and returns true in one expression, as the count is positive
    // after the increment.
    EXPECT_TRUE(office::forEachXlsCell(whole.output, [&](quint32, quint16, char, QByteArrayView) { return ++cells > 0; }));
    EXPECT_EQ(cells, 200);
    // Cut anywhere, the output is refused, never read past its end.
    for (qsizetype cut = 0; cut < whole.output.size(); cut += 7)
        EXPECT_FALSE(office::forEachXlsCell(whole.output.left(cut), [](quint32, quint16, char, QByteArrayView) { return true; }))
            << cut;

    // Kept so that it can be set back, since the variable outlives this test.
    const QByteArray saved = qgetenv("QVPRUEF_XLS_READER");
    qputenv("QVPRUEF_XLS_READER", QFile::encodeName(path(QStringLiteral("fehlt"))));
    // The constructor already starts the helper and reads the file: the variable is set back
    // before ok() is asked, and the failure must have been recorded by then.
    PRN_E_GETDATA missing(file);
    qputenv("QVPRUEF_XLS_READER", saved);
    EXPECT_FALSE(missing.ok());
    // A helper that does not start has a message of its own that speaks of the program, so the
    // user does not take the workbook for a broken one.
    EXPECT_TRUE(missing.errorText().startsWith(QStringLiteral("Die Arbeitsmappe \"viel.xls\" kann nicht gelesen werden: das Programm")))
        << missing.errorText().toStdString();
}

// Stand-ins for the helper that crash, hang, spin, flood or lie: each ends
// as a refused file, within the limits given.
TEST_F(WorkbookReader, AChildThatCrashesHangsOrFloodsIsARefusedFile)
{
    office::XlsChildLimits limits;
    limits.wallSeconds = 2;
    limits.cpuSeconds = 1;
    limits.outputBytes = 4096;
    using Kind = office::XlsChildResult::Kind;
    // The sleeping helper uses no processor time, so only the wall clock can end it, while the
    // endless loop also runs into the limit of one CPU second. The flood repeats a valid first
    // line of 7 bytes and passes 4096 bytes in its 586th line, so it is refused for its size. Exit
    // codes 10, 11 and 12 stand for no workbook, encrypted and no sheet. A cell record that breaks
    // off is a failure, but the first line followed by E is a complete output without cells.
    const struct {
        const char *name;
        const char *script;
        Kind kind;
    } cases[] = {
        {"crash", "kill -SEGV $$", Kind::Failed},
        {"hang", "exec sleep 600", Kind::Failed},
        {"spin", "while :; do :; done", Kind::Failed},
        {"flood", "exec yes QVXLS1", Kind::TooLarge},
        {"half", "printf 'QVXLS1\\nC'", Kind::Failed},
        {"encrypted", "exit 11", Kind::Encrypted},
        {"no sheet", "exit 12", Kind::NoSheet},
        {"refused", "exit 10", Kind::NotWorkbook},
        {"empty", "printf 'QVXLS1\\nE'", Kind::Read},
    };
    const QString input = path(QStringLiteral("egal.xls"));
    QFile(input).open(QIODevice::WriteOnly);
    const QByteArray saved = qgetenv("QVPRUEF_XLS_READER");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The blank in a case name becomes a hyphen, so "no sheet" runs as helper-no-sheet.
        const QString helper = path(QStringLiteral("helper-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        QFile script(helper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        // The script has to be closed before it is run: its text must have reached the disk, and
        // Linux does not execute a file that is still open for writing.
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Set anew in each round, because the helper is looked up when a file is read.
        qputenv("QVPRUEF_XLS_READER", QFile::encodeName(helper));
        const office::XlsChildResult result = office::readXlsInChild(input, -1, QString(), limits);
        EXPECT_EQ(result.kind, c.kind);
        // Output is handed on only after a complete run. The flood and the broken-off record did
        // send bytes, but the caller must not see them.
        if (c.kind != Kind::Read) {
            EXPECT_TRUE(result.output.isEmpty());
        }
    }
    qputenv("QVPRUEF_XLS_READER", saved);
}

TEST_F(WorkbookReader, SharedInlineRichAndErrorCells)
{
    // The second entry joins its runs to "Rich ", with the trailing blank kept and the phonetic
    // text in rPh left out. In the third, _x0009_ becomes a tab.
    const QByteArray shared =
        "<sst><si><t>Eins</t></si><si><r><t>Ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch </t></r>"
        "<rPh><t>phon</t></rPh></si><si><t>Tab_x0009_X</t></si></sst>";
    // Covers the ways a cell can hold text: an index into the shared strings, inline runs, and the
    // stored text of a formula. Error cells read as empty: B2 leaves a gap, while D2 at the end of
    // its row adds no fourth column. A3 has no value and adds no row.
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>In</t></r>"
        "<r><t>line</t></r></is></c><c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"C2\" t=\"str\"><f>x</f><v>Form</v></c>"
        "<c r=\"D2\" t=\"e\"><v>#N/A</v></c></row><row r=\"3\"><c r=\"A3\"/></row></sheetData></worksheet>";
    PRN_E_GETDATA reader(sheetZip(QStringLiteral("s.xlsx"), sheet, shared));
    ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
    const SheetRows expected{{"Eins", "Rich ", "Tab\tX"}, {"Inline", "", "Form"}};
    EXPECT_EQ(reader.EXCELDATEN(), expected);
}

TEST_F(WorkbookReader, SingleCellAndEmptySheet)
{
    PRN_E_GETDATA one(sheetZip(QStringLiteral("one.xlsx"),
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData></worksheet>"));
    ASSERT_TRUE(one.ok());
    EXPECT_TRUE(one.singleCell());
    EXPECT_EQ(one.EXCELDATEN(), SheetRows({{"5"}}));
    // A sheet without cells is a valid workbook and counts as a single cell, with one empty text
    // as its content.
    PRN_E_GETDATA empty(sheetZip(QStringLiteral("empty.xlsx"), "<worksheet><sheetData/></worksheet>"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.singleCell());
    EXPECT_EQ(empty.EXCELDATEN(), SheetRows({{""}}));
    // A single used cell away from A1 still yields the block from A1.
    PRN_E_GETDATA far(sheetZip(QStringLiteral("far.xlsx"),
        "<worksheet><sheetData><row r=\"2\"><c r=\"B2\"><v>1.5</v></c></row></sheetData></worksheet>"));
    ASSERT_TRUE(far.ok());
    EXPECT_EQ(far.EXCELDATEN(), SheetRows({{"", ""}, {"", "1.5"}}));
}

// Each input has to end in a German message that names the cause and in no rows, even where some
// cells could have been read before the fault.
TEST_F(WorkbookReader, HostileAndDamagedInputsEndInGermanErrors)
{
    const QByteArray okSheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    QFile text(path(QStringLiteral("text.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Name;Vorname\nA;B\n");
    text.close();
    QFile empty(path(QStringLiteral("empty.xlsx")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString good = sheetZip(QStringLiteral("good.xlsx"), okSheet);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();
    // The directory of a zip stands at its end, so the first half of a good workbook has lost it.
    QFile cut(path(QStringLiteral("cut.xlsx")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() / 2));
    cut.close();
    QFile fakeOle(path(QStringLiteral("fake.xls")));
    ASSERT_TRUE(fakeOle.open(QIODevice::WriteOnly));
    fakeOle.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    fakeOle.close();
    // A workbook with a password is stored in an OLE container and not in a zip, so this .xlsx has
    // to be reported as encrypted. The .xls above starts with the same 8 bytes but counts as
    // unreadable.
    QFile encrypted(path(QStringLiteral("secret.xlsx")));
    ASSERT_TRUE(encrypted.open(QIODevice::WriteOnly));
    encrypted.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    encrypted.close();

    // Each entity repeats the one below it, so a short part could grow into a long text. The part
    // has to be refused as damaged, not expanded into the cell.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
                      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>";
    // If this entity were resolved, the text of a local file would end up in cell A1. It too has
    // to be refused as damaged.
    QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>";
    const auto rows = [](const QByteArray &inner) {
        return "<worksheet><sheetData>" + inner + "</sheetData></worksheet>";
    };
    // Lowers only the column limit; rows and cells keep their defaults. Column IV is 9*26+22 =
    // 256, so it would pass under the defaults and fails here against 254.
    office::WorkbookLimits asv;
    asv.columns = 254;
    // The text is a part of the expected message, and rows without limits of their own use the
    // defaults. Numbers must not wrap: the row after 2147483647 is reported as 2147483648, and the
    // text index 99999999999 must not turn into a valid one. Row, column and cell limits apply
    // separately: ZZ100000 keeps to 100000 rows and 702 columns, but its 70200000 cells exceed
    // 5000000. AAA is column 703, one past ZZ.
    const struct { QString file; const char *contains; office::WorkbookLimits limits = {}; } cases[] = {
        {path(QStringLiteral("missing.xlsx")), "nicht vorhanden"},
        {text.fileName(), "keine lesbare Excel-Arbeitsmappe"},
        {empty.fileName(), "keine lesbare Excel-Arbeitsmappe"},
        {cut.fileName(), "keine lesbare Excel-Arbeitsmappe"},
        {fakeOle.fileName(), "keine lesbare Excel-Arbeitsmappe"},
        {encrypted.fileName(), "verschlüsselt"},
        {handZip(QStringLiteral("nosheet.xlsx"), {{QStringLiteral("a.txt"), "x"}}), "fehlt der Teil xl/workbook.xml"},
        {handZip(QStringLiteral("nopart.xlsx"),
                 {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/></Relationships>"}}),
         "fehlt der Teil xl/worksheets/s.xml"},
        {sheetZip(QStringLiteral("index.xlsx"),
                  "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99999999999</v></c></row></sheetData></worksheet>",
                  "<sst><si><t>a</t></si></sst>"),
         "verweist auf einen fehlenden Text"},
        {sheetZip(QStringLiteral("bomb.xlsx"), bomb), "beschädigt"},
        {sheetZip(QStringLiteral("external.xlsx"), external), "beschädigt"},
        {sheetZip(QStringLiteral("badxml.xlsx"), "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"), "beschädigt"},
        {sheetZip(QStringLiteral("huge.xlsx"),
                  "<worksheet><sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>"),
         "zu groß"},
        {sheetZip(QStringLiteral("wide.xlsx"),
                  "<worksheet><sheetData><row r=\"1\"><c r=\"AAA1\"><v>1</v></c></row></sheetData></worksheet>"),
         "zu groß"},
        {handZip(QStringLiteral("escape.xlsx"),
                 {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships><Relationship Id=\"rId1\" Target=\"../../etc/passwd\"/></Relationships>"}}),
         "beschädigt"},
        // The largest row number, then a row that counts on from it.
        {sheetZip(QStringLiteral("lastrow.xlsx"),
                  rows("<row r=\"2147483647\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")),
         "zu groß: es hat 2147483648 Zeilen, eingelesen werden können höchstens 100000."},
        {sheetZip(QStringLiteral("hugerow.xlsx"), rows("<row r=\"99999999999999999999\"><c><v>1</v></c></row>")),
         "beschädigt"},
        {sheetZip(QStringLiteral("hugeref.xlsx"), rows("<row><c r=\"A99999999999999999999\"><v>1</v></c></row>")),
         "beschädigt"},
        // One cell at ZZ100000 would make a grid of 70 million cells.
        {sheetZip(QStringLiteral("corner.xlsx"), rows("<row r=\"100000\"><c r=\"ZZ100000\"><v>1</v></c></row>")),
         "zu groß: es hat 100000 Zeilen und 702 Spalten, eingelesen werden können höchstens 5000000 Zellen."},
        // The caller's limits: the transfer table has 254 columns.
        {sheetZip(QStringLiteral("asv.xlsx"), rows("<row><c r=\"A1\"><v>1</v></c><c r=\"IV1\"><v>1</v></c></row>")),
         "zu groß: es hat 256 Spalten, eingelesen werden können höchstens 254.", asv},
        {sheetZip(QStringLiteral("deep.xlsx"), rows("<row><c r=\"A1\" t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(300)
                                                   + QByteArray("</r>").repeated(300) + "</is></c></row>")),
         "ist beschädigt (Teil xl/worksheets/sheet1.xml ist mehr als 256 Ebenen tief verschachtelt)."},
        {sheetZip(QStringLiteral("deepshared.xlsx"), okSheet,
                  "<sst>" + QByteArray("<si>").repeated(20000) + QByteArray("</si>").repeated(20000) + "</sst>"),
         "ist beschädigt (Teil xl/sharedStrings.xml ist mehr als 256 Ebenen tief verschachtelt)."},
        // Sound, but more texts than any import needs.
        {sheetZip(QStringLiteral("manystrings.xlsx"), okSheet, "<sst>" + QByteArray("<si/>").repeated(3000000) + "</sst>"),
         "ist zu groß: sie enthält mehr als 2000000 Texte."},
    };
    // EXPECT lets the loop go on after a failure, and the file name in the output tells which case
    // it was.
    for (const auto &c : cases) {
        PRN_E_GETDATA reader(c.file, c.limits);
        EXPECT_FALSE(reader.ok()) << c.file.toStdString();
        EXPECT_TRUE(reader.errorText().contains(QString::fromUtf8(c.contains)))
            << c.file.toStdString() << ": " << reader.errorText().toStdString();
        EXPECT_TRUE(reader.EXCELDATEN().isEmpty());
    }
}

// The largest sheet the limits allow is read; the depth limit lets a part
// of exactly 256 levels through.
TEST_F(WorkbookReader, SheetsAtTheLimitsAreRead)
{
    // The cell limit is exactly 254*40 = 10160, so all three limits are reached at once and a
    // limit counts as still allowed. IT is 9*26+20 = 254, so the one cell at IT40 spans the whole
    // grid.
    office::WorkbookLimits limits;
    limits.columns = 254;
    limits.rows = 40;
    limits.cells = 254 * 40;
    PRN_E_GETDATA corner(sheetZip(QStringLiteral("corner.xlsx"),
        "<worksheet><sheetData><row r=\"40\"><c r=\"IT40\"><v>7</v></c></row></sheetData></worksheet>"), limits);
    ASSERT_TRUE(corner.ok()) << corner.errorText().toStdString();
    EXPECT_EQ(corner.EXCELDATEN().size(), 40);
    // Rows and cells that the file does not mention are filled in as empty, up to the full 40 by
    // 254.
    EXPECT_EQ(corner.EXCELDATEN().last().size(), 254);
    EXPECT_EQ(corner.EXCELDATEN().last().last(), QStringLiteral("7"));

    // worksheet, sheetData, row, c, is: 5 levels, then runs inside each other.
    const auto deep = [](int levels) {
        // The five outer elements and the innermost t make 6 levels, the rest are runs: deep(256)
        // nests 250 of them. levels has to be at least 6.
        return "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(levels - 6)
            + "<t>tief</t>" + QByteArray("</r>").repeated(levels - 6) + "</is></c></row></sheetData></worksheet>";
    };
    // Text in nested runs still belongs to the cell, however deep it lies within the limit.
    PRN_E_GETDATA atLimit(sheetZip(QStringLiteral("at.xlsx"), deep(256)));
    ASSERT_TRUE(atLimit.ok()) << atLimit.errorText().toStdString();
    EXPECT_EQ(atLimit.EXCELDATEN(), SheetRows({{"tief"}}));
    // One run more than the part that was just accepted, so the two together fix the limit at
    // exactly 256.
    PRN_E_GETDATA deeper(sheetZip(QStringLiteral("deeper.xlsx"), deep(257)));
    EXPECT_FALSE(deeper.ok());
    EXPECT_TRUE(deeper.errorText().contains(QStringLiteral("mehr als 256 Ebenen"))) << deeper.errorText().toStdString();
}

TEST_F(WorkbookReader, ZipBombPartIsRefusedWithoutInflatingIt)
{
    // 200 MB of zeros compress to a few hundred kilobytes.
    QByteArray sheet = "<worksheet><sheetData>";
    // Blanks between elements are valid XML, so the size is the only reason to refuse this part.
    sheet += QByteArray(200 * 1024 * 1024, ' ');
    sheet += "</sheetData></worksheet>";
    const QString file = sheetZip(QStringLiteral("zipbomb.xlsx"), sheet);
    // Gives back the 200 MB before the reader starts; the zip on disk is complete by now.
    sheet.clear();
    PRN_E_GETDATA reader(file);
    EXPECT_FALSE(reader.ok());
    EXPECT_TRUE(reader.errorText().contains(QStringLiteral("zu groß"))) << reader.errorText().toStdString();
}

} // namespace

namespace {

// The position is given as column, then row, both counted from 1, so 2, 3 is B3. The first row
// sets the width of the block: "Meier" has no third value and leaves D4 empty, and "weg" would be
// a fourth column and is dropped.
TEST_F(WorkbookReader, FillRangeWritesTheBlockBoldWhenAsked)
{
    const QString file = path(QStringLiteral("filled.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // An empty block and a column 0 are refused with false, and the rows read back below show that
    // neither left anything in the sheet.
    EXPECT_FALSE(office::FILLRANGE(wb, ws, 2, 3, {}, true));
    EXPECT_FALSE(office::FILLRANGE(wb, ws, 0, 1, {{QStringLiteral("x")}}, false));
    EXPECT_TRUE(office::FILLRANGE(wb, ws, 2, 3,
                                  {{QStringLiteral("Klasse"), QStringLiteral("Name"), QStringLiteral("Größe")},
                                   {QStringLiteral("9a"), QStringLiteral("Meier")},
                                   {QStringLiteral("9b"), QStringLiteral("Kurz"), QStringLiteral("1,80"), QStringLiteral("weg")}},
                                  true));
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    PRN_E_GETDATA reader(file);
    ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
    // The block starts at B3, but the reader counts from A1, so two empty rows and an empty column
    // come first. The text 1,80 stays as it was given and is not turned into a number.
    const SheetRows expected = {{"", "", "", ""},
                                {"", "", "", ""},
                                {"", "Klasse", "Name", "Größe"},
                                {"", "9a", "Meier", ""},
                                {"", "9b", "Kurz", "1,80"}};
    EXPECT_EQ(reader.EXCELDATEN(), expected);

    // The reader returns only texts, so openpyxl has to check the bold type. D4 has no value but
    // must be bold as well, so the format covers the whole block, and E5 must be empty. After -c
    // the file name arrives as sys.argv[1].
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import openpyxl, sys\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws['B3'].font.b, ws['D4'].font.b, ws['E5'].value)"),
             file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("True True None"));
}

} // namespace
