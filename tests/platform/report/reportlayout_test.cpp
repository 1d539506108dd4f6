// The layout step on a fixed-width measurer: every character of a 10-point
// text is 2 mm wide and a line 4 mm high, so positions can be worked out by
// hand.
#include "platform/report/reportlayout.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

using namespace report;

namespace {

// EXPECT instead of ASSERT, because a function that returns a value can't be left by ASSERT. A
// broken template is reported with its fault and the test goes on with whatever was read.
ReportTemplate parse(const QByteArray &json)
{
    const ReadResult r = readTemplate(json);
    EXPECT_EQ(r.status, ReadResult::Status::Ok) << qPrintable(r.fault);
    return r.report;
}

// The texts are padded with blanks to a fixed length, like character fields of a DBF table. The
// tests look for "Name1" without padding, so the layout has to drop the trailing blanks. n = 0
// gives an empty list.
std::vector<Record> people(int n, const QString &klasse = QStringLiteral("9a"))
{
    std::vector<Record> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Record{{QStringLiteral("KLASSE"), klasse.leftJustified(14)},
                             {QStringLiteral("ZUNAME_S"), QStringLiteral("Name%1").arg(i).leftJustified(30)},
                             {QStringLiteral("DEUJ"), 2.5}});
    return out;
}

QStringList texts(const Page &page)
{
    QStringList out;
    for (const Item &i : page.items)
        if (i.kind == Item::Kind::Text)
            out << i.text;
    return out;
}

// Compares the whole text, not a part of it, and returns null when nothing matches. The pointer
// leads into the page, so the page has to outlive it; that is why callers keep the page or the
// display list in a variable.
const Item *findText(const Page &page, const QString &text)
{
    for (const Item &i : page.items)
        if (i.kind == Item::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

// A4 portrait, margins 10 all round: content 190 x 277 mm. Header 20, footer
// 10, headings 6, rows 5: (277 - 20 - 10 - 6) / 5 = 48.2 -> 48 rows a page.
const QByteArray kList = R"({"format":"qvpruef-report","version":1,
  "page":{"size":"A4","margins":[10,10,10,10]},
  "variables":["PruefJahr"],
  "pageHeader":{"height":20,"elements":[{"type":"text","x":0,"y":0,"h":6,"text":"Teilnehmerliste {$PruefJahr}"}]},
  "pageFooter":{"height":10,"elements":[{"type":"text","x":0,"y":2,"h":5,"align":"right","text":"Seite {$Seite} von {$Seiten}"}]},
  "detail":{"rowHeight":5,"headingHeight":6,"columns":[
     {"caption":"Nr","width":10,"value":"{$Nr}"},
     {"caption":"Zuname","width":40,"value":"{ZUNAME_S}"},
     {"caption":"Deutsch","width":20,"align":"right","value":"{DEUJ:note}"}]}})";

} // namespace

TEST(ReportLayout, PaginationRepeatsHeaderAndHeadingsAndNumbersPages)
{
    const ReportTemplate t = parse(kList);
    // The counts stand on both sides of each page limit: 48 rows fill one page and the 49th opens
    // a second, 96 fill two and the 97th opens a third. Without records there is still one page
    // with header, headings and footer.
    struct Case {
        int records;
        int pages;
        int rowsOnLast;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {48, 1, 48}, {49, 2, 1}, {96, 2, 48}, {97, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.records);
        const auto records = people(c.records);
        // LayoutInput holds a pointer to the records, so the vector has to live until layoutReport
        // returns. Variables are entered under their upper-case name, although the template writes
        // {$PruefJahr}.
        LayoutInput in;
        in.variables.insert(QStringLiteral("PRUEFJAHR"), QStringLiteral("2026"));
        in.records = &records;
        const DisplayList list = layoutReport(t, in, FixedWidthMeasurer());
        ASSERT_EQ(list.pages.size(), c.pages);
        for (int p = 0; p < list.pages.size(); ++p) {
            const Page &page = list.pages[p];
            EXPECT_EQ(page.size, QSizeF(210, 297));
            const Item *title = findText(page, QStringLiteral("Teilnehmerliste 2026"));
            ASSERT_NE(title, nullptr);
            EXPECT_DOUBLE_EQ(title->rect.top(), 10);
            EXPECT_DOUBLE_EQ(title->rect.left(), 10);
            const Item *heading = findText(page, QStringLiteral("Zuname"));
            ASSERT_NE(heading, nullptr);
            // The headings follow the page header: 10 mm margin + 20 mm header = 30, on the later
            // pages as well as on the first.
            EXPECT_DOUBLE_EQ(heading->rect.top(), 30);
            // The total is known only once the last row has been placed, yet it has to be right on
            // page 1 too.
            const Item *footer = findText(page, QStringLiteral("Seite %1 von %2").arg(p + 1).arg(c.pages));
            ASSERT_NE(footer, nullptr);
            EXPECT_EQ(footer->align, Align::Right);
            // The footer element gives no width, so its box reaches to the right margin: 210 - 10
            // = 200. That is what lets the right-aligned text end at the margin.
            EXPECT_DOUBLE_EQ(footer->rect.right(), 200);
            EXPECT_DOUBLE_EQ(footer->rect.top(), 297 - 10 - 10 + 2);
            // No row crosses into the footer.
            for (const Item &i : page.items) {
                if (i.kind == Item::Kind::Text && i.text.startsWith(QLatin1String("Name"))) {
                    // The footer starts at 297 - 10 - 10 = 277. Rows begin at 36, so the 48th ends
                    // at 36 + 48 * 5 = 276.
                    EXPECT_LE(i.rect.bottom(), 277 + 1e-9);
                }
            }
        }
        const QStringList last = texts(list.pages.last());
        // The pattern is anchored at both ends so that it counts the cells of the name column and
        // nothing else on the page.
        EXPECT_EQ(last.filter(QRegularExpression(QStringLiteral("^Name\\d+$"))).size(), c.rowsOnLast);
    }
}

