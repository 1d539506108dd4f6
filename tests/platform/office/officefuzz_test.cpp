// Mutated documents and workbooks for the office readers: the mail merge
// (.docx), the .xlsx reader and the .xls reader with its child process.
// Seeds are built here; each reader gets at most 30 s of mutated copies.
// Every input ends either read or with a German message, the program's own
// process never trips a sanitizer (the .xls child may: that is a refused
// file), and nothing is written but the merge's own result.
#include "platform/office/docxmerge.h"
#include "platform/office/workbookreader.h"

#include "mutator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <xlsxwriter.h>

#include <iostream>

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// In milliseconds. Each of the three tests hands it to a mutator of its own, so they don't share
// one budget.
constexpr qint64 kBudgetMs = 25000;

// Truncating matters because the same file is written again for each input: a shorter one would
// otherwise keep the tail of its predecessor. The file is closed on return, before a reader opens
// it.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives the same empty array as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Packs the parts in list order. libzip reads the buffers when the archive is closed, not when
// they are added, so each one has to live until then; that is why it gets copies it may free
// itself.
bool writeZip(const QString &path, const Parts &parts)
{
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        // libzip owns and frees the copy; an empty part needs none.
        void *copy = data.isEmpty() ? nullptr : malloc(size_t(data.size()));
        if (copy)
            memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), copy ? 1 : 0);
        // On success the archive owns the source, so it must not be freed here. After a failure it
        // still belongs to the caller, and the archive is dropped without being written.
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // Compressing and writing happen in this call, so its result decides whether there is a file
    // at all.
    return zip_close(z) == 0;
}

// Goes by the article at the start. The blank after it counts: an empty text or a word that merely
// begins with "Die" doesn't pass.
bool isGermanMessage(const QString &text)
{
    return text.startsWith(QLatin1String("Die ")) || text.startsWith(QLatin1String("Das "))
        || text.startsWith(QLatin1String("Der "));
}

// What the folder holds besides the expected files.
QStringList strangers(const QString &folder, const QStringList &expected)
{
    QStringList found;
    // Hidden and system entries are included, so a temporary file with a leading dot or a dangling
    // link is noticed too.
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!expected.contains(name))
            found << name;
    return found;
}

// One input: a part of the seed mutated and zipped again, or the zip's own
// bytes mutated.
QByteArray mutatedPackage(qvtest::Mutator &mutator, const Parts &seed, const QByteArray &seedZip, const QString &scratch)
{
    // Damage to the raw bytes mostly tests the zip layer. The other way packs a damaged part again
    // with correct checksums, so the input gets past the archive and reaches the XML code.
    if (mutator.below(4) == 0)
        return mutator.mutate(seedZip);
    // A new copy for each input, so mutations don't pile up. The choice below favours the last
    // entry, which is why both seeds end with their main content: word/document.xml and
    // sheet1.xml.
    Parts parts = seed;
    // The part with the content most often.
    const int which = mutator.below(2) ? int(parts.size()) - 1 : mutator.below(int(parts.size()));
    parts[which].second = mutator.mutate(parts[which].second);
    // If the parts can't be packed, the input isn't lost: the bytes of the seed are mutated
    // instead.
    if (!writeZip(scratch, parts))
        return mutator.mutate(seedZip);
    const QByteArray bytes = readAll(scratch);
    QFile::remove(scratch);
    return bytes;
}

// Silent unless the variable is set. The line is printed after the reader has returned, so if the
// process dies, the input to look at is the one after the last number shown.
void trace(const char *reader, int n, bool ok, const QString &error)
{
    if (qEnvironmentVariableIsSet("QV_FUZZ_TRACE"))
        std::cerr << reader << " " << n << " -> " << (ok ? "read" : error.left(90).toStdString()) << "\n";
}

const char *const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

