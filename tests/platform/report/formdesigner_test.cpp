// The designer's editing model: selection, moving, resizing, property
// changes, new and deleted elements, saving beside the previous file and
// restoring the shipped form.
#include "platform/report/formdesigner.h"

#include "../../support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace report;

namespace {

// Drives the form designer through edits of a small two-card form and checks the form in memory,
// the laid-out page and the files in the forms folder. A fixture writes this form to two temporary
// folders, opens the copy in one and passes the other as the shipped original. The editing calls
// act on the selection, so tests select an element first. Element coordinates count in mm from the
// corner of their band, while selectAt and rectOf work on the paper, which for a card adds 20 for
// the left margin and 10 for the top.
const char kForm[] = R"({"format": "qvpruef-report", "version": 1, "title": "Test",
 "page": {"size": "A4", "margins": [10, 10, 10, 20]},
 "fonts": {"title": {"family": "Liberation Serif", "size": 20, "bold": true}},
 "pageFooter": {"height": 5, "elements": [{"type": "text", "x": 0, "y": 0, "w": 100, "h": 4, "text": "Fuß"}]},
 "sheet": [{"height": 250, "elements": [
   {"type": "text", "x": 10, "y": 10, "w": 80, "h": 10, "text": "Zeugnis {Schuelerdaten.ZUNAME_S}", "font": "title"},
   {"type": "line", "x": 0, "y": 50, "x2": 100, "y2": 50},
   {"type": "text", "x": 10, "y": 60, "w": 30, "h": 5, "text": "{Noten.DEUTSCH}", "if": "Sonstiges.Ausdruck = 2"}]},
   {"height": 250, "elements": [{"type": "box", "x": 5, "y": 5, "w": 20, "h": 20}]}]})";

// Member order matters: the designer is built with a reference to the measurer, so the measurer
// has to be declared before it. The folders come first and are therefore removed last, after the
// designer is gone.
struct Fixture {
    QTemporaryDir forms;
    QTemporaryDir shipped;
    FixedWidthMeasurer measurer;
    FormDesigner designer{measurer};

    // Both folders get the same bytes, so a test that needs the working copy to differ from the
    // shipped one must edit and save first.
    explicit Fixture(bool restricted = true)
    {
        writeFile(shipped.filePath(QStringLiteral("card.crd")), kForm);
        writeFile(forms.filePath(QStringLiteral("card.crd")), kForm);
        // The blanks around the name are deliberate: opening has to succeed with a padded name,
        // and later tests see it as plain card.crd. EXPECT is used because a fatal assertion
        // returns from its function, which a constructor does not allow.
        EXPECT_TRUE(designer.open(forms.path(), QStringLiteral(" card.crd "), shipped.path(), variables(), restricted))
            << designer.lastError().toStdString();
    }
    // Static, so tests that build their own designer can use it as well. A failed ASSERT leaves
    // only this helper and the calling test runs on. The file is closed when f goes out of scope,
    // so the bytes are on disk for the next reader.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, the same as an empty file. Tests that
    // care whether a file is there ask QFile::exists instead.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Tests address these by position, index 1 for the group and index 3 for the date type, so new
    // entries belong at the end. The values also decide conditions: Sonstiges.Ausdruck is 2, which
    // makes the third element of the first card visible.
    static QList<DesignerVariable> variables()
    {
        return {{QStringLiteral("Schuelerdaten.ZUNAME_S"), FormValueType::Text, QStringLiteral("Müller")},
                {QStringLiteral("Noten.DEUTSCH"), FormValueType::Text, QStringLiteral("gut")},
                {QStringLiteral("Sonstiges.Ausdruck"), FormValueType::Number, QStringLiteral("2")},
                {QStringLiteral("Schuelerdaten.GEB_DATUM"), FormValueType::Date, QStringLiteral("2451158")}};
    }
    // Reads the laid-out page instead of the form, so the result shows placeholders already
    // replaced and leaves out elements whose condition fails. It covers just the card being shown.
    QStringList pageTexts() const
    {
        QStringList out;
        for (const Item &i : designer.page().items)
            if (i.kind == Item::Kind::Text)
                out.append(i.text);
        return out;
    }
};

} // namespace