TEST(ReportLayout, RowsLandAtTheirPlaceAndValuesAreFormatted)
{
    const ReportTemplate t = parse(kList);
    auto records = people(2);
    // The second record gets the mark 0, so that "2,5" may appear once and not twice. No variable
    // is set here, which leaves {$PruefJahr} empty.
    records[1][QStringLiteral("DEUJ")] = 0.0;
    LayoutInput in;
    in.records = &records;
    const DisplayList list = layoutReport(t, in, FixedWidthMeasurer());
    const Page &page = list.pages.first();
    const Item *second = findText(page, QStringLiteral("Name2"));
    ASSERT_NE(second, nullptr);
    // Row 2 starts at 10 + 20 + 6 + 5 = 41; the text is centred in the row:
    // (5 - 4) / 2 = 0.5 below its top, 0.8 in from the cell's left.
    EXPECT_DOUBLE_EQ(second->rect.top(), 41.5);
    // The margin of 10, the 10 mm of the "Nr" column and the 0.8 mm inset of the cell.
    EXPECT_DOUBLE_EQ(second->rect.left(), 20.8);
    EXPECT_NE(findText(page, QStringLiteral("2,5")), nullptr);
    // The mark 0 prints blank; the title with an empty year keeps its text.
    EXPECT_EQ(texts(page).count(QStringLiteral("2,5")), 1);
    // The blank at the end belongs to the template's own text and is kept, unlike the padding of a
    // field value.
    EXPECT_NE(findText(page, QStringLiteral("Teilnehmerliste ")), nullptr);
    EXPECT_NE(findText(page, QStringLiteral("1")), nullptr);
    EXPECT_NE(findText(page, QStringLiteral("2")), nullptr);
}

TEST(ReportLayout, EveryCellWrapsItsTextAndTheRowGrows)
{
    // 21.6 mm less an inset of 0.8 mm on both sides leaves 20 mm for text. A heading height of 0
    // drops the headings, so the first row starts right at the top margin.
    const ReportTemplate t = parse(R"({"format":"qvpruef-report","version":1,
      "page":{"margins":[10,10,10,10]},
      "detail":{"rowHeight":5,"headingHeight":0,"columns":[
        {"caption":"A","width":21.6,"value":"{ZUNAME_S}"},
        {"caption":"B","width":21.6,"value":"{VORNAME_S}","wrap":true}]}})");
    // The second record holds "{$Seite}" as a value: field contents are printed as they are and
    // not read again as a placeholder. "Anna Maria" is exactly ten characters and has to stay on
    // one line.
    std::vector<Record> records{{{QStringLiteral("ZUNAME_S"), QStringLiteral("Müller-Weber")},
                                 {QStringLiteral("VORNAME_S"), QStringLiteral("Anna Maria Luise")}},
                                {{QStringLiteral("ZUNAME_S"), QStringLiteral("{$Seite}")},
                                 {QStringLiteral("VORNAME_S"), QStringLiteral("Bo")}},
                                {{QStringLiteral("ZUNAME_S"), QStringLiteral("Oberhochwiesenthaler")},
                                 {QStringLiteral("VORNAME_S"), QStringLiteral("Li")}}};
    LayoutInput in;
    in.records = &records;
    // The page is copied, because the display list it comes from is a temporary that is gone after
    // this statement. A reference or a pointer into it would dangle.
    const Page page = layoutReport(t, in, FixedWidthMeasurer()).pages.first();
    // 20 mm inside the cell: ten characters of 2 mm. The first row is two
    // lines high in both columns, whether the column asks to wrap or not.
    const QStringList all = texts(page);
    for (const char *line : {"Müller-", "Weber", "Anna Maria", "Luise", "{$Seite}", "Bo", "Oberhochw…", "Li"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(line))) << line;
    // The wrapped row is two lines high (2 * 4 + 1 = 9 mm): row 2 starts at 19.
    const Item *bo = findText(page, QStringLiteral("Bo"));
    ASSERT_NE(bo, nullptr);
    EXPECT_DOUBLE_EQ(bo->rect.top(), 19.5);
    // Second line of the first row: 10 + 0.5 for the first line and 4 more for its height.
    EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("Weber"))->rect.top(), 14.5);
    // A word wider than its cell keeps its row one line high.
    EXPECT_DOUBLE_EQ(findText(page, QStringLiteral("Li"))->rect.top(), 24.5);
    for (const Item &i : page.items) {
        if (i.kind == Item::Kind::Text) {
            EXPECT_LE(FixedWidthMeasurer().width(i.font, i.text), i.rect.width() + 1e-9) << qPrintable(i.text);
        }
    }
}

