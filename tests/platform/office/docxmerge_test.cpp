/*
 * Builds small word-processor packages on disk, runs the mail merge over them and checks the
 * result from outside with Python's zip and XML modules and python-docx. A test composes body XML
 * from run, simple, complex and para, writeDocx packs it, mergeDocument fills it, and readBack or
 * an inline script prints what came out as one string to compare. The fixture gives each test its
 * own temporary folder, so equal file names in different tests don't meet. The interpreter must be
 * able to import docx: error output is part of the compared text, so a failed import shows up as a
 * failed comparison.
 */
#include "platform/office/docxmerge.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace office;

// googletest finds this overload by argument-dependent lookup, and QString lives in the global
// namespace, so it has to stay outside the unnamed namespace below. Without it a failed comparison
// would list the string's elements instead of readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

QString python()
{
    // The fallback path applies when the variable is unset; a variable set to nothing gives an
    // empty program name, not the default.
    return qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3"));
}

// Returns standard output followed by standard error. A script that prints nothing therefore gives
// an empty string when it ran through and a traceback when it raised, which is how the callers
// tell the two apart.
QString runPython(const QString &script, const QByteArray &input = {})
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), script});
    p.write(input);
    // Scripts that call sys.stdin.read() wait for the end of input, so the channel must be closed
    // after the last write; otherwise they would sit there until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Goes onto the root element of the document, header and settings parts. The fragments built by
// the helpers below use the w and r prefixes without declaring them, so they are well-formed only
// inside such a root.
const char *const kNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Writes a word-processor package with the given body and header paragraphs.
void writeDocx(const QString &path, const QString &body, const QString &header = QString(), bool asTemplate = false,
               const QByteArray &extraPartName = {}, const QByteArray &extraPart = {})
{
    // Ends up in the content type of word/document.xml: "template" makes it
    // wordprocessingml.template.main+xml, and "template.main" is the text readBack searches for.
    const QString type = asTemplate ? QStringLiteral("template") : QStringLiteral("document");
    QJsonObject parts;
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.%1.main+xml\"/>"
                                "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                                "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
                                "</Types>")
                     .arg(type));
    parts.insert(QStringLiteral("_rels/.rels"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                                "</Relationships>"));
    // rId2 is the id that the headerReference in the section properties uses; the two have to
    // change together or the header is no longer attached to the page.
    parts.insert(QStringLiteral("word/_rels/document.xml.rels"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
                                "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
                                "</Relationships>"));
    // Both values go in with one arg call, so a percent sign followed by a digit in the body isn't
    // mistaken for a placeholder. The single sectPr closes the body, so a source document has one
    // section and a result with three sections means one per record.
    parts.insert(QStringLiteral("word/document.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document %1><w:body>%2"
                                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>"
                                "</w:body></w:document>")
                     .arg(QString::fromLatin1(kNs), body));
    // Without a header text the part still holds one blank paragraph, which readBack shows as
    // "header=" with nothing behind it.
    parts.insert(QStringLiteral("word/header1.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:hdr %1>%2</w:hdr>")
                     .arg(QString::fromLatin1(kNs), header.isEmpty() ? QStringLiteral("<w:p/>") : header));
    // The mailMerge block marks the source as a main document tied to a data source. Tests expect
    // readBack to report mailMerge=False, so the merge has to take the block out of the settings.
    parts.insert(QStringLiteral("word/settings.xml"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings %1><w:mailMerge><w:mainDocumentType w:val=\"formLetters\"/>"
                                "<w:dataType w:val=\"textFile\"/></w:mailMerge></w:settings>")
                     .arg(QString::fromLatin1(kNs)));
    // A name that is already in the object replaces the standard part instead of adding a second
    // one.
    if (!extraPartName.isEmpty())
        parts.insert(QString::fromUtf8(extraPartName), QString::fromUtf8(extraPart));
    // The parts travel as JSON through standard input, so XML quotes need no escaping for Python
    // and long bodies don't run into limits on the command line. The nested paragraphs of
    // tief.docx alone come to 20,000 * 11 = 220,000 characters.
    QJsonObject spec{{"path", path}, {"parts", parts}};
    const QString out = runPython(QStringLiteral(R"(
import json, sys, zipfile
spec = json.loads(sys.stdin.read())
with zipfile.ZipFile(spec['path'], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in spec['parts'].items():
        z.writestr(name, text.encode('utf-8'))
)"),
                                  QJsonDocument(spec).toJson());
    // A fatal assertion needs a void function and leaves just this helper; the calling test goes
    // on and then fails on the absent package.
    ASSERT_TRUE(out.isEmpty()) << qPrintable(out);
}