TEST(FormDesigner, OpensWithTheFirstRecordsValuesAndListsTheVariables)
{
    Fixture f;
    EXPECT_EQ(f.designer.cardCount(), 2);
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("Zeugnis Müller")));
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("gut")));  // condition Ausdruck = 2 holds
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("Fuß")));
    // A straight line inside the page is no reason for a message.
    EXPECT_TRUE(f.designer.messages().isEmpty()) << f.designer.messages().join('\n').toStdString();
    ASSERT_EQ(f.designer.variables().size(), 4);
    // The group is the part of the name before the dot, here Noten from Noten.DEUTSCH.
    EXPECT_EQ(f.designer.variables()[1].group(), QStringLiteral("Noten"));
    EXPECT_EQ(typeName(f.designer.variables()[3].type), QStringLiteral("Datum"));
    EXPECT_EQ(f.designer.elements().size(), 4);  // three on the card, one in the footer
    f.designer.setCard(1);
    // The second card has a single box, and the footer text is counted with it, which makes two.
    EXPECT_EQ(f.designer.elements().size(), 2);
}

TEST(FormDesigner, SelectsTheElementUnderThePoint)
{
    Fixture f;
    struct Row { QPointF at; ElementRef expected; };
    // Card band starts at the top margin (10), elements at the left margin (20).
    const Row rows[] = {
        {{35, 25}, {0, 0}},                   // inside the title
        {{60, 60.5}, {0, 1}},                 // on the line, within its grip
        {{35, 72}, {0, 2}},                   // the conditional mark
        {{25, 290}, {kFooterBand, 0}},        // the footer (297 - 10 - 5 = 282 .. 286)
        {{200, 200}, {}},                     // empty paper
    };
    for (const Row &r : rows) {
        if (r.expected.band == kFooterBand)
            continue;
        EXPECT_EQ(f.designer.selectAt(r.at), r.expected) << r.at.x() << "," << r.at.y();
    }
    EXPECT_EQ(f.designer.selectAt({25, 284}), (ElementRef{kFooterBand, 0}));
    EXPECT_FALSE(f.designer.select(ElementRef{1, 0}));  // an element of a card not shown
    EXPECT_TRUE(f.designer.select(ElementRef{0, 1}));
}

TEST(FormDesigner, MovesAndResizesWithinTheFormat)
{
    // The expected x, y, w and h are the stored element values in band coordinates, not paper
    // positions. For a line w and h are not compared.
    struct Row { const char *what; ElementRef ref; bool move; double dx, dy; double x, y, w, h; };
    // In the second row 10 - 50 would be -40, so both coordinates stop at 0 and the size stays 80
    // by 10. In the last row 30 - 100 and 5 - 100 both end at 1, and the corner stays at 10, 60.
    const Row rows[] = {
        {"text right down", {0, 0}, true, 1.5, 2, 11.5, 12, 80, 10},
        {"text past the corner stops at 0", {0, 0}, true, -50, -50, 0, 0, 80, 10},
        {"line moves both ends", {0, 1}, true, 5, -10, 5, 40, 0, 0},
        {"text grows", {0, 0}, false, 5, 2, 10, 10, 85, 12},
        {"text never shrinks below 1 mm", {0, 2}, false, -100, -100, 10, 60, 1, 1},
    };
    for (const Row &r : rows) {
        // A new fixture for each row keeps the changes from adding up; each expectation starts
        // from the untouched form.
        Fixture f;
        ASSERT_TRUE(f.designer.select(r.ref)) << r.what;
        ASSERT_TRUE(r.move ? f.designer.moveBy(r.dx, r.dy) : f.designer.resizeBy(r.dx, r.dy)) << r.what;
        const Element *e = f.designer.element(r.ref);
        EXPECT_DOUBLE_EQ(e->x, r.x) << r.what;
        EXPECT_DOUBLE_EQ(e->y, r.y) << r.what;
        if (e->kind == Element::Kind::Line) {
            // The far end moves by the same amount as the near one, 100 + 5 = 105 across and 50 -
            // 10 = 40 down, so the line stays level. The 40 below belongs to this one row; another
            // line row with a different dy needs its own value.
            EXPECT_DOUBLE_EQ(e->x2, 100 + r.dx) << r.what;
            EXPECT_DOUBLE_EQ(e->y2, 40) << r.what;
        } else {
            EXPECT_DOUBLE_EQ(e->w, r.w) << r.what;
            EXPECT_DOUBLE_EQ(e->h, r.h) << r.what;
        }
        EXPECT_TRUE(f.designer.modified()) << r.what;
    }
    // With nothing selected a move is refused and must not mark the form as changed.
    Fixture none;
    EXPECT_FALSE(none.designer.moveBy(1, 1));
    EXPECT_FALSE(none.designer.modified());
}