// A text element longer than its box wraps where the box has room for more
// lines and ends with "…" where it is cut; one that fits stays as it is.
TEST(ReportLayout, TextElementsWrapInsideTheirBoxOrEndVisibly)
{
    // The same surname goes into four boxes 20 mm wide, which hold ten characters, as text
    // elements have no inset. A height of 5 has room for one line and 8 for two; without "h" there
    // is no limit. "wrap" makes no difference between the second and the third box.
    const ReportTemplate t = parse(R"({"format":"qvpruef-report","version":1,
      "page":{"margins":[10,10,10,10]},
      "sheet":[{"height":100,"elements":[
         {"type":"text","x":0,"y":0,"w":20,"h":5,"text":"{ZUNAME_S}"},
         {"type":"text","x":30,"y":0,"w":20,"h":8,"text":"{ZUNAME_S}"},
         {"type":"text","x":60,"y":0,"w":20,"h":8,"text":"{ZUNAME_S}","wrap":true},
         {"type":"text","x":90,"y":0,"w":20,"text":"{ZUNAME_S}","wrap":true}]}]})");
    const struct {
        const char *surname;
        // What the three kinds of box print, line by line. A cut line has to hold the "…" within
        // its ten characters: "Abel Berg…" uses all ten. A single word that is too long is cut
        // even where more lines would fit.
        QStringList oneLine, twoLines, unbounded;
    } cases[] = {
        {"Abel", {"Abel"}, {"Abel"}, {"Abel"}},
        {"Schmidt-Müller", {"Schmidt-M…"}, {"Schmidt-", "Müller"}, {"Schmidt-", "Müller"}},
        {"Abel Berg Cohn Dorn", {"Abel Berg…"}, {"Abel Berg", "Cohn Dorn"}, {"Abel Berg", "Cohn Dorn"}},
        {"Abel Berg Cohn Dorn Eck", {"Abel Berg…"}, {"Abel Berg", "Cohn Dorn…"}, {"Abel Berg", "Cohn Dorn", "Eck"}},
        {"Oberhochwiesenthaler", {"Oberhochw…"}, {"Oberhochw…"}, {"Oberhochw…"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.surname);
        std::vector<Record> records{{{QStringLiteral("ZUNAME_S"), QString::fromUtf8(c.surname)}}};
        LayoutInput in;
        in.records = &records;
        const Page page = layoutReport(t, in, FixedWidthMeasurer()).pages.first();
        // Finds the lines of one element by its left edge, less the page margin of 10. The boxes
        // start 30 mm apart, so one element isn't mistaken for another, and the lines come in the
        // order they were laid out.
        auto linesAt = [&page](double x) {
            QStringList out;
            for (const Item &i : page.items)
                if (i.kind == Item::Kind::Text && std::abs(i.rect.left() - 10 - x) < 1e-9)
                    out << i.text;
            return out;
        };
        EXPECT_EQ(linesAt(0), c.oneLine);
        EXPECT_EQ(linesAt(30), c.twoLines);
        EXPECT_EQ(linesAt(60), c.twoLines);
        EXPECT_EQ(linesAt(90), c.unbounded);
    }
}

