// The exam forms as the user reaches them: the print selection's eight
// entries sent to the candidate window's methods, the class choice and its
// cancel, the preview, and each form written to PDF and read back with
// poppler (one page per card, the right candidates and nobody else).
#include "candidate/windows/dtafenster.h"
#include "data/classlist.h"
#include "data/windows/dlgklasse.h"
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/reportpreview.h"
#include "print/formworkfile.h"
#include "print/windows/dlgdrucken.h"
#include "print/windows/formcommand.h"
#include "print/windows/printcommand.h"

#include "../formsfolder.h"
#include "pdftools.h"
#include "waitfor.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace print;

namespace {

// Keeps what the preview would have shown.
class KeptPreviews final : public report::ReportOutput {
public:
    // Installs itself on construction, so with the fixture's member the capture is in place before
    // SetUp runs. The destructor takes it out again, because the installed pointer would otherwise
    // outlive the object.
    KeptPreviews() { install(this); }
    ~KeptPreviews() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // A4 width in inches: 210 mm / 25.4 is about 8.27.
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        // Pages and request are stored by value and no window opens, so a test can look at them
        // after the print command has returned.
        previews.append({pages, request});
    }
    QList<std::pair<report::DisplayList, report::PreviewRequest>> previews;

private:
    report::FixedWidthMeasurer mMeasurer;
};

// Joins the text items of a page in drawing order, one per line; other kinds of item are skipped.
QString pageText(const report::Page &page)
{
    QStringList lines;
    for (const report::Item &item : page.items)
        if (item.kind == report::Item::Kind::Text)
            lines << item.text;
    return lines.join(QLatin1Char('\n'));
}

// Runs the form commands on a data folder of its own. The class choice is answered by a hook and
// the preview caught by mOutput, so no dialog waits for a user.
class FormCommandTest : public formstest::FormsFolderTest {
protected:
    void SetUp() override
    {
        FormsFolderTest::SetUp();
        QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
        SETGLOBAL(QStringLiteral("CFORMPFAD"), dataFolder() + QStringLiteral("Formulare/"));
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        data::GETEXISTKLASSEN();
        installFormCommands();
        // The hook gets the dialog already filled and gives back the class; an empty optional
        // stands for a cancel. It notes what was offered, so the tests can check the list without
        // showing it.
        setClassChoiceHook([this](DLGKLASSE &dialog) -> std::optional<QString> {
            // Cleared on each call, so offered holds the entries of the last dialog only, while
            // asked counts on.
            offered.clear();
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
            for (int i = 0; list && i < list->count(); ++i)
                offered << list->item(i)->text().trimmed();
            ++asked;
            return answer;
        });
    }
    void TearDown() override
    {
        // These hooks are set without an object and so live beyond the test. The class hook also
        // holds a pointer to this fixture and must go before the fixture does.
        setClassChoiceHook({});
        setPrintSelectionHook({});
        DTAFENSTER::setFormPrinter({});
        setFormDesignerOpener({});
        SETGLOBAL(QStringLiteral("CFORMPFAD"), QString());
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
        FormsFolderTest::TearDown();
    }

    // The class the hook returns; tests change it before the command, or reset it to cancel.
    std::optional<QString> answer = QStringLiteral("9a");
    QStringList offered;
    int asked = 0;
    KeptPreviews mOutput;
};

} // namespace

// Follows each entry from PSHDRUCKEN through the selection and the class choice to the caught
// preview, with no candidate window (nullptr).
TEST_F(FormCommandTest, EveryEntryOfThePrintSelectionPrintsItsForm)
{
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(1));
    struct Case {
        // Entry counts from 1 while the list row counts from 0: row 5 of page 2 is entry 6.
        int page, entry;
        bool asksClass;
        const char *title;  // a text of the form's first card
        int pages;          // for class 9a
    } cases[] = {
        {1, 8, false, "Unterschriftenliste", 1},
        {2, 6, true, "Kommunikationsprüfung Englisch", 5},
        {2, 7, true, "Profilfach Technik", 2},             // Zander: two cards
        {2, 8, true, "Praktische Prüfung im Profilfach Technik", 5},
        {2, 9, true, "Alltagskultur, Ernährung, Soziales", 2}, // Yilmaz
        {2, 10, true, "Alltagskultur, Ernährung, Soziales", 5},
        {2, 11, true, "Arbeitsjournal zur praktischen Prüfung", 1},
        {4, 9, true, "Vorabinformation über die Noten", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.entry));
        // The fixture is shared by all cases, so count, previews and messages start afresh for
        // each one.
        asked = 0;
        mOutput.previews.clear();
        mUi.messages.clear();
        setPrintSelectionHook([&c](int) { return std::optional<int>(c.entry); });
        const PrintCommandOutcome outcome = PSHDRUCKEN(nullptr, server, c.page);
        EXPECT_TRUE(outcome.formSent);
        EXPECT_EQ(asked, c.asksClass ? 1 : 0);
        EXPECT_TRUE(mUi.messages.isEmpty()) << "no notice: " << mUi.messages.value(0).text.toStdString();
        ASSERT_EQ(mOutput.previews.size(), 1);
        const report::DisplayList &pages = mOutput.previews[0].first;
        // Class 9a has five candidates, so a form with a card for each gives 5 pages. The minutes
        // give 2 for one candidate, the second being the continuation.
        ASSERT_EQ(pages.pages.size(), c.pages);
        EXPECT_TRUE(pageText(pages.pages[0]).contains(QString::fromUtf8(c.title)));
        EXPECT_EQ(mOutput.previews[0].second.windowTitle, QStringLiteral("Vorschau"));
    }
    // The class choice lists the classes of the candidates file and "ALLE".
    EXPECT_TRUE(offered.contains(QStringLiteral("9'b")));
    EXPECT_TRUE(offered.contains(QStringLiteral("ALLE")));
    // The three classes 9, 9'b and 9a plus "ALLE", as the last case that asked left them.
    EXPECT_EQ(offered.size(), 4) << offered.join(QLatin1Char('|')).toStdString();
}