Parts docxSeed()
{
    const QByteArray w(kW);
    // The inner MERGEFIELD goes from begin straight to end, without a separator or a stored
    // result, and the field in the table cell is an empty element. Both forms are legal and differ
    // from the fields with a result beside them.
    const QByteArray body =
        "<w:p><w:r><w:t xml:space=\"preserve\">Name: </w:t></w:r>"
        "<w:fldSimple w:instr=\" MERGEFIELD Vorname \\* Upper \"><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:fldSimple></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> IF </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD Klasse </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = \"9a\" \"ja\" \"nein\"</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>alt</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkStart w:id=\"0\" w:name=\"m\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr=\" MERGEFIELD Zuname \\b &quot;Herr &quot; \"/></w:p></w:tc></w:tr></w:tbl>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><w:pgSz w:w=\"11906\"/></w:sectPr>";
    // The document has no relationships part, so rId2 leads nowhere; the seed must merge even so,
    // as the test asserts before mutating. word/document.xml has to stay last for mutatedPackage.
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/settings.xml"), "<w:settings " + w + "><w:mailMerge><w:dataType w:val=\"textFile\"/></w:mailMerge></w:settings>"},
        {QStringLiteral("word/header1.xml"), "<w:hdr " + w + "><w:p><w:fldSimple w:instr=\" MERGEFIELD Klasse \"/></w:p></w:hdr>"},
        {QStringLiteral("word/document.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + w + "><w:body>" + body + "</w:body></w:document>"},
    };
}

// Used for documents and workbooks alike, so each gets tokens of the other. The row number
// 4294967296 is 2^32, one more than 32 bits hold, and XFD1048576 is the last cell of a sheet. &#0;
// and &#xFFFF; name characters that XML forbids, and the last two entries aren't valid UTF-8 by
// themselves.
QList<QByteArray> xmlTokens()
{
    return {"<", ">", "</", "/>", "<w:p>", "</w:p>", "<w:r>", "<w:fldChar w:fldCharType=\"begin\"/>",
            "<w:fldChar w:fldCharType=\"end\"/>", "<w:fldSimple w:instr=\" MERGEFIELD Vorname \">", "&amp;", "&#0;",
            "&#xFFFF;", "&x;", "<!DOCTYPE x [<!ENTITY x \"y\">]>", "<![CDATA[", "]]>", "<?pi x?>", "<!--", "-->",
            "xmlns:w=\"u\"", "\"", "<row r=\"4294967296\">", "<c r=\"XFD1048576\" t=\"s\">", "<v>", "</v>",
            "<si><t>", "</t></si>", "t=\"inlineStr\"", "<is><t>", "r:id=\"rId1\"", "\xC3", "\xFF\xFE"};
}