TEST(ReportLayout, GroupsBreakPerClassWithAndWithoutPageBreak)
{
    for (const bool pageBreak : {false, true}) {
        SCOPED_TRACE(pageBreak);
        // The template is a raw string, so the page break is put in by replacing PB, which occurs
        // once in it, with a JSON true or false.
        QByteArray json = R"({"format":"qvpruef-report","version":1,
          "page":{"margins":[10,10,10,10]},
          "group":{"field":"KLASSE","pageBreak":PB,
             "header":{"height":8,"elements":[{"type":"text","h":6,"text":"Klasse {KLASSE}"}]},
             "footer":{"height":6,"elements":[{"type":"text","h":5,"text":"Anzahl: {$Anzahl}"}]}},
          "detail":{"rowHeight":5,"headingHeight":6,"columns":[{"caption":"Nr","width":10,"value":"{$Nr}"},
             {"caption":"Zuname","width":40,"value":"{ZUNAME_S}"}]}})";
        json.replace("PB", pageBreak ? "true" : "false");
        const ReportTemplate t = parse(json);
        // "9" is the beginning of "9a", so a comparison that stops at the shorter text would merge
        // the two classes. Records have to arrive sorted by group: the layout starts a group where
        // the value changes and doesn't collect equal values from further down.
        auto records = people(3, QStringLiteral("9"));
        for (const Record &r : people(2, QStringLiteral("9a")))
            records.push_back(r);
        LayoutInput in;
        in.records = &records;
        const DisplayList list = layoutReport(t, in, FixedWidthMeasurer());
        // Everything fits on one page; the second one comes from the group's pageBreak alone.
        ASSERT_EQ(list.pages.size(), pageBreak ? 2 : 1);
        const Page &last = list.pages.last();
        EXPECT_NE(findText(last, QStringLiteral("Klasse 9a")), nullptr);
        EXPECT_NE(findText(last, QStringLiteral("Anzahl: 2")), nullptr);
        EXPECT_NE(findText(list.pages.first(), QStringLiteral("Anzahl: 3")), nullptr);
        // The running number starts again in each class.
        const QStringList lastTexts = texts(last);
        EXPECT_TRUE(lastTexts.contains(QStringLiteral("1")));
        // Class 9 numbers its rows 1 to 3 and class 9a 1 to 2. On a shared page "3" occurs once,
        // and on a page of its own the second class has no "3". "Anzahl: 3" is a different text
        // and isn't counted.
        EXPECT_EQ(lastTexts.count(QStringLiteral("3")), pageBreak ? 0 : 1);
        if (pageBreak) {
            // The group header comes right under the page header and headings.
            EXPECT_DOUBLE_EQ(findText(last, QStringLiteral("Klasse 9a"))->rect.top(), 16);
        }
    }
}

// A group on a number compares as the index order over it computes the
// key: a blank number is 0 and sorts among the zeros, so it groups with
// them, one group and one count per value. A blank logical is false; a blank
// text or date stays a value of its own.
TEST(ReportLayout, GroupsOnANumberCountABlankAsZero)
{
    // An invalid QVariant stands for a blank field. It carries no type, so whether it counts as 0,
    // as false or as a value of its own depends on the other values of the field.
    const QVariant blank;
    const struct {
        const char *what;
        // The first list has 0, blank, blank, 0, blank in front, which makes one group of 5. In
        // the second a blank comes before the first number and still has to join the zeros. The
        // text case shows "0" twice as a group, because a blank text in between breaks it.
        QList<QVariant> values;  // in print order
        QStringList groups;      // "header|count" per group
    } cases[] = {
        {"status", {0.0, blank, blank, 0.0, blank, 1.0, 1.0, 2.0},
         {"Status offen|5", "Status bestanden|2", "Status nicht bestanden|1"}},
        {"status, blank first", {blank, 0.0, 3.0}, {"Status offen|2", "Status Nachtermin|1"}},
        {"status, all blank", {blank, blank}, {"Status offen|2"}},
        {"logical", {false, blank, true}, {"Wert nein|2", "Wert ja|1"}},
        {"text", {QStringLiteral("0"), QStringLiteral(" "), QStringLiteral("0")},
         {"Wert 0|1", "Wert |1", "Wert 0|1"}},
        {"date", {blank, QDate(2026, 6, 1)}, {"Wert |1", "Wert 01.06.2026|1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The three cases whose name starts with "status" print their header through the status
        // format; the others print the plain value.
        const bool status = QByteArray(c.what).startsWith("status");
        QByteArray json = R"({"format":"qvpruef-report","version":1,
          "page":{"margins":[10,10,10,10]},
          "group":{"field":"WERT",
             "header":{"height":6,"elements":[{"type":"text","h":5,"text":"HEAD"}]},
             "footer":{"height":6,"elements":[{"type":"text","h":5,"text":"|{$Anzahl}"}]}},
          "detail":{"rowHeight":5,"headingHeight":0,"columns":[{"caption":"Nr","width":10,"value":"{$Nr}"}]}})";
        // The header text starts with "Status" or "Wert" and the footer with "|", which is how the
        // loop below tells them apart.
        json.replace("HEAD", status ? "Status {WERT:status}" : "Wert {WERT}");
        const ReportTemplate t = parse(json);
        std::vector<Record> records;
        for (const QVariant &v : c.values)
            records.push_back(Record{{QStringLiteral("WERT"), v}});
        LayoutInput in;
        in.records = &records;
        const Page page = layoutReport(t, in, FixedWidthMeasurer()).pages.first();
        // Rebuilds one "header|count" string per group from the order of the items: a header opens
        // an entry and the next footer is added to it. The row numbers match neither and drop out,
        // and the check for an empty list keeps last() from being called without an entry.
        QStringList groups;
        for (const Item &i : page.items) {
            if (i.kind != Item::Kind::Text)
                continue;
            if (i.text.startsWith(QLatin1String("Status")) || i.text.startsWith(QLatin1String("Wert")))
                groups << i.text;
            else if (i.text.startsWith(QLatin1Char('|')) && !groups.isEmpty())
                groups.last() += i.text;
        }
        EXPECT_EQ(groups, c.groups);
    }
}