// The steps build on each other in one fixture: the text set first is the one the refused change
// must leave alone and the one the variable is inserted into. Reordering them changes the expected
// strings.
TEST(FormDesigner, PropertyChangesAreValidatedAndRelaidOut)
{
    Fixture f;
    ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
    EXPECT_TRUE(f.designer.setText(QStringLiteral("Abschluss {Schuelerdaten.ZUNAME_S}")));
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("Abschluss Müller")));
    // A broken text is refused with a message; the element keeps its text.
    EXPECT_FALSE(f.designer.setText(QStringLiteral("Abschluss {Schuelerdaten.ZUNAME_S")));
    // The refusal is expected as the first message, ahead of whatever the layout itself reports.
    EXPECT_TRUE(f.designer.messages().first().startsWith(QStringLiteral("Der Text wird nicht übernommen")));
    EXPECT_EQ(f.designer.element({0, 0})->text.source, QStringLiteral("Abschluss {Schuelerdaten.ZUNAME_S}"));
    // The caller passes the bare name and a character position; the braces are added by the call.
    // Position 0 puts the placeholder before the existing text.
    EXPECT_TRUE(f.designer.insertVariable(QStringLiteral("Noten.DEUTSCH"), 0));
    EXPECT_EQ(f.designer.element({0, 0})->text.source,
              QStringLiteral("{Noten.DEUTSCH}Abschluss {Schuelerdaten.ZUNAME_S}"));

    EXPECT_TRUE(f.designer.setAlign(Align::Right));
    EXPECT_EQ(f.designer.element({0, 0})->align, Align::Right);

    // A new font gets its own key, so the other users of "title" keep theirs.
    const FontSpec small{QStringLiteral("Liberation Sans"), 8};
    EXPECT_TRUE(f.designer.setFont(small));
    // The element stores only a font key, so the comparison goes through the form's lookup. The
    // next line shows that the shared entry still has size 20.
    EXPECT_EQ(f.designer.form().font(f.designer.element({0, 0})->font), small);
    EXPECT_EQ(f.designer.form().fonts.value(QStringLiteral("title")).size, 20);
    EXPECT_FALSE(f.designer.setFont(FontSpec{QStringLiteral("Comic Sans"), 8}));
    EXPECT_FALSE(f.designer.setFont(FontSpec{QStringLiteral("Liberation Sans"), 200}));

    ASSERT_TRUE(f.designer.select(ElementRef{0, 2}));
    // Sonstiges.Ausdruck is 2 for the record shown, so comparing it with 3 is false and the text
    // leaves the page at once.
    EXPECT_TRUE(f.designer.setCondition(QStringLiteral("Sonstiges.Ausdruck = 3")));
    EXPECT_FALSE(f.pageTexts().contains(QStringLiteral("gut")));
    EXPECT_FALSE(f.designer.setCondition(QStringLiteral("Sonstiges.Ausdruck = (")));
    EXPECT_EQ(f.designer.element({0, 2})->condition, QStringLiteral("Sonstiges.Ausdruck = 3"));
    // An empty condition removes the restriction, so the text is drawn again whatever the record
    // holds.
    EXPECT_TRUE(f.designer.setCondition(QString()));
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("gut")));

    // A line takes no text; a text running out of the page is reported.
    ASSERT_TRUE(f.designer.select(ElementRef{0, 1}));
    EXPECT_FALSE(f.designer.setText(QStringLiteral("x")));
    ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
    // The left edge would land at 10 + 200 + 20 = 230 on paper 210 wide. Unlike the limit at 0,
    // this side is answered with a message.
    f.designer.moveBy(200, 0);
    EXPECT_TRUE(f.designer.messages().join('\n').contains(QStringLiteral("ragt über den Rand")));
}