// A cancel must come before any work: no work file, no preview, no message and no progress
// caption.
TEST_F(FormCommandTest, CancelledClassChoiceTouchesNothing)
{
    answer.reset();
    for (const FormCommand &c : formCommands()) {
        // A form that does not ask for a class cannot be cancelled this way and would simply
        // print.
        if (!asksForClass(c))
            continue;
        SCOPED_TRACE(c.form);
        EXPECT_FALSE(formCommand(nullptr, QString::fromLatin1(c.command), c.argument).has_value());
    }
    // Seven of the eight entries ask for a class; the signature list does not.
    EXPECT_EQ(asked, 7);
    EXPECT_FALSE(QFile::exists(reportDruckPath(machineFolder())));
    EXPECT_TRUE(mOutput.previews.isEmpty());
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());
}

// First calls a method directly, then sends the others by name. Class 9'b has two candidates, Kim
// Kurz and Sean O'Neil, hence two pages for the criteria sheet.
TEST_F(FormCommandTest, TheCandidateWindowsMethodsPrintTheForms)
{
    auto *window = new DTAFENSTER(nullptr, std::make_unique<dbf::DBSERVER>(candidatesFile()));
    // Makes close() at the end of the test delete the window, so the test must not delete it
    // itself.
    window->setAttribute(Qt::WA_DeleteOnClose);
    answer = QStringLiteral("9'b");
    window->KRITERIENKATALOGE(3);
    ASSERT_EQ(mOutput.previews.size(), 1);
    EXPECT_EQ(mOutput.previews[0].first.pages.size(), 2);
    EXPECT_TRUE(pageText(mOutput.previews[0].first.pages[0]).contains(QStringLiteral("Kim Kurz")));
    // By name, as the print command sends them.
    struct Case {
        const char *method;
        int argument;
        int pages;
    } cases[] = {{"UNTERSCHRIFTENLISTE", 0, 1}, {"KRITERIENKATALOGE", 1, 2}, {"NIEDERSCHRIFT_AES_TE", 2, 2},
                 {"NIEDERSCHRIFT_AES_TE", 1, 2},  {"ARBEITSJOURNAL_AES", 0, 1}, {"VORABINFO_NOTEN", 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        mOutput.previews.clear();
        EXPECT_TRUE(sendFormMethod(*window, QString::fromLatin1(c.method), c.argument));
        ASSERT_EQ(mOutput.previews.size(), 1);
        EXPECT_EQ(mOutput.previews[0].first.pages.size(), c.pages);
    }
    // A name that is no form method is refused with false instead of being ignored silently.
    EXPECT_FALSE(sendFormMethod(*window, QStringLiteral("TEILNEHMER"), 0));
    window->close();
}

// Writes the caught pages to PDF and reads the text back, so that what is checked is the finished
// file and not only the page list.
TEST_F(FormCommandTest, EachFormAsPdfHoldsItsCandidatesOnePerCard)
{
    // Checked first, so that a missing tool is named here and not mistaken for a faulty form.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext comes with tools/setup (poppler-utils)";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(shots);
    struct Case {
        const char *method;
        int argument;
        const char *klasse;
        // Entry i must stand on page i, and the length of the list is also the expected page
        // count.
        QStringList pageHolds; // per page
        QStringList absent;
    } cases[] = {
        {"UNTERSCHRIFTENLISTE", 0, "", {"Unterschriftenliste"}, {"Tester"}},
        {"KRITERIENKATALOGE", 1, "9'b", {"Kim Kurz", "Sean O'Neil"}, {"Zander", "Yilmaz"}},
        {"KRITERIENKATALOGE", 2, "9'b", {"Kim Kurz", "Sean O'Neil"}, {"Zander"}},
        {"KRITERIENKATALOGE", 3, "9", {"Paul Zander"}, {"Kurz", "Yilmaz"}},
        {"NIEDERSCHRIFT_AES_TE", 2, "9'b", {"Brückenbau", "(Fortsetzung)"}, {"Kurz", "Zander"}},
        {"NIEDERSCHRIFT_AES_TE", 1, "9a", {"Kochen für alle", "(Fortsetzung)"}, {"Zander", "Kurz", "Abel"}},
        {"ARBEITSJOURNAL_AES", 0, "9'b", {"Kim Kurz"}, {"O'Neil", "Zander"}},
        {"VORABINFO_NOTEN", 0, "9a", {"Paul Zander", "Aylin Yilmaz", "Ben Abel", "Lena Berg", "Max Maier"},
         {"O'Neil", "Kurz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method + std::to_string(c.argument));
        // The argument is part of the name, so the three KRITERIENKATALOGE cases do not overwrite
        // one another.
        const QString pdf = out.filePath(QStringLiteral("%1_%2.pdf").arg(QLatin1String(c.method)).arg(c.argument));
        // What the system's print dialog does with "print to file": the
        // preview's pages written as PDF.
        mOutput.previews.clear();
        answer = QString::fromUtf8(c.klasse);
        ASSERT_TRUE(formCommand(nullptr, QString::fromLatin1(c.method), c.argument).has_value());
        ASSERT_EQ(mOutput.previews.size(), 1);
        QString error;
        ASSERT_TRUE(report::writePdf(mOutput.previews[0].first, pdf, QStringLiteral("Formular"), false, &error))
            << error.toStdString();
        const auto text = pdftools::text(pdf);
        ASSERT_TRUE(text.has_value());
        // pdftotext ends every page with a form feed, which would leave an empty last part. Since
        // skipping empty parts could also hide a blank page, the page count is taken from the PDF
        // itself.
        const QStringList pages = text->split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(pdftools::pageCount(pdf), c.pageHolds.size());
        for (qsizetype i = 0; i < c.pageHolds.size(); ++i) {
            // value(i) gives an empty string past the end, so a page too few fails the check and
            // does not abort the run.
            EXPECT_TRUE(pages.value(i).contains(c.pageHolds[i])) << i << "\n" << pages.value(i).toStdString();
            EXPECT_TRUE(pages.value(i).contains(QStringLiteral("Werkrealschule am See")));
            EXPECT_TRUE(pages.value(i).contains(QStringLiteral("2025/2026")));
            // The signature list has an empty class here, as it asks for none, so it is not
            // checked for a class line.
            if (*c.klasse) {
                // The space before and the line end after the class make the match exact: a bare 9
                // would also be found in 9a or 9'b.
                EXPECT_TRUE(pages.value(i).contains(QStringLiteral("Klasse:")) &&
                            pages.value(i).contains(QStringLiteral(" ") + QString::fromUtf8(c.klasse) + QStringLiteral("\n")))
                    << "class on page " << i;
            }
        }
        // Searched in the whole text, because nobody else may appear on any page.
        for (const QString &a : c.absent)
            EXPECT_FALSE(text->contains(a)) << a.toStdString();
        pdftools::pageImages(pdf, shots + QStringLiteral("/form-%1-%2").arg(QLatin1String(c.method)).arg(c.argument),
                             50);
    }
}

// Runs the whole path with real dialogs: the print button, the print selection, the class choice
// and the preview. A timer plays the user, since each modal dialog holds up the code that opened
// it.
TEST_F(FormCommandTest, UserChoosesTheCriteriaSheetAndAClassByKeyboard)
{
    // The real dialogs: the print selection, the class choice, the preview.
    setClassChoiceHook({});
    // Hands PSHDRUCKEN a sender that calls the window's own method by name, so the form is printed
    // through the candidate window.
    DTAFENSTER::setPrintCommand([](DTAFENSTER &window, int page) {
        PSHDRUCKEN(&window, window.server(), page,
                   [&window](const QString &method, int argument) { sendFormMethod(window, method, argument); });
    });
    report::WidgetReportOutput realOutput;
    // Replaces the capturing output for this test. realOutput is a local object, so mOutput is
    // installed again before the end.
    report::ReportOutput::install(&realOutput);
    auto *window = new DTAFENSTER(nullptr, std::make_unique<dbf::DBSERVER>(candidatesFile()));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Tab index 1 is page 2, because pageNumber() counts from 1.
    window->tabs()->setCurrentIndex(1);
    ASSERT_EQ(window->pageNumber(), 2);
    auto *print = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")));
    ASSERT_NE(print, nullptr);

    int step = 0;
    int previewPages = -1;
    QString classChosen;
    QTimer driver;
    driver.setInterval(20);
    // Runs at each tick and acts only when the dialog expected for the current step is the active
    // modal one. The step counter keeps a dialog from being worked twice.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (step == 0) {
            if (auto *d = qobject_cast<DLGDRUCKEN *>(modal)) {
                auto *list = d->findChild<QListWidget *>(QStringLiteral("LSTAUSWAHL"));
                list->setCurrentRow(5); // "Kommunikationsprüfung: Kriterienkatalog"
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
                step = 1;
            }
        } else if (step == 1) {
            if (auto *d = qobject_cast<DLGKLASSE *>(modal)) {
                auto *list = d->findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
                list->setFocus();
                // Down from the first entry until 9a.
                list->setCurrentRow(0);
                // On the last row a further Down changes nothing, so the count limits the loop if
                // 9a is missing; the check of classChosen then fails.
                for (int i = 0; i < list->count() && list->currentItem()->text().trimmed() != "9a"; ++i)
                    QTest::keyClick(list, Qt::Key_Down);
                classChosen = list->currentItem()->text().trimmed();
                QTest::keyClick(list, Qt::Key_Return);
                step = 2;
            }
        } else if (step == 2) {
            if (auto *d = qobject_cast<report::ReportPreviewDialog *>(modal)) {
                // The page count must be read before the close action, while the preview still
                // exists.
                previewPages = d->pageCount();
                d->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
                step = 3;
            }
        }
    });
    driver.start();
    // The click is put off to the event loop, because it does not return until the last dialog is
    // closed and the test has to reach its wait first.
    QTimer::singleShot(0, print, [print] { print->click(); });
    QV_ASSERT_EVENTUALLY_T(step == 3, 20000);
    // Step 3 is set while the preview may still be closing, so wait until no modal dialog is left
    // before the window is closed.
    QV_ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    driver.stop();
    window->close();
    DTAFENSTER::setPrintCommand({});
    report::ReportOutput::install(&mOutput);
    EXPECT_EQ(classChosen, QStringLiteral("9a"));
    EXPECT_EQ(previewPages, 5);
    // The work file holds the five candidates of 9a in surname order.
    dbf::DBSERVER work(reportDruckPath(machineFolder()), true, true);
    ASSERT_TRUE(work.USED());
    QStringList names;
    for (work.GOTOP(); !work.ISEOF(); work.SKIP(1))
        names << work.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
    // Sorted by surname for this form. The advance notice for the same class prints Zander first,
    // so the order is not simply that of the candidates.
    EXPECT_EQ(names, (QStringList{"Abel", "Berg", "Maier", "Yilmaz", "Zander"}));
}