// A slot that is not there takes its row with it and the band closes up:
// what lies in it between its edges is left out, what lies below between
// them (above "until") moves up by its height, whatever lies beside it stays.
TEST(ReportLayout, ClosedSlotsLeaveNoEmptyRow)
{
    // The third slot lies within the first and shares its condition but has no "until". It must
    // not add its 2 mm: with A empty, "C" rises by 5 mm and not by 7. The line at 14.5 lies inside
    // the first slot and goes with it.
    const ReportTemplate t = parse(R"({"format":"qvpruef-report","version":1,
      "page":{"margins":[10,10,10,10]},
      "sheet":[{"height":100,"elements":[
         {"type":"slot","x":0,"y":10,"w":50,"h":5,"if":"A <> ''","until":30},
         {"type":"slot","x":0,"y":15,"w":50,"h":5,"if":"B <> ''","until":30},
         {"type":"slot","x":0,"y":10,"w":50,"h":2,"if":"A <> ''"},
         {"type":"text","x":0,"y":10,"w":50,"h":5,"text":"A {A}"},
         {"type":"line","x":0,"y":14.5,"x2":50,"y2":14.5},
         {"type":"text","x":0,"y":15,"w":50,"h":5,"text":"B {B}"},
         {"type":"text","x":0,"y":20,"w":50,"h":5,"text":"C"},
         {"type":"text","x":60,"y":20,"w":40,"h":5,"text":"rechts"},
         {"type":"text","x":0,"y":20,"w":100,"h":5,"text":"breit"},
         {"type":"text","x":0,"y":30,"w":50,"h":5,"text":"unten"}]}]})");
    // Paper positions are the sheet's y plus the margin of 10. "C" stands at 20 + 10 = 30; one
    // closed slot lifts it to 25 and two lift it to 20. "B" can rise by the first slot only, from
    // 25 to 20.
    const struct {
        const char *a, *b;
        double lineY, bY, cY;  // on the paper; -1: not drawn
    } cases[] = {
        {"a", "b", 24.5, 25, 30},
        {"", "b", -1, 20, 25},
        {"a", "", 24.5, -1, 25},
        {"", "", -1, -1, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        std::vector<Record> records{{{QStringLiteral("A"), QString::fromUtf8(c.a)},
                                     {QStringLiteral("B"), QString::fromUtf8(c.b)}}};
        LayoutInput in;
        in.records = &records;
        const Page page = layoutReport(t, in, FixedWidthMeasurer()).pages.first();
        // Gives -1 for a text that isn't on the page, the same mark the table uses for "not
        // drawn", so both can be compared directly.
        auto top = [&page](const QString &text) {
            const Item *i = findText(page, text);
            return i ? i->rect.top() : -1.0;
        };
        // The sheet has one line element, so lineY keeps its -1 exactly when that line was left
        // out.
        double lineY = -1;
        int boxes = 0;
        for (const Item &i : page.items) {
            if (i.kind == Item::Kind::Line)
                lineY = i.rect.top();
            boxes += i.kind == Item::Kind::Box;
        }
        EXPECT_EQ(top(QStringLiteral("A a")), *c.a ? 20 : -1);
        EXPECT_DOUBLE_EQ(lineY, c.lineY);
        // With an empty b this looks for "B ", which is what the element would print if the closed
        // slot had not taken it away.
        EXPECT_DOUBLE_EQ(top(QStringLiteral("B ") + QString::fromUtf8(c.b)), *c.b ? c.bY : -1);
        EXPECT_DOUBLE_EQ(top(QStringLiteral("C")), c.cY);
        // Beside the slots, across them and below "until" nothing moves.
        EXPECT_DOUBLE_EQ(top(QStringLiteral("rechts")), 30);
        EXPECT_DOUBLE_EQ(top(QStringLiteral("breit")), 30);
        EXPECT_DOUBLE_EQ(top(QStringLiteral("unten")), 40);
        EXPECT_EQ(boxes, 0);  // slots draw nothing
    }
}

