// The designer in list mode: a list template of the report folder opened
// over the tables it may print from, its columns edited, previewed with the
// table's records, saved beside the previous file and read back; broken,
// foreign and out-of-folder templates refused.
#include "platform/report/formdesigner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// {$Header} is declared under "variables", while {$Gesamt} needs no declaration: the layout
// supplies it as the number of records, so two records print "2 Tage". An undeclared name that the
// layout doesn't supply, such as {$Passwort} further down, is refused.
const char kList[] = R"({"format": "qvpruef-report", "version": 1, "title": "Prüfungstage",
 "page": {"size": "A4", "margins": [10, 10, 10, 20]},
 "variables": ["Header"],
 "pageHeader": {"height": 10, "elements": [{"type": "text", "x": 0, "y": 0, "w": 100, "h": 5, "text": "{$Header}"}]},
 "detail": {"rowHeight": 5, "headingHeight": 6, "columns": [
   {"caption": "Tag", "width": 30, "value": "{TAG}"},
   {"caption": "Datum", "width": 30, "value": "{DATUM:datum}"}]},
 "summary": {"height": 8, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "text": "{$Gesamt} Tage"}]}})";

Record row(const char *tag, QDate date, const char *room)
{
    return {{QStringLiteral("TAG"), QString::fromUtf8(tag)},
            {QStringLiteral("DATUM"), date},
            {QStringLiteral("RAUM"), QString::fromUtf8(room)}};
}

// Members are built in the order they stand here, so the measurer has to come before the designer
// that is constructed with it. Each test makes its own Fixture, and QTemporaryDir removes the
// folder at the end, so edits and saved files don't reach the next test.
struct Fixture {
    QTemporaryDir reports;
    FixedWidthMeasurer measurer;
    FormDesigner designer{measurer};
    QList<DesignerTable> tables;

    Fixture()
    {
        writeFile(path(QStringLiteral("PP_Tage.rpt")), kList);
        // The table at index 0 lacks TAG and DATUM and has no records. A designer that simply took
        // the first table would therefore fail the check for table 1.
        tables.append({QStringLiteral("/data/PruefKommission.DBF"), QStringLiteral("Prüfungskommission"),
                       {QStringLiteral("KOMNAME"), QStringLiteral("RAUM")}, {}});
        tables.append({QStringLiteral("/data/PruefTage.DBF"), QStringLiteral("Prüfungstage"),
                       {QStringLiteral("TAG"), QStringLiteral("DATUM"), QStringLiteral("RAUM")},
                       {row("Montag", QDate(2026, 6, 22), "A1"), row("Dienstag", QDate(2026, 6, 23), "B2")}});
    }
    QString path(const QString &name) const { return reports.filePath(name); }
    // ASSERT_TRUE returns from the function it stands in, which is why this one has to be void;
    // the calling test runs on with the failure recorded. The file is flushed and closed when f
    // goes out of scope, so it is complete before the designer reads it.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty bytes, so a comparison with non-empty content
    // fails when the file is missing.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList texts(const Page &page)
    {
        QStringList out;
        for (const Item &i : page.items)
            if (i.kind == Item::Kind::Text)
                out.append(i.text);
        return out;
    }
};

} // namespace