// What python-docx and a strict XML parser see in a result: every part
// parsed, then the sections and each paragraph's text, the header text.
QString readBack(const QString &path)
{
    // With -c and no further arguments sys.argv has length 1, so the path comes from %1. arg
    // leaves %d and %s alone because no digit follows the percent sign. A part that isn't
    // well-formed raises in ET.fromstring and its traceback becomes the result. Paragraphs without
    // text are skipped, and a line break inside one prints as a slash so that it stays on one
    // line.
    return runPython(QStringLiteral(R"(
import sys, zipfile, docx
import xml.etree.ElementTree as ET
with zipfile.ZipFile(sys.argv[1] if len(sys.argv) > 1 else '%1') as z:
    for n in z.namelist():
        if n.endswith('.xml') or n.endswith('.rels'):
            ET.fromstring(z.read(n))
    types = z.read('[Content_Types].xml').decode()
    settings = z.read('word/settings.xml').decode() if 'word/settings.xml' in z.namelist() else ''
d = docx.Document('%1')
print('sections=%d' % len(d.sections))
print('template=%s mailMerge=%s' % ('template.main' in types, 'mailMerge' in settings))
for p in d.paragraphs:
    if p.text:
        print('p=' + p.text.replace('\n', '/'))
print('header=' + '|'.join(p.text for p in d.sections[0].header.paragraphs))
)")
                         .arg(path));
}

// The text goes in as it is, so it must already be valid XML content. xml:space keeps outer blanks
// such as the one in "Name: ", and the run properties stand before the text, where the format
// wants them.
QString run(const char *text, const char *props = "")
{
    return QStringLiteral("<w:r>%2<w:t xml:space=\"preserve\">%1</w:t></w:r>")
        .arg(QString::fromUtf8(text), QString::fromUtf8(props));
}

QString simple(const char *instr, const char *props = "")
{
    // The instruction sits in a double-quoted attribute, so quotes and angle brackets must be
    // escaped: IF x <> "x" becomes IF x &lt;&gt; &quot;x&quot;. The «x» is the stale result that a
    // merge has to replace.
    return QStringLiteral("<w:fldSimple w:instr=\"%1\"><w:r>%2<w:t>«x»</w:t></w:r></w:fldSimple>")
        .arg(QString::fromUtf8(instr).toHtmlEscaped(), QString::fromUtf8(props));
}

// A complex field whose instruction is split over the given pieces.
QString complex(const QStringList &pieces, const char *props = "<w:rPr><w:b/></w:rPr>")
{
    // Field characters and instruction pieces each get a run of their own, so a keyword may be cut
    // anywhere: " MERGE" and "FIELD zu" and "name" only make MERGEFIELD zuname once joined. The
    // pieces aren't escaped here.
    QString xml = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>");
    for (const QString &p : pieces)
        xml += QStringLiteral("<w:r><w:instrText xml:space=\"preserve\">%1</w:instrText></w:r>").arg(p);
    // The run between separate and end is the old result. Its properties, bold by default, are the
    // ones the inserted value is expected to take over.
    xml += QStringLiteral("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>%1<w:t>«alt»</w:t></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
               .arg(QString::fromUtf8(props));
    return xml;
}

QString para(const QString &content)
{
    return QStringLiteral("<w:p>") + content + QStringLiteral("</w:p>");
}

// The values are chosen for their edge cases: XML special characters in the first record,
// lower-case names and a CR LF in the second, an empty value in the third. Class 9b in the middle
// makes the IF field change its branch between letters.
MergeData threeRecords()
{
    return {{"Vorname", "Zuname", "Klasse", "Bemerkung"},
            {{"Anna", "Adler", "9a", "A & B <c> \"d\""},
             {"ben", "bauer", "9b", "Zeile 1\r\nZeile 2"},
             {"Cem", "Celik", "9a", ""}}};
}

} // namespace

class DocxMerge : public ::testing::Test {
protected:
    QString path(const char *name) const { return mDir.filePath(QString::fromUtf8(name)); }
    // googletest builds a new fixture object for each test, and the folder is deleted with it.
    QTemporaryDir mDir;
};

