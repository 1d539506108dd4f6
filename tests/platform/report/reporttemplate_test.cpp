// The template reader and writer, the lookup of a printout's template in the
// report folder, and hostile templates.
#include "platform/report/reportlayout.h"
#include "platform/report/rpreport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A single valid template that touches every part the tests rely on: fonts, header, footer, group,
// detail, summary and six element types. Change it with care, because the round trip test expects
// its exact fields, the mutation test edits it, and the refusal and lookup tests cut it after 300
// and 200 bytes. $Gesamt and $Anzahl are accepted although "variables" lists only PruefJahr and
// Klasse.
const QByteArray kFull = R"({"format":"qvpruef-report","version":1,"title":"Test",
  "page":{"size":[210,297],"orientation":"landscape","margins":[12,11,10,9]},
  "fonts":{"title":{"family":"Liberation Serif","size":14,"bold":true,"familyFrom":"SCHRIFT","sizeFrom":"GROESSE"},"small":{"size":7,"italic":true,"underline":true}},
  "variables":["PruefJahr","Klasse"],
  "pageHeader":{"height":20,"elements":[{"type":"text","x":1,"y":2,"w":100,"h":6,"text":"Liste {$PruefJahr} {{x}}","font":"title","align":"center","wrap":true},
     {"type":"image","x":150,"y":0,"w":20,"h":10,"file":"logo.png","if":"$Klasse <> ''"}]},
  "pageFooter":{"height":8,"elements":[{"type":"line","x":0,"y":0,"x2":270,"y2":0,"width":0.4}]},
  "group":{"field":"KLASSE","pageBreak":true,"header":{"height":6,"elements":[{"type":"box","x":0,"y":0,"w":50,"h":5,"width":0.3}]},
           "footer":{"height":5,"elements":[{"type":"mono","x":0,"y":0,"w":80,"lines":["{$Anzahl:zahl}","a"],"font":"small"}]}},
  "detail":{"rowHeight":5,"headingHeight":6,"font":"small","headingFont":"title","ruled":false,
     "columns":[{"caption":"Zuname","width":40,"align":"right","value":"{ZUNAME_S:gross}","wrap":true}]},
  "summary":{"height":10,"elements":[{"type":"text","x":0,"y":0,"w":0,"h":5,"text":"Gesamt {$Gesamt}","centerIf":"ZENTRIERT = 1"},
     {"type":"slot","x":0,"y":0,"w":100,"h":5,"if":"$Klasse <> ''","until":8}]}})";

} // namespace