TEST(ReportLayout, SheetsGiveTheirPagesPerRecordAndLandscapeSwapsThePaper)
{
    // The paper size is left out and A4 is assumed; landscape turns 210 x 297 into 297 x 210, and
    // the margins are applied to the turned sheet.
    const ReportTemplate t = parse(R"({"format":"qvpruef-report","version":1,
      "page":{"orientation":"landscape","margins":[10,10,10,10]},
      "pageFooter":{"height":8,"elements":[{"type":"text","h":5,"align":"right","text":"Seite {$Seite} von {$Seiten}"}]},
      "sheet":[{"height":100,"elements":[{"type":"text","h":6,"text":"Protokoll {ZUNAME_S}"},
                                          {"type":"box","x":0,"y":20,"w":50,"h":15,"width":0.5},
                                          {"type":"line","x":0,"y":40,"x2":100,"y2":40}]},
               {"height":50,"elements":[{"type":"text","h":6,"text":"Rückseite {ZUNAME_S}"}]}]})");
    const auto records = people(3);
    LayoutInput in;
    in.records = &records;
    const DisplayList list = layoutReport(t, in, FixedWidthMeasurer());
    // Three records with two sheets each. The pages run record by record, not sheet by sheet, so
    // the third record has indexes 4 and 5.
    ASSERT_EQ(list.pages.size(), 6);
    EXPECT_TRUE(list.landscape);
    EXPECT_EQ(list.pages[0].size, QSizeF(297, 210));
    EXPECT_NE(findText(list.pages[4], QStringLiteral("Protokoll Name3")), nullptr);
    EXPECT_NE(findText(list.pages[5], QStringLiteral("Rückseite Name3")), nullptr);
    const Item *footer = findText(list.pages[5], QStringLiteral("Seite 6 von 6"));
    ASSERT_NE(footer, nullptr);
    // Right edge of the turned paper less its margin: 297 - 10.
    EXPECT_DOUBLE_EQ(footer->rect.right(), 287);
    bool box = false, line = false;
    for (const Item &i : list.pages[0].items) {
        if (i.kind == Item::Kind::Box) {
            box = true;
            // There is no page header, so a sheet starts at the margin and 10 is added to both
            // coordinates. "w" is the width of the box and "width" the thickness of its line.
            EXPECT_EQ(i.rect, QRectF(10, 30, 50, 15));
            EXPECT_DOUBLE_EQ(i.lineWidth, 0.5);
        }
        if (i.kind == Item::Kind::Line) {
            line = true;
            // A line stores its two end points as the corners of its rect, which has no height
            // here: from (10, 50) to (110, 50).
            EXPECT_EQ(i.rect.topLeft(), QPointF(10, 50));
            EXPECT_EQ(i.rect.bottomRight(), QPointF(110, 50));
        }
    }
    EXPECT_TRUE(box && line);
    // No record: one page with the headers only.
    const std::vector<Record> none;
    // The input keeps only a pointer, so it can be turned to another list and laid out again.
    in.records = &none;
    EXPECT_EQ(layoutReport(t, in, FixedWidthMeasurer()).pages.size(), 1);
}

TEST(ReportLayout, MonospaceBlockAndConditions)
{
    // The raw string needs the delimiter "json" because the condition ends with a parenthesis
    // followed by a quote, which would close a plain raw string in the middle of the template.
    const ReportTemplate t = parse(R"json({"format":"qvpruef-report","version":1,
      "variables":["Zeile1","Zeile2","Klasse"],
      "fonts":{"mono":{"family":"Liberation Mono","size":10}},
      "sheet":[{"height":100,"elements":[
         {"type":"mono","x":5,"y":10,"lines":["{$Zeile1}","{$Zeile2}"]},
         {"type":"text","h":5,"text":"nur mit Klasse","if":"$Klasse <> ''"},
         {"type":"text","y":50,"h":5,"text":"Technik","if":"PROFIL_ID = 9793 or (PDEU and not PMAT)"}]}]})json");
    // A class of two blanks counts as empty and hides its text. "Technik" shows for profile 9793
    // whatever the flags say; otherwise PDEU has to be set and PMAT not, so the last case, with
    // both set, stays without it.
    struct Case {
        QString klasse;
        double profil;
        bool pdeu, pmat;
        bool klasseShown, technikShown;
    } cases[] = {{QString(), 0, false, false, false, false},
                 {QStringLiteral("9a"), 9793, false, false, true, true},
                 {QStringLiteral("  "), 0, true, false, false, true},
                 {QStringLiteral("x"), 0, true, true, true, false}};
    for (const Case &c : cases) {
        std::vector<Record> records{{{QStringLiteral("PROFIL_ID"), c.profil},
                                     {QStringLiteral("PDEU"), c.pdeu},
                                     {QStringLiteral("PMAT"), c.pmat}}};
        LayoutInput in;
        in.records = &records;
        in.variables.insert(QStringLiteral("ZEILE1"), QStringLiteral("9a    12   3,4"));
        in.variables.insert(QStringLiteral("ZEILE2"), QStringLiteral("9b     8   2,1"));
        in.variables.insert(QStringLiteral("KLASSE"), c.klasse);
        const Page page = layoutReport(t, in, FixedWidthMeasurer()).pages.first();
        // The runs of blanks inside the line have to survive, because they keep the columns of the
        // block under each other in a fixed-width font.
        const Item *l1 = findText(page, QStringLiteral("9a    12   3,4"));
        const Item *l2 = findText(page, QStringLiteral("9b     8   2,1"));
        ASSERT_TRUE(l1 && l2);
        EXPECT_EQ(l1->font.family, QStringLiteral("Liberation Mono"));
        // The template sets no margins, so the default is taken from the parsed template instead
        // of being written down here.
        EXPECT_DOUBLE_EQ(l1->rect.left(), t.marginLeft + 5);
        // The lines of the block follow each other at the line height of the 10-point font, 4 mm.
        EXPECT_DOUBLE_EQ(l2->rect.top() - l1->rect.top(), 4);
        EXPECT_EQ(findText(page, QStringLiteral("nur mit Klasse")) != nullptr, c.klasseShown);
        EXPECT_EQ(findText(page, QStringLiteral("Technik")) != nullptr, c.technikShown);
    }
}