TEST(OfficeFuzz, MutatedDocumentsMergeOrAreRefusedInGerman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Parts seed = docxSeed();
    const QString source = dir.filePath(QStringLiteral("vorlage.docx"));
    const QString target = dir.filePath(QStringLiteral("serienbrief.docx"));
    // Lies outside the test's folder, so strangers doesn't report it. The process id keeps test
    // programs running side by side from sharing the file.
    const QString scratch = QDir::temp().filePath(QStringLiteral("qvfuzz-%1.zip").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(writeZip(source, seed));
    const QByteArray seedZip = readAll(source);
    const office::MergeData data{{"Vorname", "Zuname", "Klasse"}, {{"Anna", "Adler", "9a"}, {"Ben", "Bauer", "9b"}}};
    // The seed has to merge before it is mutated. If it were refused, later refusals would say
    // nothing about the mutations. The result is then removed so that it can't stand in for that
    // of the first input.
    const office::MergeOutcome good = office::mergeDocument(source, data, target);
    ASSERT_TRUE(good.ok) << good.error.toStdString();
    ASSERT_TRUE(QFile::remove(target));

    qvtest::Mutator mutator(37, xmlTokens());
    int inputs = 0, merged = 0;
    // A failed EXPECT lets the loop go on to further inputs and names the number of the input,
    // while a failed ASSERT ends the test.
    for (; mutator.more(inputs, kBudgetMs); ++inputs) {
        ASSERT_TRUE(writeAll(source, mutatedPackage(mutator, seed, seedZip, scratch)));
        const office::MergeOutcome o = office::mergeDocument(source, data, target);
        trace("docx", inputs, o.ok, o.error);
        // Outcome and file must agree: a merge that reports success has left a target, a refused
        // one has left none and explains itself.
        if (o.ok) {
            ++merged;
            EXPECT_TRUE(QFile::exists(target)) << inputs;
        } else {
            EXPECT_TRUE(isGermanMessage(o.error)) << inputs << ": " << o.error.toStdString();
            EXPECT_FALSE(QFile::exists(target)) << inputs;
        }
        // Two names are allowed, so a .part file left beside the target counts as a stranger.
        EXPECT_EQ(strangers(dir.path(), {QStringLiteral("vorlage.docx"), QStringLiteral("serienbrief.docx")}), QStringList())
            << inputs;
        // Needed before the next round: a result left lying here would make a later refused input
        // look as if it had written one.
        QFile::remove(target);
    }
    std::cerr << "docx: " << inputs << " inputs, " << merged << " merged\n";
    // Without this the test would pass even if the loop had not run once.
    EXPECT_GT(inputs, 0);
}

Parts xlsxSeed()
{
    // The rows mix the cell kinds: shared, inline and formula strings, numbers, a boolean, an
    // error and an ISO date. Style 1 is the second xf, which leads to format 164 and makes 40171 a
    // date, 24 December 2009. The last row and its cells carry no references, so their place
    // follows from their order. The rows have three, five and three cells, which tests the equal
    // width that checkWorkbook demands.
    return {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"0\"/>"
         "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/styles.xml"),
         "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
        {QStringLiteral("xl/sharedStrings.xml"),
         "<sst><si><t>Klasse</t></si><si><r><t>Fami</t></r><r><t>lienname</t></r><rPh><t>x</t></rPh></si><si><t>M_x00FC_ller</t></si></sst>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t>Geburtsdatum</t></is></c></row>"
         "<row r=\"2\"><c r=\"A2\"><v>9</v></c><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\" s=\"1\"><v>40171</v></c>"
         "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c></row>"
         "<row><c t=\"str\"><f>A1</f><v>Form</v></c><c><v>2.5</v></c><c t=\"d\"><v>2009-12-24</v></c></row></sheetData></worksheet>"},
    };
}

void checkWorkbook(const office::PRN_E_GETDATA &reader, int n, const char *what)
{
    trace(what, n, reader.ok(), reader.errorText());
    if (reader.ok()) {
        // Has to come first: it returns from the helper when there are no rows, and first() must
        // not be called on an empty list.
        ASSERT_FALSE(reader.EXCELDATEN().isEmpty()) << n;
        const qsizetype width = reader.EXCELDATEN().first().size();
        // The rows form a full rectangle, so a short row must have been filled up. Callers can
        // then use one column index for all of them.
        for (const QStringList &row : reader.EXCELDATEN())
            ASSERT_EQ(row.size(), width) << n;
    } else {
        EXPECT_TRUE(isGermanMessage(reader.errorText())) << what << " " << n << ": " << reader.errorText().toStdString();
        // A refused file hands out no rows, not even those read before the trouble.
        EXPECT_TRUE(reader.EXCELDATEN().isEmpty()) << n;
    }
}