// With Designer=1 the criteria sheet opens in the designer instead of the preview, and the form
// must be fully editable there.
TEST_F(FormCommandTest, DesignSwitchOpensTheDesignerOnTheCriteriaSheetWithNothingBarred)
{
    QFile ini(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.INI")));
    // Truncate replaces the whole file, so the school name has to be written again next to the
    // switch.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Setup]\r\nSchulname1=Werkrealschule am See\r\nDesigner=1\r\n");
    ini.close();
    answer = QStringLiteral("9'b");
    const std::optional<FormCommandResult> r = formCommand(nullptr, QStringLiteral("KRITERIENKATALOGE"), 3);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->outcome, FormCommandResult::Outcome::Designer);
    EXPECT_TRUE(mOutput.previews.isEmpty());
    report::FormDesignerWindow *designer = nullptr;
    // The command returns only an outcome, so the designer window is looked for among the
    // top-level windows. One without an open form is passed over.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<report::FormDesignerWindow *>(w); d && d->designer().isOpen())
            designer = d;
    ASSERT_NE(designer, nullptr);
    EXPECT_FALSE(designer->designer().restricted());
    EXPECT_EQ(designer->designer().form().title, QStringLiteral("Bewertungsbogen AES"));
    designer->close(); // deleted when closed
    // The deletion is only posted by close(). It is carried out here, so the window is gone before
    // the next command runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The minutes always print, whatever the switch says.
    answer = QStringLiteral("9a");
    const std::optional<FormCommandResult> minutes = formCommand(nullptr, QStringLiteral("NIEDERSCHRIFT_AES_TE"), 1);
    ASSERT_TRUE(minutes.has_value());
    EXPECT_EQ(minutes->outcome, FormCommandResult::Outcome::Printed);
    // The sheet left no preview, so this single one belongs to the minutes.
    EXPECT_EQ(mOutput.previews.size(), 1);
}
