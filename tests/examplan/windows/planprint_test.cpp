// The four printouts of the plan, laid out from a fixture plan with the
// shipped templates, written as PDF and read back with pdftotext.
#include "examplan/planprint.h"
#include "examplan/windows/dtapruef_plan.h"
#include "examplan/windows/smalldialogs.h"
#include "ui_dlgpruefplangetfromlist_vo.h"
#include "ui_dtapruef_plan_vo.h"

#include "../planfixtures.h"
#include "laidouttext.h"
#include "waitfor.h"
#include "pdftools.h"
#include "platform/report/windows/reportrenderer.h"
#include "print/printchoices.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace examplan;

namespace {

// Takes the place of the real output: preview opens no window but keeps the laid out pages with
// their request, so a test can inspect them or write them as PDF. The constructor installs the
// object and the destructor takes it out again, so it must live as long as a test prints.
class CapturingOutput final : public report::ReportOutput {
public:
    CapturingOutput() { install(this); }
    ~CapturingOutput() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // The width is wanted in inches: 210 mm / 25.4 is about 8.27, the width of an A4 sheet.
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        shown.append({pages, request});
        // Noted during the call, because afterwards a test could see only which window is active
        // at the end of the printout.
        activeAtPreview = QApplication::activeWindow();
    }
    QList<std::pair<report::DisplayList, report::PreviewRequest>> shown;
    QWidget *activeAtPreview = nullptr;  // the preview's owner in the program

private:
    report::QtTextMeasurer mMeasurer;
};

// Answers the class question without a dialog. The answer starts as "ALLE"; a test can set a class
// such as "9b", or reset it to act like a cancelled choice. The other questions get nullopt. The
// owner and the active window of the latest class question are kept for the tests that check where
// the dialog would belong.
class AllClasses final : public print::PrintChoices {
public:
    AllClasses() { install(this); }
    ~AllClasses() override { install(nullptr); }
    std::optional<QString> chooseClass(const QStringList &, print::ChoiceOwner owner) override
    {
        askedOwner = owner;
        activeAtQuestion = QApplication::activeWindow();
        return answer;
    }
    std::optional<std::pair<int, QString>> chooseSubject(int, print::ChoiceOwner) override { return std::nullopt; }
    std::optional<QString> askReturnDate() override { return std::nullopt; }
    std::optional<QString> chooseCoreSubject() override { return std::nullopt; }
    std::optional<QString> answer = QStringLiteral("ALLE");
    std::optional<print::ChoiceOwner> askedOwner;
    QWidget *activeAtQuestion = nullptr;  // with ChoiceOwner::Window the dialog's owner in the program
};

} // namespace