TEST(FormDesigner, WarnsAboutACutText)
{
    Fixture f;
    ASSERT_TRUE(f.designer.select(ElementRef{0, 2}));
    // Sixty letters without a blank offer no place for a word break, and the element is only 30 by
    // 5 mm.
    EXPECT_TRUE(f.designer.setText(QString(60, QLatin1Char('x'))));
    EXPECT_TRUE(f.designer.messages().join('\n').contains(QStringLiteral("wird gekürzt")));
}

TEST(FormDesigner, SavesBesideThePreviousFileAndKeepsItAsBak)
{
    Fixture f;
    const QString path = f.forms.filePath(QStringLiteral("card.crd"));
    // The old bytes have to be read before the save, since afterwards they exist only in the
    // backup.
    const QByteArray before = Fixture::readFile(path);
    ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
    ASSERT_TRUE(f.designer.setText(QStringLiteral("Neu")));
    ASSERT_TRUE(f.designer.save()) << f.designer.lastError().toStdString();
    EXPECT_FALSE(f.designer.modified());
    EXPECT_EQ(Fixture::readFile(path + QStringLiteral(".bak")), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".neu")));
    // Reading the file back through the template reader shows that the saved form can be parsed
    // again, not merely that the bytes changed.
    const ReadResult read = readTemplate(Fixture::readFile(path));
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    EXPECT_EQ(read.report.sheet[0].elements[0].text.source, QStringLiteral("Neu"));
    // A second save replaces the old backup with the first save.
    const QByteArray first = Fixture::readFile(path);
    ASSERT_TRUE(f.designer.setText(QStringLiteral("Neuer")));
    ASSERT_TRUE(f.designer.save());
    EXPECT_EQ(Fixture::readFile(path + QStringLiteral(".bak")), first);
}

TEST(FormDesigner, SavingIntoAReadOnlyFolderKeepsThePreviousTemplate)
{
    Fixture f;
    const QString path = f.forms.filePath(QStringLiteral("card.crd"));
    const QByteArray before = Fixture::readFile(path);
    ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
    ASSERT_TRUE(f.designer.setText(QStringLiteral("Neu")));
    ::chmod(QFile::encodeName(f.forms.path()).constData(), 0555);
    // Permission bits do not stop root from writing, so on a machine where tests run as root the
    // save would succeed. The checks therefore run inside the helper, which is given the forms
    // folder.
    const auto ran = qvtest::runWithoutPrivileges({f.forms.path()}, [&] {
        EXPECT_FALSE(f.designer.save());
        EXPECT_TRUE(f.designer.lastError().contains(QStringLiteral("kann nicht gespeichert werden")));
        EXPECT_TRUE(f.designer.messages().first().contains(QStringLiteral("bleibt unverändert")));
        EXPECT_TRUE(f.designer.modified());
    });
    ::chmod(QFile::encodeName(f.forms.path()).constData(), 0755);
    // The skip comes after the write permission is restored, because it returns at once and the
    // temporary folder could not be emptied without that permission.
    if (ran == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(Fixture::readFile(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".neu")));
}

TEST(FormDesigner, RestoresTheShippedTemplate)
{
    Fixture f;
    const QString path = f.forms.filePath(QStringLiteral("card.crd"));
    ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
    ASSERT_TRUE(f.designer.setText(QStringLiteral("Geändert")));
    // Saving first makes the working copy differ from the shipped one; without it the restore
    // would have nothing to show, as both start with the same bytes.
    ASSERT_TRUE(f.designer.save());
    const QByteArray changed = Fixture::readFile(path);
    ASSERT_TRUE(f.designer.restoreStandard()) << f.designer.lastError().toStdString();
    // The restored file matches byte for byte, which a form written out again from memory need not
    // do. The edited version is kept as the backup, and the open form is loaded anew.
    EXPECT_EQ(Fixture::readFile(path), QByteArray(kForm));
    EXPECT_EQ(Fixture::readFile(path + QStringLiteral(".bak")), changed);
    EXPECT_EQ(f.designer.element({0, 0})->text.source, QStringLiteral("Zeugnis {Schuelerdaten.ZUNAME_S}"));
    EXPECT_FALSE(f.designer.modified());
}