// Reads kFull, writes the model, reads that text again and compares both models. Equality alone
// has a gap: a key the reader dropped would be missing from both models and leave them equal.
// Single values are therefore also checked against what kFull says.
TEST(ReportTemplate, ReadWriteReadGivesTheSameModel)
{
    const ReadResult first = readTemplate(kFull);
    ASSERT_EQ(first.status, ReadResult::Status::Ok) << qPrintable(first.fault);
    EXPECT_TRUE(first.report.landscape);
    EXPECT_EQ(first.report.fonts.value("title").family, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(first.report.fonts.value("small").size, 7);
    // Has to stop the test on failure, since the next line dereferences detail.
    ASSERT_TRUE(first.report.group && first.report.detail);
    // The column value "{ZUNAME_S:gross}" is split at the colon, so its first part carries the
    // format "gross" apart from the field name.
    EXPECT_EQ(first.report.detail->columns.first().value.parts.first().format, QStringLiteral("gross"));
    const QByteArray written = writeTemplate(first.report);
    const ReadResult second = readTemplate(written);
    ASSERT_EQ(second.status, ReadResult::Status::Ok) << qPrintable(second.fault);
    EXPECT_EQ(first.report, second.report);
    // Compares bytes, not models: once a template has been through the writer, reading and writing
    // it again must not alter the text.
    EXPECT_EQ(writeTemplate(second.report), written);
    EXPECT_EQ(first.report.fonts.value("title").familyFrom, QStringLiteral("SCHRIFT"));
    EXPECT_EQ(first.report.fonts.value("title").sizeFrom, QStringLiteral("GROESSE"));
    EXPECT_EQ(first.report.summary.elements.first().centerIf, QStringLiteral("ZENTRIERT = 1"));
    // The fields come from five different places: sizeFrom, the group's field, familyFrom,
    // centerIf and a column value. They are expected in alphabetical order. Names with a $ are
    // variables and do not appear, and the doubled braces in "{{x}}" yield no field x.
    EXPECT_EQ(fieldsRead(first.report), (QStringList{"GROESSE", "KLASSE", "SCHRIFT", "ZENTRIERT", "ZUNAME_S"}));
}

// Runs a table of bad inputs and checks the status and a fragment of the fault. Broken means a
// template of this format with an error in it, NotOurFormat means foreign content. The truncated
// row shows that the two are told apart even when the JSON cannot be parsed.
TEST(ReportTemplate, BadTemplatesAreRefusedWithTheirFault)
{
    struct Case {
        const char *name;
        QByteArray json;
        ReadResult::Status status;
        const char *fault;
    };
    // Ends in a comma, so each row adds its own key and the closing brace. The version row cannot
    // use it, because version 1 is already set here.
    const QByteArray head = R"({"format":"qvpruef-report","version":1,)";
    // A valid body to go with faults elsewhere. A template needs either detail or sheet, so
    // without it those rows could fail for the missing body instead of the fault under test. Rows
    // with a fault inside detail bring their own.
    const QByteArray detail = R"("detail":{"columns":[{"caption":"A","width":10,"value":"{ZUNAME_S}"}]})";
    // Some rows mark less obvious rules. Margins of 150 and 150 add up to 300, more than either
    // side of the 210 by 297 page in kFull. A font's familyFrom or sizeFrom takes a bare field
    // name, without format, $ or braces. The keys allowed depend on the element type: centerIf is
    // valid on a text but unknown on a line.
    const Case cases[] = {
        {"truncated", QByteArray(kFull).left(300), ReadResult::Status::Broken, "kein lesbares JSON"},
        {"other program", "\x01\x02RPT binary", ReadResult::Status::NotOurFormat, ""},
        {"other json", R"({"report":1})", ReadResult::Status::NotOurFormat, ""},
        {"unknown key", head + R"("colour":1,)" + detail + "}", ReadResult::Status::Broken, "unbekanntes Element „colour“"},
        {"unknown element", head + R"("pageHeader":{"elements":[{"type":"script","x":0}]},)" + detail + "}",
         ReadResult::Status::Broken, "unbekanntes Element „script“"},
        {"negative size", head + R"("pageHeader":{"height":-5},)" + detail + "}", ReadResult::Status::Broken,
         "ungültige Größe „height“"},
        {"negative column", head + R"("detail":{"columns":[{"width":-1,"value":"x"}]}})", ReadResult::Status::Broken,
         "ungültige Größe „width“"},
        {"unknown variable", head + R"("pageHeader":{"elements":[{"type":"text","text":"{$Schulname9}"}]},)" + detail + "}",
         ReadResult::Status::Broken, "unbekannte Variable „$Schulname9“"},
        {"unknown format", head + R"("detail":{"columns":[{"width":5,"value":"{DEUJ:roman}"}]}})", ReadResult::Status::Broken,
         "unbekanntes Format „roman“"},
        {"open placeholder", head + R"("detail":{"columns":[{"width":5,"value":"{DEUJ"}]}})", ReadResult::Status::Broken,
         "nicht geschlossener Platzhalter"},
        {"bad condition", head + R"("pageHeader":{"elements":[{"type":"text","text":"x","if":"PDEU = = 1"}]},)" + detail + "}",
         ReadResult::Status::Broken, "Bedingung"},
        {"condition variable", head + R"("pageHeader":{"elements":[{"type":"text","text":"x","if":"$Geheim"}]},)" + detail + "}",
         ReadResult::Status::Broken, "unbekannte Variable „$Geheim“"},
        {"image dotdot", head + R"("pageHeader":{"elements":[{"type":"image","file":"../../etc/passwd"}]},)" + detail + "}",
         ReadResult::Status::Broken, "verlässt den Vorlagenordner"},
        {"image absolute", head + R"("pageHeader":{"elements":[{"type":"image","file":"/etc/passwd"}]},)" + detail + "}",
         ReadResult::Status::Broken, "verlässt den Vorlagenordner"},
        {"image drive", head + R"("pageHeader":{"elements":[{"type":"image","file":"C:\\x.png"}]},)" + detail + "}",
         ReadResult::Status::Broken, "verlässt den Vorlagenordner"},
        {"no body", head + R"("title":"x"})", ReadResult::Status::Broken, "weder detail noch sheet"},
        {"both", head + detail + R"(,"sheet":[{"height":1}]})", ReadResult::Status::Broken, "detail und sheet"},
        {"version", R"({"format":"qvpruef-report","version":7})", ReadResult::Status::Broken, "Formatversion"},
        {"foreign font", head + R"("fonts":{"x":{"family":"Comic"}},)" + detail + "}", ReadResult::Status::Broken,
         "wird nicht mitgeliefert"},
        {"margins", head + R"("page":{"margins":[150,10,150,10]},)" + detail + "}", ReadResult::Status::Broken,
         "Ränder"},
        {"font from a formatted field", head + R"("fonts":{"x":{"familyFrom":"Sonstiges.Fontname:gross"}},)" + detail + "}",
         ReadResult::Status::Broken, "ungültiges Feld"},
        {"font size from a variable", head + R"("fonts":{"x":{"sizeFrom":"$Seite"}},)" + detail + "}",
         ReadResult::Status::Broken, "ungültiges Feld"},
        {"font from a placeholder", head + R"("fonts":{"x":{"familyFrom":"{A}"}},)" + detail + "}",
         ReadResult::Status::Broken, "ungültiges Feld"},
        {"bad centerIf", head + R"("pageHeader":{"elements":[{"type":"text","text":"x","centerIf":"A = = 1"}]},)" + detail + "}",
         ReadResult::Status::Broken, "Bedingung"},
        {"centerIf on a line", head + R"("pageHeader":{"elements":[{"type":"line","centerIf":"A = 1"}]},)" + detail + "}",
         ReadResult::Status::Broken, "unbekanntes Element „centerIf“"},
    };
    for (const Case &c : cases) {
        // Puts the row's name into each failure message; the checks below do not stop the loop, so
        // one run reports all failing rows.
        SCOPED_TRACE(c.name);
        const ReadResult r = readTemplate(c.json);
        EXPECT_EQ(r.status, c.status);
        // Only a fragment is compared, so the wording around it may change. The fragments hold
        // umlauts and German quotation marks, hence the decoding from UTF-8.
        EXPECT_TRUE(r.fault.contains(QString::fromUtf8(c.fault))) << qPrintable(r.fault);
    }
}

// Damages kFull at random 1500 times and passes whatever still reads as valid on to the layout. A
// refused template must come with a fault text; one no longer recognised as this format needs no
// further check.
TEST(ReportTemplate, MutatedTemplatesNeverCrashOrHang)
{
    // The fixed seed gives the same mutations in each run, so a failing round can be repeated.
    QRandomGenerator rng(2126);
    const FixedWidthMeasurer m;
    // Three equal records, all in class 9a. They lack SCHRIFT, GROESSE and ZENTRIERT, so the
    // layout also has to cope with fields that a record does not have.
    std::vector<Record> records(3, Record{{QStringLiteral("KLASSE"), QStringLiteral("9a")},
                                          {QStringLiteral("ZUNAME_S"), QStringLiteral("Ä")}});
    int ok = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes = kFull;
        // One to four edits, as bounded(4) yields 0 to 3.
        const int edits = 1 + rng.bounded(4);
        for (int e = 0; e < edits; ++e) {
            // Needs a non-empty array. That holds because four edits remove at most 32 bytes and
            // kFull is far longer.
            const int pos = rng.bounded(bytes.size());
            switch (rng.bounded(4)) {
            case 0:
                bytes[pos] = static_cast<char>(rng.bounded(256));
                break;
            case 1:
                bytes.remove(pos, 1 + rng.bounded(8));
                break;
            case 2:
                // Mixes JSON punctuation, placeholder characters and a huge negative number, to
                // upset both the structure and the sizes.
                bytes.insert(pos, "{[\"-9e9,:}$");
                break;
            case 3:
                // Copies up to 20 bytes from elsewhere in the text, which can repeat keys or tear
                // elements apart. mid() returns its own copy, so inserting into the same array is
                // fine.
                bytes.insert(pos, bytes.mid(rng.bounded(bytes.size()), 20));
                break;
            }
        }
        const ReadResult r = readTemplate(bytes);
        if (r.status == ReadResult::Status::Ok) {
            ++ok;
            LayoutInput in;
            in.records = &records;
            const DisplayList list = layoutReport(r.report, in, m);
            EXPECT_GE(list.pages.size(), 1);
            // Three records need few pages; the limit catches a damaged size that would make the
            // layout run on.
            EXPECT_LE(list.pages.size(), 50);
        } else if (r.status == ReadResult::Status::Broken) {
            EXPECT_FALSE(r.fault.isEmpty());
        }
    }
    // Without this the test could pass with every mutation refused and the layout never called.
    EXPECT_GT(ok, 0);
}

// The steps share one folder and build on each other, so their order matters: the file in the
// report folder is first missing, then foreign, then broken, then sound. Only the first two fall
// back to the shipped template.
TEST(ReportTemplate, LookupPrefersTheReportFolderAndFallsBackToTheShippedTemplate)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Report"));
    const QString shipped = dir.filePath(QStringLiteral("000"));
    QDir().mkpath(folder);
    QDir().mkpath(shipped);
    // A failed ASSERT leaves only this lambda, not the test. WriteOnly truncates, so each later
    // call replaces the previous content.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(shipped + "/Teilnehm.rpt", kFull);

    // Missing in the report folder: the shipped one.
    LoadedTemplate t = loadTemplate(folder, QStringLiteral("Teilnehm.rpt"), shipped);
    ASSERT_TRUE(t.report.has_value()) << qPrintable(t.message);
    EXPECT_TRUE(t.path.startsWith(shipped));

    // Another program's file of that name: the shipped one, the file untouched.
    const QByteArray foreign("\x00\x01Report binary", 15);
    // The name differs in case from the one requested below, so the lookup has to match regardless
    // of case. The explicit length of 15 is needed because the content begins with a zero byte,
    // where a plain C string would end.
    write(folder + "/TEILNEHM.RPT", foreign);
    t = loadTemplate(folder, QStringLiteral("Teilnehm.rpt"), shipped);
    ASSERT_TRUE(t.report.has_value());
    EXPECT_TRUE(t.path.startsWith(shipped));
    QFile f(folder + "/TEILNEHM.RPT");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), foreign);
    f.close();

    // A broken one of ours: its message, naming the file and the fault.
    write(folder + "/TEILNEHM.RPT", QByteArray(kFull).left(200));
    // The first 200 bytes still identify the format, so the damage is reported instead of being
    // hidden by the shipped template.
    t = loadTemplate(folder, QStringLiteral("Teilnehm.rpt"), shipped);
    EXPECT_FALSE(t.report.has_value());
    // The message carries the spelling found on disk, not the one requested.
    EXPECT_TRUE(t.message.contains(QStringLiteral("TEILNEHM.RPT"))) << qPrintable(t.message);
    EXPECT_TRUE(t.message.contains(QStringLiteral("fehlerhaft")));
    // The report class must arrive at the same result and pass on the same message as the direct
    // lookup.
    RpReport report(folder, QStringLiteral("Teilnehm.rpt"), shipped);
    EXPECT_FALSE(report.IsValid());
    EXPECT_EQ(report.faultMessage(), t.message);

    // Our own, sound: used from the report folder.
    write(folder + "/TEILNEHM.RPT", kFull);
    t = loadTemplate(folder, QStringLiteral("Teilnehm.rpt"), shipped);
    ASSERT_TRUE(t.report.has_value());
    EXPECT_TRUE(t.path.startsWith(folder));

    // Nowhere: a message naming it.
    t = loadTemplate(folder, QStringLiteral("Fehlt.rpt"), shipped);
    EXPECT_FALSE(t.report.has_value());
    EXPECT_TRUE(t.message.contains(QStringLiteral("Fehlt.rpt")));
}