TEST(OfficeFuzz, MutatedXlsxWorkbooksAreReadOrRefusedInGerman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Parts seed = xlsxSeed();
    const QString file = dir.filePath(QStringLiteral("schueler.xlsx"));
    const QString scratch = QDir::temp().filePath(QStringLiteral("qvfuzz-%1.zip").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(writeZip(file, seed));
    const QByteArray seedZip = readAll(file);
    office::WorkbookLimits limits;
    limits.columns = 254;
    {
        // The block ends the life of this reader before the loop overwrites the file. Three rows
        // are the heading and the two data rows of the seed.
        const office::PRN_E_GETDATA reader(file, limits);
        ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
        ASSERT_EQ(reader.EXCELDATEN().size(), 3);
    }
    qvtest::Mutator mutator(3737, xmlTokens());
    int inputs = 0, read = 0;
    for (; mutator.more(inputs, kBudgetMs); ++inputs) {
        ASSERT_TRUE(writeAll(file, mutatedPackage(mutator, seed, seedZip, scratch)));
        const office::PRN_E_GETDATA reader(file, limits);
        // Adds 1 for a workbook that was read and 0 for a refused one.
        read += reader.ok();
        checkWorkbook(reader, inputs, "xlsx");
        EXPECT_EQ(strangers(dir.path(), {QStringLiteral("schueler.xlsx")}), QStringList()) << inputs;
    }
    std::cerr << "xlsx: " << inputs << " inputs, " << read << " read\n";
    EXPECT_GT(inputs, 0);
}

TEST(OfficeFuzz, MutatedXlsWorkbooksAreReadOrRefusedAndTheProgramLives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("schueler.xls"));
    // xlwt writes the binary seed. The first sheet holds a single cell and the second is made the
    // active one. What follows the script on the command line arrives as sys.argv[1].
    QProcess python;
    python.start(qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {QStringLiteral("-c"), QStringLiteral("import sys, xlwt, datetime\n"
                                                       "wb = xlwt.Workbook(encoding='utf-8')\n"
                                                       "wb.add_sheet('Leer').write(0, 0, 'x')\n"
                                                       "ws = wb.add_sheet('Schüler')\n"
                                                       "for r, row in enumerate([['Klasse', 'Familienname', 'Geburtsdatum'],"
                                                       " ['9a', 'Müller', datetime.date(2009, 12, 24)], [9, 2.5, True]]):\n"
                                                       "    for c, v in enumerate(row):\n"
                                                       "        ws.write(r, c, v, xlwt.easyxf(num_format_str='DD.MM.YYYY') if isinstance(v, datetime.date) else xlwt.Style.default_style)\n"
                                                       "wb.set_active_sheet(1)\n"
                                                       "wb.save(sys.argv[1])\n"),
                  file});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray seed = readAll(file);
    {
        const office::PRN_E_GETDATA reader(file);
        ASSERT_TRUE(reader.ok()) << reader.errorText().toStdString();
        // Müller stands in the second row and column of the active sheet, so this also shows that
        // the first sheet wasn't taken. value() gives an empty text outside the table, so a wrong
        // sheet fails the comparison instead of stopping the program.
        EXPECT_EQ(reader.EXCELDATEN().value(1).value(1), QStringLiteral("Müller"));
    }
    // Tokens of the BIFF format: record headers of a string table, a label,
    // a worksheet boundary and an end of file.
    qvtest::Mutator mutator(
        373737, {QByteArray("\xFC\x00\xFF\xFF", 4), QByteArray("\xFD\x00\x0A\x00", 4), QByteArray("\x85\x00\xFF\x00", 4),
                 QByteArray("\x0A\x00\x00\x00", 4), QByteArray("\xFF\xFF\xFF\xFF", 4), QByteArray("\xFE\xFF\xFF\xFF", 4)});
    int inputs = 0, read = 0;
    for (; mutator.more(inputs, kBudgetMs); ++inputs) {
        // This format is no zip, so the bytes are mutated directly and no scratch file is needed.
        ASSERT_TRUE(writeAll(file, mutator.mutate(seed)));
        const office::PRN_E_GETDATA reader(file);
        read += reader.ok();
        // A child process that dies has to arrive here as a refused file: a German message and no
        // rows.
        checkWorkbook(reader, inputs, "xls");
        EXPECT_EQ(strangers(dir.path(), {QStringLiteral("schueler.xls")}), QStringList()) << inputs;
    }
    std::cerr << "xls: " << inputs << " inputs, " << read << " read\n";
    EXPECT_GT(inputs, 0);
}

} // namespace