// Lines end at blanks and after hyphens inside a word, never inside a word,
// at a no-break space or between a word and the number after it; a word wider
// than the line gets a line of its own ending with "…".
TEST(ReportLayout, WrapBreaksAtBlanksAndHyphensOnly)
{
    const FixedWidthMeasurer m;
    const FontSpec f;  // 2 mm a character
    // Widths are in millimetres, so 10 holds five characters and 40 holds twenty. "Lüdenscheidt-Ö"
    // fills 28 mm exactly and is not split. In "a - b -5 Grad" seven characters would fit up to
    // the minus sign, but it stays with its number. An empty text gives one empty line, not none,
    // and the "…" appears even where it is wider than the line.
    const struct {
        const char *text;
        double width;
        QStringList lines;
    } cases[] = {
        {"aa bb cc", 10, {"aa bb", "cc"}},
        {"", 10, {""}},
        {"abcdefghijkl", 10, {"abcd…"}},
        {"Schmidt-Müller-Lüdenscheidt-Ö", 40, {"Schmidt-Müller-", "Lüdenscheidt-Ö"}},
        {"Schmidt-Müller-Lüdenscheidt-Ö", 28, {"Schmidt-", "Müller-", "Lüdenscheidt-Ö"}},
        {"Maximiliane-Theresia Ünzile", 40, {"Maximiliane-Theresia", "Ünzile"}},
        {"Informatik 1, Sport 2", 30, {"Informatik 1,", "Sport 2"}},
        {"Deutsch 2, Informatik 1", 40, {"Deutsch 2,", "Informatik 1"}},
        {"Naturwissenschaft und Technik", 20, {"Naturwiss…", "und", "Technik"}},
        {"a - b -5 Grad", 14, {"a - b", "-5 Grad"}},
        {"Klasse\u00a0Zehn b", 24, {"Klasse\u00a0Zehn", "b"}},
        {"Zeile 1\r\nZeile 2", 100, {"Zeile 1", "Zeile 2"}},
        {"x", 0.1, {"…"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapToWidth(QString::fromUtf8(c.text), c.width, f, m), c.lines);
    }
    // A running text on pages of its own loses nothing: its word is broken.
    EXPECT_EQ(wrapToWidth(QStringLiteral("ab abcdefghijkl"), 10, f, m, LongWord::Break),
              (QStringList{"ab", "abcde", "fghij", "kl"}));
    // Where not even one character fits, a line still takes one, so the breaking gets to the end
    // of the word.
    EXPECT_EQ(wrapToWidth(QStringLiteral("xyz"), 0.1, f, m, LongWord::Break), (QStringList{"x", "y", "z"}));
    // clipToWidth cuts without a sign: 7 mm hold three characters. fitToWidth has to place the "…"
    // in the same space and keeps two.
    EXPECT_EQ(clipToWidth(QStringLiteral("abcdef"), 7, f, m), QStringLiteral("abc"));
    EXPECT_EQ(clipToWidth(QStringLiteral("abc"), 100, f, m), QStringLiteral("abc"));
    EXPECT_EQ(fitToWidth(QStringLiteral("abcdef"), 7, f, m), QStringLiteral("ab…"));
    // Four characters fit, so three could stand before the "…"; the third is a blank and is
    // dropped, which gives "ab…" instead of "ab …".
    EXPECT_EQ(fitToWidth(QStringLiteral("ab cdef"), 9, f, m), QStringLiteral("ab…"));
    EXPECT_EQ(fitToWidth(QStringLiteral("abc"), 6, f, m), QStringLiteral("abc"));
}

namespace {

// A measurer that knows only the Liberation families and one other.
class FewFamilies final : public TextMeasurer {
public:
    double width(const FontSpec &font, const QString &text) const override { return mFixed.width(font, text); }
    double lineHeight(const FontSpec &font) const override { return mFixed.lineHeight(font); }
    bool hasFamily(const QString &family) const override
    {
        return family.startsWith(QLatin1String("Liberation ")) || family == QLatin1String("DejaVu Sans");
    }

private:
    FixedWidthMeasurer mFixed;
};

} // namespace

TEST(ReportLayout, FontAndAlignmentFollowTheirFieldsWhereSet)
{
    // "familyFrom" and "sizeFrom" name fields that may replace the family and the size; the values
    // beside them remain as the fallback. Bold has no such field and has to survive the
    // replacement. "centerIf" centres the text when its condition holds.
    const ReportTemplate t = parse(R"json({"format":"qvpruef-report","version":1,
      "page":{"margins":[10,10,10,10]},
      "fonts":{"mark":{"family":"Liberation Serif","size":10,"bold":true,
                       "familyFrom":"Sonstiges.Fontname","sizeFrom":"Sonstiges.Fontsize"},
               "label":{"family":"Liberation Sans","size":8}},
      "sheet":[{"height":100,"elements":[
         {"type":"text","x":20,"y":0,"w":40,"h":6,"text":"{Noten.D}","font":"mark","centerIf":"Sonstiges.Ausrichtung = 1"},
         {"type":"text","x":0,"y":0,"w":20,"h":6,"text":"Deutsch","font":"label"}]}]})json");
    // A name is trimmed and compared without regard to case: Times New Roman, Arial and Courier
    // New lead to the matching Liberation family. An unknown face, an empty name, a size of 0, 3
    // or 200 and a text that isn't a number leave the template's value; "9" as text is accepted.
    // Only 1 centres, 2 does not.
    const struct {
        const char *what;
        QVariant name, size, centred;
        const char *family;
        double points;
        Align align;
    } cases[] = {
        {"nothing set", QVariant(), QVariant(), QVariant(), "Liberation Serif", 10, Align::Left},
        {"all set", QStringLiteral("DejaVu Sans"), 12.0, 1.0, "DejaVu Sans", 12, Align::Center},
        {"not centred", QStringLiteral(""), 0.0, 0.0, "Liberation Serif", 10, Align::Left},
        {"office names", QStringLiteral("  Times New Roman "), QStringLiteral("9"), QVariant(), "Liberation Serif", 9,
         Align::Left},
        {"arial", QStringLiteral("arial"), QVariant(), QVariant(), "Liberation Sans", 10, Align::Left},
        {"courier", QStringLiteral("Courier New"), QVariant(), QVariant(), "Liberation Mono", 10, Align::Left},
        {"unknown face, sizes out of range", QStringLiteral("Wingdings"), 200.0, 2.0, "Liberation Serif", 10,
         Align::Left},
        {"too small", QVariant(), 3.0, QVariant(), "Liberation Serif", 10, Align::Left},
        {"not a number", QVariant(), QStringLiteral("groß"), QVariant(), "Liberation Serif", 10, Align::Left},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The part before the dot belongs to the key, and the whole key is upper case, while the
        // template writes "Noten.D" and "Sonstiges.Fontname".
        std::vector<Record> records{Record{{QStringLiteral("NOTEN.D"), QStringLiteral("gut")},
                                           {QStringLiteral("SONSTIGES.FONTNAME"), c.name},
                                           {QStringLiteral("SONSTIGES.FONTSIZE"), c.size},
                                           {QStringLiteral("SONSTIGES.AUSRICHTUNG"), c.centred}}};
        LayoutInput in;
        in.records = &records;
        const DisplayList list = layoutReport(t, in, FewFamilies());
        ASSERT_EQ(list.pages.size(), 1);
        // Found by the printed value "gut", as a face, size or alignment that was refused must not
        // keep the text itself from being printed.
        const Item *mark = findText(list.pages[0], QStringLiteral("gut"));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->font.family, QString::fromUtf8(c.family));
        EXPECT_DOUBLE_EQ(mark->font.size, c.points);
        EXPECT_TRUE(mark->font.bold);
        EXPECT_EQ(mark->align, c.align);
        // A font without fields keeps its face and size.
        const Item *label = findText(list.pages[0], QStringLiteral("Deutsch"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font.family, QStringLiteral("Liberation Sans"));
        EXPECT_DOUBLE_EQ(label->font.size, 8);
        EXPECT_EQ(label->align, Align::Left);
    }
}