TEST(ListDesigner, OpensOverTheTableItPrintsFromAndShowsItsRecords)
{
    Fixture f;
    // The name is given in another case than the file on disk, PP_Tage.rpt, so the lookup in the
    // folder has to ignore case on file systems that don't.
    ASSERT_TRUE(f.designer.openList(f.reports.path(), QStringLiteral("pp_tage.RPT"), f.tables))
        << f.designer.lastError().toStdString();
    EXPECT_TRUE(f.designer.isList());
    EXPECT_EQ(f.designer.table(), 1);  // the table holding TAG and DATUM
    EXPECT_EQ(f.designer.fields(), (QStringList{"TAG", "DATUM", "RAUM"}));
    EXPECT_EQ(f.designer.columnCount(), 2);
    // The template has no pageFooter, yet the footer band is offered. The detail is not among the
    // bands, because it is edited through its columns.
    EXPECT_EQ(f.designer.bands(), (QList<int>{kHeaderBand, kSummaryBand, kFooterBand}));
    const QStringList shown = Fixture::texts(f.designer.page());
    for (const char *text : {"Tag", "Datum", "Montag", "22.06.2026", "Dienstag", "2 Tage"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join('|').toStdString();
    EXPECT_TRUE(f.designer.messages().isEmpty()) << f.designer.messages().join('|').toStdString();

    // Another table offers its fields; the ones it lacks are named.
    f.designer.setTable(0);
    EXPECT_EQ(f.designer.fields(), (QStringList{"KOMNAME", "RAUM"}));
    EXPECT_TRUE(f.designer.messages().join('|').contains(QStringLiteral("„TAG“"))) << f.designer.messages().join('|').toStdString();
}

TEST(ListDesigner, EditsColumnsAndRefusesWhatTheFormatCannotHold)
{
    Fixture f;
    ASSERT_TRUE(f.designer.openList(f.reports.path(), QStringLiteral("PP_Tage.rpt"), f.tables));
    // The format "gross" turns the value into capitals, so "Montag" from the first record has to
    // appear as "MONTAG" on the page directly after the edit.
    ASSERT_TRUE(f.designer.setColumn(0, QStringLiteral("Wochentag"), 35, Align::Right, QStringLiteral("{TAG:gross}")));
    EXPECT_TRUE(f.designer.modified());
    EXPECT_EQ(f.designer.column(0)->caption, QStringLiteral("Wochentag"));
    EXPECT_TRUE(Fixture::texts(f.designer.page()).contains(QStringLiteral("MONTAG")));

    // The field is found whatever its case, and the new column takes the spelling of the table:
    // "raum" becomes {RAUM}. It is appended, hence index 2 after the two columns of the template.
    ASSERT_TRUE(f.designer.addColumn(QStringLiteral("raum")));
    EXPECT_EQ(f.designer.column(2)->value.source, QStringLiteral("{RAUM}"));
    EXPECT_TRUE(Fixture::texts(f.designer.page()).contains(QStringLiteral("B2")));
    // The second argument is an offset: column 2 moves to 1 and DATUM slides to 2. Moving column 0
    // by -1 would lead to index -1 and is refused.
    ASSERT_TRUE(f.designer.moveColumn(2, -1));
    EXPECT_EQ(f.designer.column(1)->caption, QStringLiteral("RAUM"));
    EXPECT_FALSE(f.designer.moveColumn(0, -1));

    const struct {
        const char *what;
        std::function<bool(FormDesigner &)> edit;
    } refused[] = {
        {"unknown field", [](FormDesigner &d) { return d.addColumn(QStringLiteral("GEHEIM")); }},
        {"undeclared variable", [](FormDesigner &d) { return d.setColumn(0, "x", 20, Align::Left, "{$Passwort}"); }},
        {"unknown format", [](FormDesigner &d) { return d.setColumn(0, "x", 20, Align::Left, "{TAG:shell}"); }},
        {"open brace", [](FormDesigner &d) { return d.setColumn(0, "x", 20, Align::Left, "{TAG"); }},
        {"zero width", [](FormDesigner &d) { return d.setColumn(0, "x", 0, Align::Left, "{TAG}"); }},
        {"wider than the page", [](FormDesigner &d) { return d.setColumn(0, "x", 500, Align::Left, "{TAG}"); }},
        {"no such column", [](FormDesigner &d) { return d.removeColumn(7); }},
    };
    // The written template is the yardstick for the loop: a refused edit must leave the form
    // exactly as it was, not half changed. The cases run on one designer, so a change that slipped
    // through would also show in the cases after it.
    const QByteArray saved = writeTemplate(f.designer.form());
    for (const auto &r : refused) {
        EXPECT_FALSE(r.edit(f.designer)) << r.what;
        EXPECT_FALSE(f.designer.lastError().isEmpty()) << r.what;
        EXPECT_EQ(writeTemplate(f.designer.form()), saved) << r.what;
    }
    // The columns now stand as TAG, RAUM, DATUM. Removing index 1 twice takes RAUM and then DATUM,
    // since the later column moves down.
    ASSERT_TRUE(f.designer.removeColumn(1));
    ASSERT_TRUE(f.designer.removeColumn(1));
    EXPECT_FALSE(f.designer.removeColumn(0));  // a list keeps one column

    // Columns wider than the page together are a hint, not a refusal.
    ASSERT_TRUE(f.designer.setColumn(0, QStringLiteral("Tag"), 180, Align::Left, QStringLiteral("{TAG}")));
    ASSERT_TRUE(f.designer.addColumn(QStringLiteral("DATUM")));
    EXPECT_TRUE(f.designer.messages().join('|').contains(QStringLiteral("mm breit")));
}

TEST(ListDesigner, BandElementsAreEditedAndTheListIsPreviewed)
{
    Fixture f;
    ASSERT_TRUE(f.designer.openList(f.reports.path(), QStringLiteral("PP_Tage.rpt"), f.tables));
    // setText works on the selected element, so the selection has to come first. addElement then
    // puts its element into the band of the selection.
    ASSERT_TRUE(f.designer.select({kSummaryBand, 0}));
    ASSERT_TRUE(f.designer.setText(QStringLiteral("Zusammen {$Gesamt} Prüfungstage")));
    ASSERT_TRUE(f.designer.addElement(Element::Kind::Text));
    EXPECT_EQ(f.designer.selection().band, kSummaryBand);
    // The refused text must not reach the form: the preview below still shows the sentence set
    // before, with {$Gesamt} filled in as 2.
    EXPECT_FALSE(f.designer.setText(QStringLiteral("{$Unbekannt}")));
    const DisplayList pages = f.designer.preview();
    ASSERT_EQ(pages.pages.size(), 1);
    EXPECT_TRUE(Fixture::texts(pages.pages.first()).contains(QStringLiteral("Zusammen 2 Prüfungstage")));
}

TEST(ListDesigner, SavesBesideThePreviousFileWhichStaysAsACopy)
{
    Fixture f;
    const QString path = f.path(QStringLiteral("PP_Tage.rpt"));
    // Read before the designer touches the file, so the copy is compared with the bytes on disk
    // and not with a template that was written anew.
    const QByteArray before = Fixture::readFile(path);
    ASSERT_TRUE(f.designer.openList(f.reports.path(), QStringLiteral("PP_Tage.rpt"), f.tables));
    ASSERT_TRUE(f.designer.setColumn(1, QStringLiteral("Am"), 40, Align::Center, QStringLiteral("{DATUM:datum}")));
    ASSERT_TRUE(f.designer.save()) << f.designer.lastError().toStdString();
    EXPECT_FALSE(f.designer.modified());
    EXPECT_EQ(Fixture::readFile(path + QStringLiteral(".bak")), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".neu")));

    // A second designer shares no state with the first, so what it shows can come from the file
    // alone. Equal forms mean that writing and reading lose nothing.
    FormDesigner again(f.measurer);
    ASSERT_TRUE(again.openList(f.reports.path(), QStringLiteral("PP_Tage.rpt"), f.tables));
    ASSERT_EQ(again.columnCount(), 2);
    EXPECT_EQ(again.column(1)->caption, QStringLiteral("Am"));
    EXPECT_EQ(again.column(1)->width, 40);
    EXPECT_EQ(again.column(1)->align, Align::Center);
    EXPECT_EQ(again.form(), f.designer.form());
}