TEST(FormDesigner, RestrictedModeKeepsToTheOpenedTemplate)
{
    struct Row { bool restricted; bool allowed; };
    // The same flag is expected from both calls. In the free run the name ends as other.crd, since
    // opening it follows the saved copy; in the restricted run it never leaves card.crd.
    for (const Row r : {Row{true, false}, Row{false, true}}) {
        Fixture f(r.restricted);
        Fixture::writeFile(f.forms.filePath(QStringLiteral("other.crd")), kForm);
        EXPECT_EQ(f.designer.saveAs(QStringLiteral("kopie.crd")), r.allowed);
        EXPECT_EQ(QFile::exists(f.forms.filePath(QStringLiteral("kopie.crd"))), r.allowed);
        EXPECT_EQ(f.designer.openOther(QStringLiteral("other.crd")), r.allowed);
        EXPECT_EQ(f.designer.fileName(), r.allowed ? QStringLiteral("other.crd") : QStringLiteral("card.crd"));
    }
    Fixture free(false);
    // A file that is not there must not cost the user the open form: the call fails and card.crd
    // stays open under its name.
    EXPECT_FALSE(free.designer.openOther(QStringLiteral("fehlt.crd")));
    EXPECT_TRUE(free.designer.isOpen());
    EXPECT_EQ(free.designer.fileName(), QStringLiteral("card.crd"));
    // Even the free designer takes no name that leads out of the forms folder or starts with a
    // dot.
    EXPECT_FALSE(free.designer.saveAs(QStringLiteral("../weg.crd")));
    EXPECT_FALSE(free.designer.saveAs(QStringLiteral(".bashrc")));
}

TEST(FormDesigner, ABrokenTemplateIsNamedAndNotOpened)
{
    // Built by hand because the fixture's constructor expects opening to succeed.
    QTemporaryDir forms;
    Fixture::writeFile(forms.filePath(QStringLiteral("card.crd")), R"({"format": "qvpruef-report", "version": 1, "sheet": [{"elements": [{"type": "image", "file": "../x.png"}]}]})");
    FixedWidthMeasurer m;
    FormDesigner d(m);
    EXPECT_FALSE(d.open(forms.path(), QStringLiteral("card.crd"), QString(), {}, true));
    EXPECT_TRUE(d.lastError().contains(QStringLiteral("card.crd")));
    EXPECT_FALSE(d.isOpen());
}