// Checks the path lookup against the real file system. The reader already refuses "../" and
// absolute names, but it sees only the template text and cannot notice a link that leads out of
// the folder.
TEST(ReportTemplate, ImagesAreReadOnlyInsideTheReportFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Report"));
    QDir().mkpath(folder + "/bilder");
    QFile outside(dir.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    QFile inside(folder + "/bilder/Logo.PNG");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // The link lies inside the folder and its target outside, so a comparison of the path text
    // alone would let it through.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.png")), folder + "/link.png"));
    // The file on disk is Logo.PNG, so this also covers matching without regard to case.
    EXPECT_FALSE(fileInsideFolder(folder, QStringLiteral("bilder/logo.png")).isEmpty());
    EXPECT_TRUE(fileInsideFolder(folder, QStringLiteral("link.png")).isEmpty());
    EXPECT_TRUE(fileInsideFolder(folder, QStringLiteral("../secret.png")).isEmpty());
    EXPECT_TRUE(fileInsideFolder(folder, dir.filePath(QStringLiteral("secret.png"))).isEmpty());
    // A missing file gives the same empty result as a refused one, so a caller cannot tell the two
    // apart.
    EXPECT_TRUE(fileInsideFolder(folder, QStringLiteral("fehlt.png")).isEmpty());
}