// Five paragraphs of fields are merged with three records, so the expected text repeats five lines
// three times with changing values.
TEST_F(DocxMerge, FillsEveryKindOfFieldOncePerRecord)
{
    // zuname and KLASSE differ in case from the columns Zuname and Klasse and must still match. \b
    // and \f wrap a value, so 9a gives (9a). The nested IF has to use the record's class, not the
    // stored 9a: 9b gives "zweite". In the last IF, x equals x, so <> is false and every letter
    // shows "nein".
    const QString body =
        para(run("Name: ") + simple(" MERGEFIELD Vorname ") + run(" ") +
             complex({QStringLiteral(" MERGE"), QStringLiteral("FIELD zu"), QStringLiteral("name \\* Upper ")})) +
        para(run("Klasse: ") + simple(" MERGEFIELD KLASSE \\b \"(\" \\f \")\" ")) +
        para(run("Caps: ") + simple(" MERGEFIELD Vorname \\* FirstCap ") + run("/") +
             simple(" MERGEFIELD Zuname \\* Caps ") + run("/") + simple(" MERGEFIELD Zuname \\* Lower ")) +
        para(run("Gruppe: ") +
             QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                            "<w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                            "<w:r><w:instrText xml:space=\"preserve\"> MERGEFIELD Klasse </w:instrText></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>9a</w:t></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                            "<w:r><w:instrText xml:space=\"preserve\"> = \"9a\" \"erste\" \"zweite\" </w:instrText></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>alt</w:t></w:r>"
                            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") +
             run("|") + simple(" IF x <> \"x\" \"ja\" \"nein\" ")) +
        para(run("Bem: ") + simple(" MERGEFIELD Bemerkung ") + run("|") + simple(" MERGEFIELD Unbekannt ") + run("|") +
             simple(" NEXT ")) +
        QStringLiteral("<w:bookmarkStart w:id=\"0\" w:name=\"Marke\"/><w:bookmarkEnd w:id=\"0\"/>");
    writeDocx(path("brief.docx"), body, para(run("Kopf ") + simple(" MERGEFIELD Zuname ")));
    const MergeOutcome o = mergeDocument(path("brief.docx"), threeRecords(), path("ergebnis.docx"));
    ASSERT_TRUE(o.ok) << qPrintable(o.error);
    EXPECT_EQ(o.sections, 3);
    // The field occurs in three letters but is reported once. NEXT goes to the other list because
    // it stays in the document as a field.
    EXPECT_EQ(o.unknownFields, QStringList{"Unbekannt"});
    EXPECT_EQ(o.keptFields, QStringList{"NEXT"});
    EXPECT_EQ(mergeWarning(o), QStringLiteral("Diese Seriendruckfelder gibt es in den Daten nicht und sie bleiben leer: "
                                              "Unbekannt\r\n\r\nDiese Felder werden nicht ausgewertet und bleiben "
                                              "unverändert: NEXT"));
    // python-docx leaves out runs inside a simple field, so a value that shows here also proves
    // that the field around it was replaced by plain runs. In the Bem line the unknown field
    // leaves nothing between the bars and the kept NEXT is invisible after the second. CR LF must
    // come out as one break, hence a single slash.
    EXPECT_EQ(readBack(path("ergebnis.docx")),
              QStringLiteral("sections=3\ntemplate=False mailMerge=False\n"
                             "p=Name: Anna ADLER\np=Klasse: (9a)\np=Caps: Anna/Adler/adler\np=Gruppe: erste|nein\n"
                             "p=Bem: A & B <c> \"d\"||\n"
                             "p=Name: ben BAUER\np=Klasse: (9b)\np=Caps: Ben/Bauer/bauer\np=Gruppe: zweite|nein\n"
                             "p=Bem: Zeile 1/Zeile 2||\n"
                             "p=Name: Cem CELIK\np=Klasse: (9a)\np=Caps: Cem/Celik/celik\np=Gruppe: erste|nein\n"
                             "p=Bem: ||\n"
                             "header=Kopf Adler\n"));
    // The source stays untouched.
    EXPECT_TRUE(QFile::exists(path("brief.docx")));
    // The name with .part beside the target must be gone after a successful merge, and the tests
    // for refused documents check it as well.
    EXPECT_FALSE(QFile::exists(path("ergebnis.docx.part")));
}

