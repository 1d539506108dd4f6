// The designer window driven as a user would: the shipped leaving
// certificate opened, an element moved with the arrow keys, a text changed,
// saved and printed at its new place; elements added and deleted in the free
// designer and refused in the restricted one.
#include "platform/report/windows/formdesignerwindow.h"

#include "pdftools.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Joined at compile time from QV_SOURCE_DIR, so it does not depend on the working directory. The
// tests copy from this folder and also hand it to open() as the place of the shipped forms.
const QString kShipped = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");

// The order matters: the first test reads the variables tree by position, item 0 for the surname
// and item 3 for the date. Every value is a string whatever its type; the date is a day number,
// which the window is expected to show as 04.03.2010.
QList<DesignerVariable> certificateValues()
{
    return {{QStringLiteral("Schuelerdaten.ZUNAME_S"), FormValueType::Text, QStringLiteral("Öztürk")},
            {QStringLiteral("Schuelerdaten.VORNAMEN_S"), FormValueType::Text, QStringLiteral("Ayşe")},
            {QStringLiteral("Sonstiges.BildungsgangID"), FormValueType::Number, QStringLiteral("592")},
            {QStringLiteral("Schuelerdaten.GEB_DATUM"), FormValueType::Date, QStringLiteral("2455259")},
            {QStringLiteral("Sonstiges.Ausdruck"), FormValueType::Number, QStringLiteral("0")},
            {QStringLiteral("Noten.DEUTSCH"), FormValueType::Text, QStringLiteral("gut")}};
}

// Compares the whole source text as written in the template, with placeholders such as
// {Schuelerdaten.ZUNAME_S} still unfilled, and returns the first match. Once a text is edited, its
// old wording no longer finds it.
ElementRef findText(const FormDesigner &d, const QString &source)
{
    for (const ElementRef &ref : d.elements())
        if (d.element(ref)->kind == Element::Kind::Text && d.element(ref)->text.source == source)
            return ref;
    // A default ElementRef stands for "not found"; callers test it with valid().
    return {};
}

// The caption must match exactly, including the ampersand of a keyboard shortcut, as in "Neuer
// &Text". Hidden buttons are found too, which lets the tests tell a hidden button from a missing
// one. Without a match the result is nullptr, so calls chained directly onto it need the caption
// to exist.
QPushButton *button(QWidget &w, const QString &caption)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