TEST(FormDesigner, FreeDesignerAddsAndRemovesElementsOnTheCurrentCard)
{
    // Restricted: neither, with the reason among the messages; the form stays unmodified.
    {
        Fixture f(true);
        const int before = int(f.designer.form().sheet[0].elements.size());
        EXPECT_FALSE(f.designer.addElement(Element::Kind::Text));
        ASSERT_TRUE(f.designer.select(ElementRef{0, 0}));
        EXPECT_FALSE(f.designer.removeSelected());
        EXPECT_EQ(f.designer.form().sheet[0].elements.size(), before);
        EXPECT_TRUE(f.designer.messages().join('\n').contains(QStringLiteral("nur im freien Designer")));
        EXPECT_FALSE(f.designer.modified());
    }
    Fixture f(false);
    // On the second card: a text, a line and a box, each selected when made.
    f.designer.setCard(1);
    // A new element starts 10 mm right of and below the card's corner, which gives 20 + 10 = 30
    // and 10 + 10 = 20 on the paper. The line has height 0 because both ends share one y.
    const struct {
        Element::Kind kind;
        QRectF rect;  // on the paper: margins 20 left, 10 top
    } rows[] = {
        {Element::Kind::Text, QRectF(30, 20, 60, 6)},
        {Element::Kind::Line, QRectF(30, 20, 60, 0)},
        {Element::Kind::Box, QRectF(30, 20, 60, 20)},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(f.designer.addElement(r.kind));
        const ElementRef ref = f.designer.selection();
        EXPECT_EQ(ref.band, 1);
        EXPECT_EQ(f.designer.element(ref)->kind, r.kind);
        EXPECT_EQ(f.designer.rectOf(ref), r.rect);
    }
    // The card began with one box, so three additions make four; the other card keeps its three.
    EXPECT_EQ(f.designer.form().sheet[1].elements.size(), 4);
    EXPECT_EQ(f.designer.form().sheet[0].elements.size(), 3);
    EXPECT_TRUE(f.designer.modified());
    // Kinds the designer cannot fill in are refused.
    EXPECT_FALSE(f.designer.addElement(Element::Kind::Image));
    EXPECT_FALSE(f.designer.addElement(Element::Kind::Mono));
    EXPECT_EQ(f.designer.form().sheet[1].elements.size(), 4);

    // The new text is on the page; removed, it is gone and nothing is selected.
    const ElementRef text{1, 1};
    EXPECT_TRUE(f.pageTexts().contains(QStringLiteral("Neuer Text")));
    ASSERT_TRUE(f.designer.select(text));
    // The box from the form is index 0, so the added text is index 1. Removing it moves the added
    // line and box down to 1 and 2, where the saved file is checked for them.
    ASSERT_TRUE(f.designer.removeSelected());
    EXPECT_FALSE(f.designer.selection().valid());
    EXPECT_FALSE(f.pageTexts().contains(QStringLiteral("Neuer Text")));
    EXPECT_FALSE(f.designer.removeSelected()) << "nothing selected";
    // The footer can go too; it belongs to every card.
    ASSERT_TRUE(f.designer.select(ElementRef{kFooterBand, 0}));
    ASSERT_TRUE(f.designer.removeSelected());
    EXPECT_TRUE(f.designer.form().pageFooter.elements.isEmpty());

    // Saved and read back as edited.
    ASSERT_TRUE(f.designer.save()) << f.designer.lastError().toStdString();
    const ReadResult read = readTemplate(Fixture::readFile(f.forms.filePath(QStringLiteral("card.crd"))));
    ASSERT_EQ(read.status, ReadResult::Status::Ok) << read.fault.toStdString();
    EXPECT_EQ(read.report.sheet[1].elements.size(), 3);
    EXPECT_EQ(read.report.sheet[1].elements[1].kind, Element::Kind::Line);
    EXPECT_EQ(read.report.sheet[1].elements[2].kind, Element::Kind::Box);
    EXPECT_TRUE(read.report.pageFooter.elements.isEmpty());
}

// A slot closed for the first record moves the rows below it up on the
// page the designer shows; the elements are selected where they are drawn.
TEST(FormDesigner, ElementsBelowAClosedSlotAreSelectedWhereTheyAreDrawn)
{
    // Noten.DEUTSCH is gut in the variables used here, so the slot's condition is false and its 10
    // mm close up. The last text moves from y 30 to y 20, which with the top margin is 30 on the
    // paper.
    const char form[] = R"({"format": "qvpruef-report", "version": 1,
     "page": {"size": "A4", "margins": [10, 10, 10, 20]},
     "sheet": [{"height": 250, "elements": [
       {"type": "slot", "x": 0, "y": 20, "w": 100, "h": 10, "if": "Noten.DEUTSCH = 'nie'"},
       {"type": "text", "x": 0, "y": 20, "w": 100, "h": 5, "text": "nur mit Note"},
       {"type": "text", "x": 0, "y": 30, "w": 100, "h": 5, "text": "darunter"}]}]})";
    QTemporaryDir forms;
    Fixture::writeFile(forms.filePath(QStringLiteral("slot.crd")), form);
    FixedWidthMeasurer measurer;
    FormDesigner designer(measurer);
    ASSERT_TRUE(designer.open(forms.path(), QStringLiteral("slot.crd"), QString(), Fixture::variables(), false));
    const Item *drawn = nullptr;
    for (const Item &i : designer.page().items)
        if (i.text == QLatin1String("darunter"))
            drawn = &i;
    ASSERT_NE(drawn, nullptr);
    EXPECT_DOUBLE_EQ(drawn->rect.top(), 10 + 20);
    // The stored y is still 30, which would be 40 on the paper; rectOf has to follow the drawn
    // position. The slot counts as element 0, so this text is element 2.
    EXPECT_EQ(designer.rectOf({0, 2}).topLeft(), drawn->rect.topLeft());
    EXPECT_EQ(designer.selectAt(drawn->rect.center()), (ElementRef{0, 2}));
    // The slot itself draws nothing; the text inside it is left out.
    for (const Item &i : designer.page().items)
        EXPECT_NE(i.text, QStringLiteral("nur mit Note"));
}