// A merged template has to become an ordinary document: readBack must report template=False
// although the source says template. The fourth argument replaces the title Alt, which sits in an
// extra part.
TEST_F(DocxMerge, TemplateGivesADocumentWithItsTitle)
{
    writeDocx(path("vorlage.dotx"), para(simple(" MERGEFIELD Vorname ")), QString(), true,
              "docProps/core.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
              "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Alt</dc:title></cp:coreProperties>");
    QFile original(path("vorlage.dotx"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    // Closed so that the same object can be opened again later; open fails on an open file, and
    // the second reading has to start at the beginning.
    original.close();
    const MergeOutcome o = mergeDocument(path("vorlage.dotx"), threeRecords(), path("neu.docx"), QStringLiteral("Einladung"));
    ASSERT_TRUE(o.ok) << qPrintable(o.error);
    const QString back = readBack(path("neu.docx"));
    // Compared up to the third name only; the header line that follows plays no part here.
    EXPECT_TRUE(back.startsWith(QStringLiteral("sections=3\ntemplate=False mailMerge=False\np=Anna\np=ben\np=Cem\n")))
        << qPrintable(back);
    // print adds the line feed that the expected text ends with. A missing title makes search
    // return None, and the traceback then fails the comparison.
    EXPECT_EQ(runPython(QStringLiteral("import zipfile, re; print(re.search(r'<dc:title>(.*)</dc:title>', "
                                       "zipfile.ZipFile('%1').read('docProps/core.xml').decode()).group(1))")
                            .arg(path("neu.docx"))),
              QStringLiteral("Einladung\n"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}

// The records don't matter for the field list, just the column names: three records still give one
// section with a line for each of the four columns.
TEST_F(DocxMerge, FieldListAndEmptyDocumentsOpen)
{
    ASSERT_TRUE(writeFieldListDocument(threeRecords(), path("liste.docx")).ok);
    EXPECT_EQ(readBack(path("liste.docx")),
              QStringLiteral("sections=1\ntemplate=False mailMerge=False\np=Neues Seriendruck-Dokument\n"
                             "p=Vorname: \np=Zuname: \np=Klasse: \np=Bemerkung: \nheader=\n"));
    // The fields themselves are ready to copy (python-docx shows no field runs).
    EXPECT_EQ(runPython(QStringLiteral("import zipfile, re; print(re.findall(r'MERGEFIELD (\\w+)', "
                                       "zipfile.ZipFile('%1').read('word/document.xml').decode()))")
                            .arg(path("liste.docx"))),
              QStringLiteral("['Vorname', 'Zuname', 'Klasse', 'Bemerkung']\n"));
    ASSERT_TRUE(writeEmptyDocument(path("leer.docx")).ok);
    // No p= line is expected, so the new document holds no paragraph with text.
    EXPECT_EQ(readBack(path("leer.docx")), QStringLiteral("sections=1\ntemplate=False mailMerge=False\nheader=\n"));
}

// Each case must fail with its own message and leave neither the result nor its .part file behind.
TEST_F(DocxMerge, HostileDocumentsAreRefusedAndNothingIsWritten)
{
    QFile notZip(path("kaputt.docx"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("Das ist kein Zip-Archiv");
    notZip.close();
    // The run is opened but not closed, so the zip is fine and only the XML inside is broken.
    writeDocx(path("schlecht.docx"), QStringLiteral("<w:p><w:r></w:p>"));
    // No relationship leads to footer1.xml, yet its declaration must be found, so the check can't
    // stop at the parts the document refers to.
    writeDocx(path("entity.docx"), para(run("x")), QString(), false, "word/footer1.xml",
              "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>");
    // The content is that of an ordinary document; nothing but the file name differs, so the
    // ending alone has to be enough for the refusal.
    writeDocx(path("makro.docm"), para(run("x")));
    // 20,000 paragraphs inside each other: 1.2 KB packed.
    writeDocx(path("tief.docx"), QStringLiteral("<w:p>").repeated(20000) + QStringLiteral("</w:p>").repeated(20000));
    // One field more than a document may hold, in the body and a header.
    writeDocx(path("felder.docx"), para(QString(simple(" MERGEFIELD Vorname ")).repeated(9000)),
              para(QString(simple(" PAGE ")).repeated(1001)));
    // felder.docx has 9,000 + 1,001 = 10,001 fields. Neither part is over the limit by itself, so
    // the count has to run across parts, and PAGE counts although it takes no value from the data.
    // fehlt.docx is not created at all and gets the same message as a file that is no zip.
    const struct {
        const char *file;
        const char *errorStart;
    } cases[] = {
        {"kaputt.docx", "Die Datei kaputt.docx ist kein Textdokument"},
        {"fehlt.docx", "Die Datei fehlt.docx ist kein Textdokument"},
        {"schlecht.docx", "Das Dokument schlecht.docx kann nicht gefüllt werden: der Teil word/document.xml ist kein gültiges XML"},
        {"entity.docx", "Das Dokument entity.docx kann nicht gefüllt werden: der Teil word/footer1.xml enthält eine Dokumenttyp-Deklaration"},
        {"makro.docm", "Das Dokument makro.docm enthält Makros"},
        {"tief.docx", "Das Dokument tief.docx kann nicht gefüllt werden: der Teil word/document.xml ist mehr als 256 "
                      "Ebenen tief verschachtelt."},
        {"felder.docx", "Das Dokument felder.docx enthält mehr als 10.000 Felder und wird nicht gefüllt."},
    };
    for (const auto &k : cases) {
        // The full path goes in, but the message must name just the file. The cases share one
        // target, so a file left by one of them would also fail the next.
        const MergeOutcome o = mergeDocument(path(k.file), threeRecords(), path("ergebnis.docx"));
        EXPECT_FALSE(o.ok) << k.file;
        EXPECT_TRUE(o.error.startsWith(QString::fromUtf8(k.errorStart))) << qPrintable(o.error);
        EXPECT_FALSE(QFile::exists(path("ergebnis.docx"))) << k.file;
        EXPECT_FALSE(QFile::exists(path("ergebnis.docx.part"))) << k.file;
    }
}

// A part nested exactly as deep as the limit merges; one level more is
// refused. A document with as many fields as allowed merges.
TEST_F(DocxMerge, DepthAndFieldCountAtTheLimitMerge)
{
    // document, body, paragraphs inside each other, and in the innermost a
    // field with its run and text: depth levels.
    const auto nested = [](int levels) {
        // Takes off document and body (2), then field, run and text (3), then the paragraph around
        // the field (1). For 256 levels that leaves 250 outer paragraphs, and 2 + 250 + 1 + 3 is
        // 256 again.
        const int outer = levels - 2 - 3 - 1;
        return QStringLiteral("<w:p>").repeated(outer) + para(simple(" MERGEFIELD Zuname "))
            + QStringLiteral("</w:p>").repeated(outer);
    };
    writeDocx(path("grenze.docx"), nested(256));
    writeDocx(path("drueber.docx"), nested(257));
    const MergeOutcome atLimit = mergeDocument(path("grenze.docx"), threeRecords(), path("grenze-ergebnis.docx"));
    ASSERT_TRUE(atLimit.ok) << qPrintable(atLimit.error);
    EXPECT_EQ(atLimit.sections, 3);
    const MergeOutcome deeper = mergeDocument(path("drueber.docx"), threeRecords(), path("drueber-ergebnis.docx"));
    EXPECT_FALSE(deeper.ok);
    EXPECT_TRUE(deeper.error.contains(QStringLiteral("mehr als 256 Ebenen"))) << qPrintable(deeper.error);
    EXPECT_FALSE(QFile::exists(path("drueber-ergebnis.docx")));

    // Exactly 10,000 fields pass, while 10,001 are refused in the test above. Three records turn
    // them into 30,000 values, so the limit concerns the source and not the result.
    writeDocx(path("viele.docx"), para(QString(simple(" MERGEFIELD Vorname ")).repeated(10000)));
    const MergeOutcome many = mergeDocument(path("viele.docx"), threeRecords(), path("viele-ergebnis.docx"));
    EXPECT_TRUE(many.ok) << qPrintable(many.error);
}

TEST_F(DocxMerge, OversizedPartIsRefusedBeforeItIsRead)
{
    // Writes 65 blocks of 1 MiB of blanks, which deflate packs into a small fraction of that. The
    // refusal must therefore go by the unpacked size. Blanks aren't XML either, so a message about
    // size rather than XML shows which check came first.
    const QString out = runPython(QStringLiteral(R"(
import zipfile
with zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types/>')
    with z.open('word/document.xml', 'w', force_zip64=True) as f:
        block = b' ' * (1 << 20)
        for _ in range(65):
            f.write(block)
)")
                                      .arg(path("gross.docx")));
    ASSERT_TRUE(out.isEmpty()) << qPrintable(out);
    const MergeOutcome o = mergeDocument(path("gross.docx"), threeRecords(), path("ergebnis.docx"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, QStringLiteral("Die Datei gross.docx ist zu groß, um gefüllt zu werden."));
    EXPECT_FALSE(QFile::exists(path("ergebnis.docx")));
}

// Each letter keeps the page settings and header of the document, bookmark
// ids stay unique across the letters, a field's value takes the formatting
// of its first result run, and fields inside table cells are filled too.
TEST_F(DocxMerge, LettersKeepTheirPageSettingsAndFormattingWithUniqueBookmarks)
{
    // complex brings its default bold run, the bookmark has an id that would occur three times if
    // it were merely copied, and the table holds a field one level away from the body's own
    // paragraphs.
    const QString body =
        para(run("Name: ") + complex({QStringLiteral(" MERGEFIELD Zuname ")})) +
        QStringLiteral("<w:bookmarkStart w:id=\"7\" w:name=\"Anschrift\"/><w:bookmarkEnd w:id=\"7\"/>") +
        QStringLiteral("<w:tbl><w:tr><w:tc><w:p>") + simple(" MERGEFIELD Klasse ") +
        QStringLiteral("</w:p></w:tc></w:tr></w:tbl>");
    writeDocx(path("brief.docx"), body, para(run("Kopf")));
    const MergeOutcome o = mergeDocument(path("brief.docx"), threeRecords(), path("ergebnis.docx"));
    ASSERT_TRUE(o.ok) << qPrintable(o.error);
    // The raw string needs the delimiter py because the pattern for the ids contains a bracket
    // followed by a quote, which would end a plain one. The search for the names can't cross the
    // end of a run, so bold is looked for in the very run that holds the value. A name that isn't
    // found prints nothing and fails the comparison.
    EXPECT_EQ(runPython(QStringLiteral(R"py(
import re, zipfile
x = zipfile.ZipFile('%1').read('word/document.xml').decode()
ids = re.findall(r'<w:bookmarkStart[^>]*w:id="(\d+)"', x)
print('bookmarks=%d unique=%s' % (len(ids), len(set(ids)) == len(ids)))
sects = re.findall(r'<w:sectPr>.*?</w:sectPr>', x)
print('sections=%d pages=%d headers=%d' % (len(sects), sum('w:pgSz' in s for s in sects),
                                          sum('w:headerReference' in s for s in sects)))
for name in ['Adler', 'bauer', 'Celik']:
    m = re.search(r'<w:r>(?:(?!</w:r>).)*<w:t[^>]*>' + name + '</w:t></w:r>', x)
    if m:
        print(name, 'bold' if '<w:b/>' in m.group(0) else 'plain')
cells = re.findall(r'<w:tc>.*?</w:tc>', x)
print('cells=' + '|'.join(re.sub(r'<[^>]+>', '', c) for c in cells))
)py")
                            .arg(path("ergebnis.docx")))
                  .toStdString(),
              std::string("bookmarks=3 unique=True\nsections=3 pages=3 headers=3\nAdler bold\nbauer bold\nCelik bold\n"
                          "cells=9a|9b|9a\n"));
}

// A field inside a text box is filled like one in the body.
TEST_F(DocxMerge, FieldsInTextBoxesAreFilled)
{
    // The box sits in a run of an outer paragraph and has a paragraph of its own, so the field is
    // reached only by going down through a run. The v prefix is declared here because the document
    // root doesn't know it.
    const QString body = para(QStringLiteral("<w:r><w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape><v:textbox>"
                                             "<w:txbxContent><w:p>") +
                              run("Box: ") + simple(" MERGEFIELD Zuname ") +
                              QStringLiteral("</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>"));
    writeDocx(path("kasten.docx"), body);
    const MergeOutcome o = mergeDocument(path("kasten.docx"), threeRecords(), path("ergebnis.docx"));
    ASSERT_TRUE(o.ok) << qPrintable(o.error);
    // The whole part is parsed first, so broken nesting ends in a traceback. Stripping the tags
    // then leaves the visible text of each box, one per record.
    EXPECT_EQ(runPython(QStringLiteral(R"py(
import re, zipfile
import xml.etree.ElementTree as ET
x = zipfile.ZipFile('%1').read('word/document.xml').decode()
ET.fromstring(x)
boxes = re.findall(r'<w:txbxContent>.*?</w:txbxContent>', x)
print('|'.join(re.sub(r'<[^>]+>', '', b) for b in boxes))
)py")
                            .arg(path("ergebnis.docx")))
                  .toStdString(),
              std::string("Box: Adler|Box: bauer|Box: Celik\n"));
}