TEST(FormDesignerWindow, RoundTripMovesAndChangesTheCertificateAndPrintsIt)
{
    // Declared before the window, so it outlives it. Its message list is read after saving to show
    // that nothing was reported.
    RecordingUserInterface ui;
    QTemporaryDir forms;
    ASSERT_TRUE(QFile::copy(kShipped + QStringLiteral("/hs_abschluss.crd"), forms.filePath(QStringLiteral("hs_abschluss.crd"))));
    // QFile::copy takes the source's permissions along; from a read-only source tree the copy
    // could not be written by the save below.
    QFile::setPermissions(forms.filePath(QStringLiteral("hs_abschluss.crd")), QFile::ReadOwner | QFile::WriteOwner);
    FormDesignerWindow window;
    // The name is given with a trailing blank, yet the save further down must land in
    // hs_abschluss.crd without it. The last argument selects the restricted designer; false gives
    // the free one.
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd "), kShipped, certificateValues(), true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle().left(8), QStringLiteral("Designer"));
    auto *variables = window.findChild<QTreeWidget *>(QStringLiteral("variables"));
    // The tree is flat, one top-level item for each variable: Schuelerdaten appears again at item
    // 3 instead of being grouped under item 0.
    ASSERT_EQ(variables->topLevelItemCount(), 6);
    EXPECT_EQ(variables->topLevelItem(0)->text(0), QStringLiteral("Schuelerdaten"));
    EXPECT_EQ(variables->topLevelItem(0)->text(3), QStringLiteral("Öztürk"));
    // A date is shown as a date, not as its day number.
    EXPECT_EQ(variables->topLevelItem(3)->text(2), QStringLiteral("Datum"));
    EXPECT_EQ(variables->topLevelItem(3)->text(3), QStringLiteral("04.03.2010"));

    FormDesigner &d = window.designer();
    // The shipped certificate opens without a message.
    EXPECT_TRUE(d.messages().isEmpty()) << d.messages().join('\n').toStdString();
    // The reference is taken while the title still has its shipped wording and is used after the
    // text changes, since it addresses the element by position and not by text.
    const ElementRef title = findText(d, QStringLiteral("Abschlusszeugnis"));
    ASSERT_TRUE(title.valid());
    // Copied by value, because the key presses below change the element itself.
    const QPointF before(d.element(title)->x, d.element(title)->y);
    // Click into the title, then two steps right and one down.
    DesignerPageView *view = window.pageView();
    // rectOf() gives page coordinates and toWidget() turns them into widget pixels, so the click
    // hits the title whatever the view's scale.
    const QPointF centre = view->toWidget(d.rectOf(title).center());
    QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
    // Fatal on failure, since the arrow keys act on the selection and would otherwise move
    // something else or nothing.
    ASSERT_EQ(d.selection(), title);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    // One key press is a step of 0.5: two to the right make 1.0, one down makes 0.5.
    EXPECT_DOUBLE_EQ(d.element(title)->x, before.x() + 1.0);
    EXPECT_DOUBLE_EQ(d.element(title)->y, before.y() + 0.5);

    auto *text = window.findChild<QLineEdit *>(QStringLiteral("text"));
    ASSERT_EQ(text->text(), QStringLiteral("Abschlusszeugnis"));
    // With everything selected, typing replaces the old title. The blank at the end of the typed
    // text separates it from the variable inserted next.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Zeugnis bestanden "));
    // A variable from the panel goes in at the cursor.
    variables->setCurrentItem(variables->topLevelItem(0));
    // Builds the placeholder from the current tree item, table and field joined by a dot in
    // braces. The element is checked straight afterwards, without Return, so the edit must reach
    // it at once.
    button(window, QStringLiteral("In Text einfügen"))->click();
    EXPECT_EQ(d.element(title)->text.source, QStringLiteral("Zeugnis bestanden {Schuelerdaten.ZUNAME_S}"));

    // Restricted: no save-as, no open.
    EXPECT_FALSE(button(window, QStringLiteral("Speichern unter..."))->isVisible());
    EXPECT_FALSE(button(window, QStringLiteral("Öffnen..."))->isVisible());

    button(window, QStringLiteral("Speichern"))->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    // Saving keeps the previous file beside the new one under the added suffix .bak.
    EXPECT_TRUE(QFile::exists(forms.filePath(QStringLiteral("hs_abschluss.crd.bak"))));

    // Printed as the certificate run prints it.
    QFile saved(forms.filePath(QStringLiteral("hs_abschluss.crd")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const ReadResult read = readTemplate(saved.readAll());
    ASSERT_EQ(read.status, ReadResult::Status::Ok);
    Record values;
    // The layout looks values up by upper-case name, here SCHUELERDATEN.ZUNAME_S, and typedValue()
    // turns each string into a value of the variable's type.
    for (const DesignerVariable &v : certificateValues())
        values.insert(v.name.toUpper(), FormJob::typedValue(v.type, v.value));
    QtTextMeasurer measurer;
    DisplayList pages;
    pages.pages.append(layoutCard(read.report, 0, values, forms.path(), measurer));
    const QString pdf = forms.filePath(QStringLiteral("zeugnis.pdf"));
    QString error;
    // The argument true asks for PDF/A.
    ASSERT_TRUE(writePdf(pages, pdf, QStringLiteral("Zeugnis"), true, &error)) << error.toStdString();
    const auto shown = pdftools::text(pdf);
    ASSERT_TRUE(shown) << "pdftotext (poppler-utils, installed by tools/setup) did not read the PDF";
    EXPECT_TRUE(shown->contains(QStringLiteral("Zeugnis bestanden Öztürk")));
    EXPECT_FALSE(shown->contains(QStringLiteral("Abschlusszeugnis")));

    // The print shows the title where it was moved: the same template with
    // the title put back gives the reference.
    ReportTemplate back = read.report;
    Element &title2 = back.sheet[0].elements[title.index];
    // Makes sure that the designer's index still names the same element in the file read back,
    // before that element is moved.
    ASSERT_EQ(title2.text.source, QStringLiteral("Zeugnis bestanden {Schuelerdaten.ZUNAME_S}"));
    title2.x = before.x();
    title2.y = before.y();
    DisplayList reference;
    reference.pages.append(layoutCard(back, 0, values, forms.path(), measurer));
    const QString refPdf = forms.filePath(QStringLiteral("vorher.pdf"));
    ASSERT_TRUE(writePdf(reference, refPdf, QStringLiteral("Zeugnis"), true, &error)) << error.toStdString();
    // Unites the boxes of the title's three words into one rectangle. If no word is found or the
    // PDF cannot be read, the result stays null, which the assertions below catch.
    const auto lineOf = [](const QString &file) {
        QRectF line;
        for (const pdftools::Word &w : pdftools::words(file).value_or(QList<pdftools::Word>()))
            if (w.text == QLatin1String("Zeugnis") || w.text == QLatin1String("bestanden") ||
                w.text == QStringLiteral("Öztürk"))
                line = line.isNull() ? w.box : line.united(w.box);
        return line;
    };
    const QRectF moved = lineOf(pdf);
    const QRectF unmoved = lineOf(refPdf);
    ASSERT_FALSE(moved.isNull());
    ASSERT_FALSE(unmoved.isNull());
    // Template positions are in millimetres, PDF word boxes in points. 1.0 mm is about 2.83 pt and
    // 0.5 mm about 1.42 pt, so the tolerance of 0.3 pt cannot hide a title that stayed where it
    // was.
    constexpr double kPt = 72.0 / 25.4;
    EXPECT_NEAR(moved.center().x() - unmoved.center().x(), 1.0 * kPt, 0.3);
    EXPECT_NEAR(moved.top() - unmoved.top(), 0.5 * kPt, 0.3);

    // The shipped form comes back; the edited one stays as the backup.
    button(window, QStringLiteral("Standard wiederherstellen"))->click();
    // Searched anew by its shipped wording, as restoring replaces the form that the earlier
    // reference belonged to.
    EXPECT_TRUE(findText(d, QStringLiteral("Abschlusszeugnis")).valid());
}

TEST(FormDesignerWindow, FreeDesignerAddsAndDeletesElements)
{
    RecordingUserInterface ui;
    QTemporaryDir forms;
    FormDesignerWindow window;
    // The folder is still empty, so the form comes from the shipped folder; a file appears here
    // only with the save at the end.
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd"), kShipped, certificateValues(), false));
    window.show();
    window.activateWindow();
    // Active, not merely exposed: the focus checks below fail in a window that does not have the
    // keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FormDesigner &d = window.designer();
    const int before = int(d.form().sheet[0].elements.size());

    // A new text from the keyboard: the button pressed with the space bar,
    // then the text typed into the property field that takes the focus.
    QPushButton *newText = button(window, QStringLiteral("Neuer &Text"));
    ASSERT_NE(newText, nullptr);
    ASSERT_TRUE(newText->isVisible());
    newText->setFocus();
    QTest::keyClick(newText, Qt::Key_Space);
    ASSERT_EQ(d.form().sheet[0].elements.size(), before + 1);
    // Adding selects the new element. It is appended, so with n elements before, its index is n.
    const ElementRef added = d.selection();
    ASSERT_TRUE(added.valid());
    EXPECT_EQ(added.index, before);
    auto *text = window.findChild<QLineEdit *>(QStringLiteral("text"));
    // The focus may arrive only through the event loop, hence the repeated check.
    QTRY_VERIFY(text->hasFocus());
    EXPECT_EQ(text->text(), QStringLiteral("Neuer Text"));
    // Typed without selecting first: the field must take the focus with "Neuer Text" selected, or
    // the old words would stay in the result.
    QTest::keyClicks(text, QStringLiteral("Schulstempel: {Schuelerdaten.ZUNAME_S}"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(d.element(added)->text.source, QStringLiteral("Schulstempel: {Schuelerdaten.ZUNAME_S}"));
    bool onPage = false;
    // The page holds the laid-out items, where the placeholder is already filled with the surname,
    // unlike the element's source above.
    for (const Item &item : d.page().items)
        onPage = onPage || item.text == QStringLiteral("Schulstempel: Öztürk");
    EXPECT_TRUE(onPage);

    // A line and a box by mouse.
    QTest::mouseClick(button(window, QStringLiteral("Neue &Linie")), Qt::LeftButton);
    EXPECT_EQ(d.element(d.selection())->kind, Element::Kind::Line);
    QTest::mouseClick(button(window, QStringLiteral("Neuer &Rahmen")), Qt::LeftButton);
    EXPECT_EQ(d.element(d.selection())->kind, Element::Kind::Box);
    ASSERT_EQ(d.form().sheet[0].elements.size(), before + 3);

    // Delete on the page removes the selected box; the button removes the text.
    DesignerPageView *view = window.pageView();
    // The focus is still outside the page; Delete must reach the view and not the text field.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(d.selection().valid());
    ASSERT_EQ(d.form().sheet[0].elements.size(), before + 2);
    // Deleting cleared the selection, so the text is chosen again. Its reference still fits,
    // because the deleted box stood behind it: text at n, line at n+1, box at n+2.
    ASSERT_TRUE(d.select(added));
    QTest::mouseClick(button(window, QStringLiteral("Element l&öschen")), Qt::LeftButton);
    ASSERT_EQ(d.form().sheet[0].elements.size(), before + 1);
    // With the text gone the line moves up from n+1 to n and is the last element.
    EXPECT_EQ(d.form().sheet[0].elements.last().kind, Element::Kind::Line);

    // Saved and read back: the line is there, the text and the box are not.
    ASSERT_TRUE(d.save()) << d.lastError().toStdString();
    QFile saved(forms.filePath(QStringLiteral("hs_abschluss.crd")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const ReadResult read = readTemplate(saved.readAll());
    ASSERT_EQ(read.status, ReadResult::Status::Ok) << read.fault.toStdString();
    ASSERT_EQ(read.report.sheet[0].elements.size(), before + 1);
    EXPECT_EQ(read.report.sheet[0].elements.last().kind, Element::Kind::Line);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(FormDesignerWindow, RestrictedDesignerNeitherAddsNorDeletes)
{
    RecordingUserInterface ui;
    QTemporaryDir forms;
    FormDesignerWindow window;
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd"), kShipped, certificateValues(), true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char *caption : {"Neuer &Text", "Neue &Linie", "Neuer &Rahmen", "Element l&öschen"}) {
        QPushButton *b = button(window, QString::fromUtf8(caption));
        // The button must exist and be hidden; a misspelt caption would otherwise crash the next
        // check.
        ASSERT_NE(b, nullptr) << caption;
        EXPECT_FALSE(b->isVisible()) << caption;
    }
    FormDesigner &d = window.designer();
    const int before = int(d.form().sheet[0].elements.size());
    const ElementRef title = findText(d, QStringLiteral("Abschlusszeugnis"));
    DesignerPageView *view = window.pageView();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toWidget(d.rectOf(title).center()).toPoint());
    // The title must be selected first, or the Delete key would have no target and the unchanged
    // count would prove nothing.
    ASSERT_EQ(d.selection(), title);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(d.form().sheet[0].elements.size(), before);
    EXPECT_TRUE(findText(d, QStringLiteral("Abschlusszeugnis")).valid());
    // The designer itself refuses as well, so the rule does not rest on the hidden buttons alone.
    EXPECT_FALSE(d.addElement(Element::Kind::Text));
    EXPECT_EQ(d.form().sheet[0].elements.size(), before);
    // The refusal is shown among the hints.
    auto *hints = window.findChild<QListWidget *>(QStringLiteral("messages"));
    ASSERT_NE(hints, nullptr);
    EXPECT_FALSE(hints->findItems(QStringLiteral("nur im freien Designer"), Qt::MatchContains).isEmpty());
    // Neither refused change may mark the form as modified.
    EXPECT_FALSE(d.modified());
}

TEST(FormDesignerWindow, FreeDesignerOffersSaveAsAndOpen)
{
    RecordingUserInterface ui;
    QTemporaryDir forms;
    FormDesignerWindow window;
    // A missing file opens the shipped one.
    ASSERT_TRUE(window.open(forms.path(), QStringLiteral("hs_abschluss.crd"), kShipped, certificateValues(), false));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(button(window, QStringLiteral("Speichern unter..."))->isVisible());
    EXPECT_TRUE(button(window, QStringLiteral("Öffnen..."))->isVisible());
    // Only a file name is given; the file must land in the folder that was passed to open().
    EXPECT_TRUE(window.designer().saveAs(QStringLiteral("eigenes.crd")));
    EXPECT_TRUE(QFile::exists(forms.filePath(QStringLiteral("eigenes.crd"))));
}