class PlanPrint : public plantest::PlanFolder {
protected:
    void SetUp() override
    {
        PlanFolder::SetUp();
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        SETGLOBAL(QStringLiteral("CREPPFAD"), mDir.path() + QStringLiteral("/Report/"));
        SETGLOBAL(QStringLiteral("CPRUEFJAHR"), QStringLiteral("2026"));
        // With 20 minute slots slot 1 is at 08:00 and slot 4, behind the break, at 09:15. On the
        // second day 30 minute slots put slot 2 at 08:30 and slot 3 at 09:00. The plan rows below
        // use these slots and the tests expect these times, so change them together.
        addDay(plantest::day("08:00", 20, 6, "09:00-09:15", {}, {}, QDate(2026, 6, 15)));
        addDay(plantest::day("08:00", 30, 4, {}, {}, {}, QDate(2026, 6, 16)));
        addCommission(1, kGerman, "Deutsch A", "20260615;");
        addCommission(2, kMaths, "Mathe B", "20260616;");
        addMember(1, "T1", "Müller, Anna");
        addMember(2, "T1", "Müller, Anna");
        addCandidate("0000001", "9a", "Anna", "Adler", true, true, "w");
        addCandidate("0000002", "9b", "Ben", "Bauer", true, false);
        addCandidate("0000003", "9b", "Cem", "Çelik", false, true);
        addPlanRow("20260615_1_1_1", "0000001", "Anna", "Adler");
        addPlanRow("20260615_4_1_1", "0000002", "Ben", "Bauer");
        addPlanRow("20260616_2_2_2", "0000001", "Anna", "Adler");
        addPlanRow("20260616_3_2_2", "0000003", "Cem", "Çelik");
        {
            // addMember is given no role, so the first member row, Deutsch A, gets it here through
            // the table. The block ends the table object's life before a test starts to print.
            data::DBPRUEFKOMMLEHRER members;
            members.GOTOP();
            members.setValue("FUNKTION", "Vorsitz");
            members.setValue("FUNKTNR", 1);
        }
    }
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
        SETGLOBAL(QStringLiteral("CREPPFAD"), QString());
        PlanFolder::TearDown();
    }

    // The text of the last preview, written as PDF and read back.
    QString lastPdfText(const QString &name)
    {
        if (mOutput.shown.isEmpty())
            return QString();
        const QString pdf = mMachine.filePath(name + QStringLiteral(".pdf"));
        QString error;
        EXPECT_TRUE(report::writePdf(mOutput.shown.last().first, pdf, name, false, &error)) << qPrintable(error);
        // Without pdftotext the caller gets a marker text and decides itself: some tests assert
        // that it is not the marker, others then skip their check of the text.
        const std::optional<QString> text = pdftools::text(pdf);
        if (!text)
            return QStringLiteral("<no pdftotext>");
        // With this variable set to a folder, a copy of each PDF stays there to be looked at.
        // QFile::copy does not overwrite, so a copy from an earlier run has to be removed first.
        if (qEnvironmentVariableIsSet("QVPRUEF_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("QVPRUEF_KEEP_PDF") + u'/' + name + QStringLiteral(".pdf"));
        return *text;
    }

    // Both hooks are members, so they are installed before SetUp runs and removed after TearDown:
    // whatever the fixture or a test prints meets them.
    CapturingOutput mOutput;
    AllClasses mChoices;
};

TEST_F(PlanPrint, TheListByNameNamesEveryPlannedExam)
{
    ASSERT_TRUE(printPlanList(0));
    ASSERT_EQ(mOutput.shown.size(), 1);
    EXPECT_EQ(mOutput.shown[0].second.windowTitle, "Prüfungsliste drucken ");
    const QString text = lastPdfText("nachname");
    ASSERT_NE(text, "<no pdftotext>") << "pdftotext comes with tools/setup (poppler-utils)";
    EXPECT_TRUE(text.contains("Hauptschulabschlussprüfung 2026")) << qPrintable(text);
    for (const char *line : {"Adler", "Bauer", "Çelik"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // One line per candidate with both exams in it: slot 1 of the first day is 08:00, slot 2 of
    // the second day 08:00 + 30 minutes = 08:30.
    EXPECT_TRUE(text.contains(QRegularExpression("Adler\\s+Anna\\s+15\\.06\\.2026\\s+08:00\\s+Deutsch A\\s+16\\.06\\.2026\\s+08:30\\s+Mathe B")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("Bauer\\s+Ben\\s+15\\.06\\.2026\\s+09:15\\s+Deutsch A"))) << qPrintable(text);
    // The work table of this workstation was built too.
    EXPECT_TRUE(QFile::exists(mMachine.filePath("PruefTmpSchueler.dbf")));
}

TEST_F(PlanPrint, TheListByCommissionHasItsBreakRowsAndTheClassFilter)
{
    ASSERT_TRUE(printPlanList(1));
    const QString text = lastPdfText("nachprkom");
    ASSERT_NE(text, "<no pdftotext>") << "pdftotext comes with tools/setup (poppler-utils)";
    EXPECT_TRUE(text.contains("Prüfungskommission: Deutsch A")) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("08:00\\s+Adler\\s+Anna\\s+9a"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("09:00\\s+09:00-09:15\\s+Pause"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("09:15\\s+Bauer\\s+Ben\\s+9b"))) << qPrintable(text);
    EXPECT_FALSE(text.contains("Çelik"));

    // Bauer is in 9b and Adler in 9a, so the filter has to keep one of the two rows of Deutsch A.
    mChoices.answer = QStringLiteral("9b");
    ASSERT_TRUE(printPlanList(1));
    const QString filtered = lastPdfText("nachprkom9b");
    EXPECT_FALSE(filtered.contains("Adler"));
    EXPECT_FALSE(filtered.contains("Pause")) << "break rows carry no class";
    EXPECT_TRUE(filtered.contains("Bauer"));

    // An empty optional is the cancelled choice. The count is taken before the call, as the two
    // earlier printouts are still in the list.
    mChoices.answer.reset();
    const qsizetype before = mOutput.shown.size();
    EXPECT_FALSE(printPlanList(1));
    EXPECT_EQ(mOutput.shown.size(), before) << "a cancelled class choice prints nothing";
}

TEST_F(PlanPrint, CommissionsAndDaysLists)
{
    ASSERT_TRUE(printCommissions());
    const QString commissions = lastPdfText("kommissionen");
    ASSERT_NE(commissions, "<no pdftotext>") << "pdftotext comes with tools/setup (poppler-utils)";
    EXPECT_TRUE(commissions.contains(QRegularExpression("Deutsch A\\s+Fach: Deutsch"))) << qPrintable(commissions);
    EXPECT_TRUE(commissions.contains("Prüfungstage: Mo 15.06.2026"));
    EXPECT_TRUE(commissions.contains(QRegularExpression("Müller, Anna\\s+Vorsitz")));
    EXPECT_TRUE(commissions.contains("Mathe B"));

    ASSERT_TRUE(printDays());
    const QString days = lastPdfText("tage");
    EXPECT_TRUE(days.contains(QRegularExpression("15\\.06\\.2026\\s+Montag\\s+08:00\\s+20\\s+6\\s+09:00-09:15")))
        << qPrintable(days);
    EXPECT_TRUE(days.contains(QRegularExpression("16\\.06\\.2026\\s+Dienstag\\s+08:00\\s+30\\s+4")));
}

TEST_F(PlanPrint, WithoutACertificateDateTheHeaderEndsInQuestionMarks)
{
    SETGLOBAL(QStringLiteral("CPRUEFJAHR"), QString());
    EXPECT_EQ(listHeader(QString()), "Hauptschulabschlussprüfung ????");
    ASSERT_TRUE(printDays());
    const QString days = lastPdfText("tage2");
    if (days != "<no pdftotext>") {
        EXPECT_TRUE(days.contains("Hauptschulabschlussprüfung ????"));
    }
}

namespace {

// Runs action on the next modal dialog as soon as it is shown.
void whenModal(std::function<void(DLGPRUEFPLANGETFROMLIST *)> action)
{
    // The dialog blocks its caller in an event loop of its own, so the action has to come from a
    // timer, armed before the call that opens the dialog. It looks every 10 ms for a modal dialog
    // of this type. It is stopped before the action runs, since the action may open a further
    // dialog whose event loop would otherwise fire it again.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *modal = qobject_cast<DLGPRUEFPLANGETFROMLIST *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace

TEST_F(PlanPrint, ThePrintButtonOffersBothListsThenTheCommission)
{
    DTAPRUEF_PLAN plan(nullptr);
    QStringList offered;
    whenModal([&offered](DLGPRUEFPLANGETFROMLIST *choice) {
        for (int i = 0; i < choice->ui()->LSTAUSWAHL->count(); ++i)
            offered << choice->ui()->LSTAUSWAHL->item(i)->text();
        choice->ui()->LSTAUSWAHL->setCurrentRow(1);
        // Both dialogs have the same type, so the order matters: the second timer is armed before
        // OK is clicked, but it cannot fire until this handler returns to an event loop. By then
        // the first dialog is closed, and the timer meets the commission choice.
        whenModal([&offered](DLGPRUEFPLANGETFROMLIST *commissions) {
            for (int i = 0; i < commissions->ui()->LSTAUSWAHL->count(); ++i)
                offered << commissions->ui()->LSTAUSWAHL->item(i)->text();
            commissions->ui()->LSTAUSWAHL->setCurrentRow(1);
            commissions->ui()->PSHOK->click();
        });
        choice->ui()->PSHOK->click();
    });
    plan.ui()->PSHPRINT->click();
    EXPECT_EQ(offered, QStringList({"Liste: Prüflinge (Gesamtliste / Klassenliste)",
                                    "Liste: Prüfungskommission (Gesamtliste / Klassenliste)", "Deutsch A", "Mathe B"}));
    ASSERT_EQ(mOutput.shown.size(), 1);
    const QString text = lastPdfText("viaButton");
    if (text != "<no pdftotext>") {
        EXPECT_TRUE(text.contains("Prüfungskommission: Mathe B")) << qPrintable(text);
    }

    whenModal([](DLGPRUEFPLANGETFROMLIST *choice) { choice->ui()->PSHCANCEL->click(); });
    plan.ui()->PSHPRINT->click();
    EXPECT_EQ(mOutput.shown.size(), 1) << "cancel prints nothing";
}

// After "OK" in "Druckauswahl" the class choice and the preview belong to
// the plan window, and once the preview has closed the plan window is the
// active window again (a closed dialog leaves none).
TEST_F(PlanPrint, ThePrintRoadBelongsToThePlanWindowAndEndsWithItActive)
{
    DTAPRUEF_PLAN plan(nullptr);
    // The window is a local variable, so closing it at the end of the test must not delete it.
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    plan.show();
    plan.activateWindow();
    QV_ASSERT_EVENTUALLY(QApplication::activeWindow() == &plan);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "list by name" : "list by commission");
        mChoices.activeAtQuestion = nullptr;
        mOutput.activeAtPreview = nullptr;
        whenModal([row](DLGPRUEFPLANGETFROMLIST *choice) {
            choice->ui()->LSTAUSWAHL->setCurrentRow(row);
            // The commission question follows only the second list. Arming this timer for the
            // first list as well would leave it waiting, and it would take the first dialog of the
            // next round.
            if (row == 1)
                whenModal([](DLGPRUEFPLANGETFROMLIST *commissions) { commissions->ui()->PSHOK->click(); });
            QTest::keyClick(choice->ui()->LSTAUSWAHL, Qt::Key_Return);
        });
        plan.ui()->PSHPRINT->click();
        // The row doubles as a counter: after row 0 there is one preview, after row 1 there are
        // two.
        ASSERT_EQ(mOutput.shown.size(), row + 1);
        EXPECT_EQ(mChoices.askedOwner, print::ChoiceOwner::Window);
        EXPECT_EQ(mChoices.activeAtQuestion, &plan);
        EXPECT_EQ(mOutput.activeAtPreview, &plan);
        EXPECT_EQ(QApplication::activeWindow(), &plan);
    }
    plan.close();
}

// A candidate whose names are as long as their fields hold, one of them a
// single word: the plan lists print the names whole, wrapped at blanks and
// hyphens, or visibly ending with "…", never running past their cells; the
// commissions list has one group per commission.
TEST_F(PlanPrint, LongNamesAreWholeWrappedOrVisiblyCut)
{
    // The three names have 30 characters each. The first two can wrap at hyphens or blanks, the
    // third offers no place to break and so tests the visible cut.
    const QString surname = QStringLiteral("Schmidt-Müller-Lüdenscheidt-Öz");
    const QString firstName = QStringLiteral("Maximiliane-Theresia Ünzile Lu");
    const QString oneWord = QStringLiteral("Oberhochwiesenthalerbergmannsk");
    addCandidate("0000004", "9b", firstName, surname, true, false);
    addCandidate("0000005", "9b", oneWord, oneWord, true, false);
    addPlanRow("20260615_2_1_1", "0000004", firstName, surname);
    addPlanRow("20260615_3_1_1", "0000005", oneWord, oneWord);
    addMember(1, "T2", "Bingen-Rupertsberg, Hildegard Walburga");
    const QStringList values{surname, firstName, oneWord};
    // The value picks the list: 0 is the one by name, 1 the one by commission.
    for (const int commission : {0, 1}) {
        SCOPED_TRACE(commission);
        ASSERT_TRUE(printPlanList(commission));
        const report::TextMeasurer &measurer = mOutput.measurer();
        int shown = 0;
        for (const report::Page &page : mOutput.shown.last().first.pages) {
            for (const report::Item &i : page.items)
                if (i.kind == report::Item::Kind::Text) {
                    // The text is measured with the same measurer that laid it out, so the
                    // comparison does not depend on another font engine; 0.05 allows for rounding.
                    EXPECT_LE(measurer.width(i.font, i.text), i.rect.width() + 0.05) << qPrintable(i.text);
                }
            for (const laidout::Block &block : laidout::blocksOf(page)) {
                // A cut text ends with the one-character mark, which is taken off before the
                // comparison: "Oberhoch…" is then looked up as "Oberhoch".
                const QString first = block.first().endsWith(report::kCutMark) ? block.first().chopped(1) : block.first();
                for (const QString &v : values) {
                    // Finds the name a block belongs to by its first line. Lines under four
                    // characters are passed over, as a very short or empty one would match as a
                    // beginning by chance.
                    if (first.size() < 4 || !v.startsWith(first))
                        continue;
                    QString why;
                    EXPECT_TRUE(laidout::printedAs(block, v, &why)) << qPrintable(why);
                    ++shown;
                }
            }
        }
        EXPECT_EQ(shown, 4);  // both names of both candidates
    }
    ASSERT_TRUE(printCommissions());
    // Deutsch A has two members by now. Its name must still appear once, as the heading of the
    // group, and not once per member.
    QStringList groups;
    for (const report::Page &page : mOutput.shown.last().first.pages)
        for (const report::Item &i : page.items)
            if (i.kind == report::Item::Kind::Text && (i.text == QLatin1String("Deutsch A") || i.text == QLatin1String("Mathe B")))
                groups << i.text;
    EXPECT_EQ(groups, (QStringList{"Deutsch A", "Mathe B"}));
}