// Templates are data of the shared folder: whatever they hold, the designer
// opens only a sound list template of the report folder itself.
TEST(ListDesigner, RefusesBrokenForeignAndOutsideTemplates)
{
    Fixture f;
    QTemporaryDir outside;
    Fixture::writeFile(outside.filePath(QStringLiteral("fremd.rpt")), kList);
    // Empty bytes mean that no file is written and the name has to be reported as missing. The
    // binary case gives its length, 12, because it starts with a zero byte, at which a QByteArray
    // built from a plain C string would end.
    const struct {
        const char *file;
        QByteArray bytes;  // written into the report folder when not empty
        const char *said;  // part of the message
    } cases[] = {
        {"kaputt.rpt", R"({"format": "qvpruef-report", "version": 1, "detail": )", "kaputt.rpt"},
        {"geheim.rpt", R"({"format": "qvpruef-report", "version": 1, "detail": {"columns": [{"value": "{$Geheim}"}]}})",
         "geheim.rpt"},
        {"karte.rpt", R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": []}]})",
         "keine Listenvorlage"},
        {"fremd.rpt", QByteArray(), "gibt es im Reportordner"},
        {"../fremd.rpt", QByteArray(), "gibt es im Reportordner"},
        {"", QByteArray(), "gibt es im Reportordner"},
        {"riesig.rpt", QByteArray(5 * 1024 * 1024, ' '), "keine Druckvorlage dieses Programms"},
        {"anderes.rpt", R"({"format": "anderes-programm", "bands": []})", "keine Druckvorlage dieses Programms"},
        {"binaer.rpt", QByteArray("\x00\xff\xfe{\"format\"", 12), "keine Druckvorlage dieses Programms"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.isEmpty())
            Fixture::writeFile(f.path(QString::fromUtf8(c.file)), c.bytes);
        // A fresh designer for each case keeps the error and the open state of one template out of
        // the next.
        FormDesigner designer(f.measurer);
        EXPECT_FALSE(designer.openList(f.reports.path(), QString::fromUtf8(c.file), f.tables));
        EXPECT_FALSE(designer.isOpen());
        EXPECT_TRUE(designer.lastError().contains(QString::fromUtf8(c.said))) << designer.lastError().toStdString();
        // With nothing open, save() has to fail as well, so a refused template is not written
        // over.
        EXPECT_FALSE(designer.save());
    }
    // The folder holds what it held.
    EXPECT_EQ(Fixture::readFile(f.path(QStringLiteral("PP_Tage.rpt"))), QByteArray(kList));
}
