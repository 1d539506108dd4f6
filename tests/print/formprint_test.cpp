// The exam forms printed and designed over the forms layer with the shipped
// templates: the candidates, classes and topics on each card, the cards per
// record, the sex wording, the progress and the cancel, start errors of a
// broken or missing template, the design switches, and the advance notice,
// which reads the candidates file and writes nothing.
#include "print/formprint.h"

#include "data/schemaregistry.h"
#include "domain/improvementhints.h"
#include "formsfolder.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/rpreport.h"
#include "print/formworkfile.h"

#include <QCryptographicHash>

using namespace print;
using formstest::FormsFolderTest;

namespace {

// QV_SOURCE_DIR comes from the build, so the tests read the templates in the source tree itself.
// The path has no trailing slash, unlike the form folder of the setup, so a file name needs a
// slash put in front.
const QString kShipped = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");

// Keeps the pages and the progress of a run; cancels at a given percentage.
class RecordingFormSink final : public report::FormSink {
public:
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // Yes for every output, so no run depends on a device of the machine it runs on.
    bool available(report::FormOutput) const override { return true; }
    bool progress(const QString &text, int percent) override
    {
        // The step is recorded before the answer is worked out, so a refused percentage is also in
        // the lists.
        progressTexts << text;
        percents << percent;
        // False asks the run to stop. A negative cancelAt never stops it; a cancelAt of 50 lets 48
        // pass and refuses 50 and above.
        return cancelAt < 0 || percent < cancelAt;
    }
    int deliver(const report::DisplayList &pages, report::FormOutput output, const QString &title) override
    {
        ++deliveries;
        // Only the latest pages are kept, while the count, the outputs and the titles add up over
        // several runs. A test that checks one run of several therefore puts a new sink in place
        // first.
        delivered = pages;
        outputs << output;
        titles << title;
        return report::kFormOk;
    }

    int cancelAt = -1;
    int deliveries = 0;
    report::DisplayList delivered;
    QStringList titles;
    QList<report::FormOutput> outputs;
    QStringList progressTexts;
    QList<int> percents;

private:
    report::FixedWidthMeasurer mMeasurer;
};

// The texts of a page, one item a line.
QString pageText(const report::Page &page)
{
    QStringList lines;
    // The texts come in the order of the page's items, with a line break between two of them but
    // none before the first or after the last. A search for a text with a break on both sides thus
    // matches a whole line, not a part of one.
    for (const report::Item &item : page.items)
        if (item.kind == report::Item::Kind::Text)
            lines << item.text;
    return lines.join(QLatin1Char('\n'));
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which never equals the 32 bytes of a real
    // digest.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Adds an empty form folder, a print setup and the recording sink to the data and machine folders
// of the base. A test changes the files or the setup first, then calls run or a print function,
// and reads the result from the return value, mSink and mUi.
class FormPrintTest : public FormsFolderTest {
protected:
    void SetUp() override
    {
        // The base goes first: it writes the candidates and the settings file that the setup below
        // points at.
        FormsFolderTest::SetUp();
        ASSERT_TRUE(mForms.isValid());
        mSetup.workFolder = machineFolder();
        mSetup.dataFolder = dataFolder();
        // The folder is empty at the start, so the templates come from the shipped folder until a
        // test writes one here. The slash at the end lets tests append a bare file name.
        mSetup.formFolder = mForms.path() + QLatin1Char('/');
        mSetup.shippedFolder = kShipped;
    }
    void TearDown() override
    {
        // The opener is set through a free function and outlives the fixture. The tests' openers
        // capture local variables by reference, so one left in place would refer to variables that
        // are gone.
        setFormDesignerOpener({});
        FormsFolderTest::TearDown();
    }
    FormCommandResult run(const char *command, int argument, const char *klasse)
    {
        // Name and argument together pick the command: KRITERIENKATALOGE, for one, exists with 1,
        // 2 and 3.
        const FormCommand *c = formCommandNamed(QString::fromLatin1(command), argument);
        EXPECT_NE(c, nullptr) << command;
        // The expectation above does not end the function, so an unknown command must return a
        // default result here instead of being dereferenced.
        return c ? runFormCommand(*c, QString::fromUtf8(klasse), mSetup, mSink) : FormCommandResult{};
    }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // Truncating matters when a test writes the same file again with shorter content. A failed
        // open ends only this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir mForms;
    FormPrintSetup mSetup;
    RecordingFormSink mSink;
};

} // namespace

// Needs no fixture, as it only reads the shipped files.
TEST(ExamFormTemplates, EveryFormShipsAsASoundCardTemplate)
{
    for (const FormCommand &c : formCommands()) {
        SCOPED_TRACE(c.form);
        QFile file(kShipped + QLatin1Char('/') + QString::fromUtf8(c.form));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const report::ReadResult read = report::readTemplate(file.readAll());
        // The fault text names the reason in the output, and the test stops here because the
        // checks below need a parsed report.
        ASSERT_EQ(read.status, report::ReadResult::Status::Ok) << read.fault.toStdString();
        // A card has no list body. The test of broken templates shows that one with a detail part
        // is refused as damaged.
        EXPECT_FALSE(read.report.detail.has_value());
        const bool minutes = QString::fromUtf8(c.form).startsWith(QLatin1String("Niederschrift"));
        // The minutes have a second sheet, the one marked (Fortsetzung) in the print tests, so
        // they give two pages per candidate; every other form gives one.
        EXPECT_EQ(read.report.sheet.size(), minutes ? 2 : 1);
        EXPECT_EQ(read.report.paperSize(), QSizeF(210, 297)) << "A4 portrait";
        // Every form carries the school and the school year; the signature
        // list reads no candidate field.
        const QByteArray json = report::writeTemplate(read.report);
        // The parsed template is written out again and searched as text, so a placeholder counts
        // wherever it stands on the sheet.
        EXPECT_TRUE(json.contains("{Schuladresse.Zeile1}"));
        EXPECT_TRUE(json.contains("{Sonstiges.Schuljahr}"));
        // Tests both directions: a command for a placeholder must not have the surname field, and
        // every other command must have it.
        EXPECT_EQ(json.contains("{ZUNAME_S}"), c.candidates != FormCandidates::Placeholder);
    }
}

TEST_F(FormPrintTest, EachCommandPrintsItsCandidatesOnTheirOwnCards)
{
    // The length of pages is also the expected page count. The minutes with argument 1 for ALLE
    // list six: Kurz, Yilmaz and the Zander of class 9 have an AES profile, and each fills two
    // sheets. Class "9" means exactly that class, so Yilmaz of 9a is absent there, and "9'b" takes
    // a quote through the selection.
    struct Case {
        const char *command;
        int argument;
        const char *klasse;
        QStringList pages; // a text each page must hold, in order
        QStringList absent;
    } cases[] = {
        {"UNTERSCHRIFTENLISTE", 0, "", {"Unterschriftenliste"}, {"Tester", "Zander", "Schüler"}},
        {"KRITERIENKATALOGE", 1, "9a", {"Abel", "Berg", "Maier", "Yilmaz", "Zander"}, {"O'Neil", "Kurz", "Brückenbau"}},
        {"KRITERIENKATALOGE", 2, "9a", {"Abel", "Berg", "Maier", "Yilmaz", "Zander"}, {"O'Neil", "Kurz"}},
        {"KRITERIENKATALOGE", 3, "9'b", {"Kurz", "O'Neil"}, {"Zander", "Yilmaz"}},
        {"NIEDERSCHRIFT_AES_TE", 2, "9a", {"Zander", "(Fortsetzung)"}, {"Yilmaz", "Abel", "O'Neil"}},
        {"NIEDERSCHRIFT_AES_TE", 1, "ALLE", {"Kurz", "(Fortsetzung)", "Yilmaz", "(Fortsetzung)", "Zander", "(Fortsetzung)"},
         {"Abel", "O'Neil", "Berg"}},
        {"ARBEITSJOURNAL_AES", 0, "9", {"Zander"}, {"Yilmaz", "Kurz"}},
        {"NIEDERSCHRIFT_AES_TE", 2, "9", {}, {"Zander"}}, // no Technik candidate in 9: the empty preview
        {"VORABINFO_NOTEN", 0, "9'b", {"O'Neil", "Kurz"}, {"Zander", "Yilmaz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.argument) + " " + c.klasse);
        // The sink and the messages both add up, so they are emptied for each case; otherwise the
        // check for one delivery would hold for the first case only.
        mSink = RecordingFormSink();
        mUi.messages.clear();
        const FormCommandResult r = run(c.command, c.argument, c.klasse);
        ASSERT_EQ(r.outcome, FormCommandResult::Outcome::Printed);
        EXPECT_EQ(r.print.code, 0);
        EXPECT_TRUE(mUi.messages.isEmpty());
        ASSERT_EQ(mSink.deliveries, 1) << "the preview, also when empty";
        EXPECT_EQ(mSink.outputs.value(0), report::FormOutput::Preview);
        EXPECT_EQ(mSink.titles.value(0), QStringLiteral("Vorschau"));
        const QList<report::Page> &pages = mSink.delivered.pages;
        // Must stop the test on a mismatch, because the loop indexes c.pages by the page number.
        ASSERT_EQ(pages.size(), c.pages.size());
        QString all;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString text = pageText(pages[i]);
            EXPECT_TRUE(text.contains(c.pages[i])) << i << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Werkrealschule am See")));
            EXPECT_TRUE(text.contains(QStringLiteral("Schuljahr 2025/2026")));
            all += text;
        }
        // Searched over the text of all pages together, so a wrong candidate is found on whichever
        // card it was printed.
        for (const QString &a : c.absent)
            EXPECT_FALSE(all.contains(a)) << a.toStdString();
    }
}

TEST_F(FormPrintTest, CardsShowClassTopicAndTheCandidatesOwnWording)
{
    ASSERT_EQ(run("KRITERIENKATALOGE", 2, "ALLE").print.code, 0);
    // Surname order across classes: Abel, Berg, Kurz, Maier, O'Neil, Yilmaz, Zander (9), Zander (9a).
    const QList<report::Page> &pages = mSink.delivered.pages;
    ASSERT_EQ(pages.size(), 8);
    // The first six pages only; the two Zanders on pages 6 and 7 share a surname and are checked
    // further down. The letter alone decides the wording: Maier has "w" with SEX 3 and is still
    // Schülerin, while Kurz has SEX 2 but no letter and is Prüfling.
    struct Row {
        int page;
        const char *name, *klasse, *wording;
    } rows[] = {
        {0, "Ben Abel", "9a", "Prüfling:"},      // d
        {1, "Lena Berg", "9a", "Prüfling:"},     // blank
        {2, "Kim Kurz", "9'b", "Prüfling:"},     // blank letter, SEX 2
        {3, "Max Maier", "9a", "Schülerin:"},    // w, whatever SEX says
        {4, "Sean O'Neil", "9'b", "Prüfling:"},  // o
        {5, "Aylin Yilmaz", "9a", "Schülerin:"}, // w
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString text = pageText(pages[r.page]);
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.name)));
        // The breaks on both sides ask for the class as a line of its own, so a class that merely
        // contains the name would not pass.
        EXPECT_TRUE(text.contains(QStringLiteral("\n") + QString::fromUtf8(r.klasse) + QStringLiteral("\n")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.wording)));
        for (const char *other : {"Schüler:", "Schülerin:", "Prüfling:"})
            if (qstrcmp(other, r.wording) != 0) {
                // The colon keeps the wordings apart, since "Schüler:" is not contained in
                // "Schülerin:". The break in front limits the check to texts that begin a line.
                EXPECT_FALSE(text.contains(QStringLiteral("\n") + QString::fromUtf8(other))) << other;
            }
    }
    // Zander of 9 ("M", SEX blank) and of 9a ("m"): the male wording; the
    // 100-character topic of 9a wraps and is printed whole.
    // (The two namesakes come in the order of the candidates file's surname tag.)
    const bool nineFirst = pageText(pages[6]).contains(QStringLiteral("\n9\n"));
    // Both cards show the same name, so the class line tells them apart: if page 6 has a line "9",
    // page 7 must be the one of 9a, and the other way round.
    const QString zander9 = pageText(pages[nineFirst ? 6 : 7]);
    const QString zander9a = pageText(pages[nineFirst ? 7 : 6]);
    EXPECT_TRUE(zander9a.contains(QStringLiteral("\n9a\n")));
    EXPECT_TRUE(zander9.contains(QStringLiteral("Schüler:")));
    EXPECT_TRUE(zander9.contains(QStringLiteral("Ernährung"))) << zander9.toStdString();
    EXPECT_TRUE(zander9a.contains(QStringLiteral("Schüler:")));
    // Its lines end at the blanks between its words.
    EXPECT_TRUE(QString(zander9a).replace(QLatin1Char('\n'), QLatin1Char(' '))
                    .contains(formstest::topic(u'T') + QLatin1Char(' ') + formstest::topic(u'U')));
    // Page 4 is O'Neil, whose two topics must both be on the card.
    EXPECT_TRUE(pageText(pages[4]).contains(QStringLiteral("Brückenbau")));
    EXPECT_TRUE(pageText(pages[4]).contains(QStringLiteral("Statik")));
}

TEST_F(FormPrintTest, SingleCallGivesOneCardTwoCardTemplatesTwo)
{
    const QString minutes = QStringLiteral("Niederschrift_Prakt_TE_HS.crd");
    // The work file is created first and then filled from the candidates file. The fill returns
    // the number of records taken, here the five candidates of 9a.
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9a"))), 5);
    // An empty filter takes every record of the work file. With the single-call flag off, each
    // record runs through both sheets, so 5 records give 10 cards.
    FormPrintResult r = LLPRINTCARD_X(mSetup, {}, minutes, false, mSink);
    EXPECT_EQ(r.records, 5);
    EXPECT_EQ(r.cards, 10);
    EXPECT_EQ(mSink.delivered.pages.size(), 10);
    EXPECT_TRUE(pageText(mSink.delivered.pages[1]).contains(QStringLiteral("(Fortsetzung)")));
    // Pages 0 and 1 belong to Abel, so Berg, second by surname, begins on page 2.
    EXPECT_TRUE(pageText(mSink.delivered.pages[2]).contains(QStringLiteral("Berg")));
    mSink = RecordingFormSink();
    // Prints the same work file again without refilling it. With the flag on, only the first sheet
    // of each record comes out, which moves Berg from page 2 to page 1.
    r = LLPRINTCARD_X(mSetup, {}, minutes, true, mSink);
    EXPECT_EQ(r.cards, 5);
    ASSERT_EQ(mSink.delivered.pages.size(), 5);
    for (const report::Page &p : mSink.delivered.pages)
        EXPECT_FALSE(pageText(p).contains(QStringLiteral("(Fortsetzung)")));
    EXPECT_TRUE(pageText(mSink.delivered.pages[1]).contains(QStringLiteral("Berg")));
    // A filter over the work file (the class as a predicate).
    mSink = RecordingFormSink();
    // The filter is called with a record and keeps those it returns true for. The flag is off, yet
    // one page results, because this template has a single sheet.
    r = LLPRINTCARD_X(mSetup, [](const Record &rec) { return textOf(rec, QStringLiteral("ZUNAME_S")) == "Maier"; },
                      QStringLiteral("Bewertungsbogen_KOMM_HS.crd"), false, mSink);
    EXPECT_EQ(r.records, 1);
    ASSERT_EQ(mSink.delivered.pages.size(), 1);
    EXPECT_TRUE(pageText(mSink.delivered.pages[0]).contains(QStringLiteral("Maier")));
}

TEST_F(FormPrintTest, ProgressCountsTheSelectedRecordsAndACancelEndsSilently)
{
    // 25 of 500 candidates in class 9a.
    QList<certtest::Candidate> many;
    // Every twentieth candidate is in 9a: 0, 20, up to 480, which makes 25. The numbers are padded
    // to three digits, so the surnames sort like the numbers.
    for (int i = 0; i < 500; ++i)
        many.append({i % 20 == 0 ? QStringLiteral("9a") : QStringLiteral("8b"),
                     {{"ZUNAME_S", QStringLiteral("Name%1").arg(i, 3, 10, QLatin1Char('0'))}}});
    // The table is replaced as a whole, so its index files go too; they describe the eight records
    // of the old one.
    QFile::remove(candidatesFile());
    for (const QString &index : QDir(dataFolder()).entryList({QStringLiteral("*.cdx"), QStringLiteral("*.CDX")}))
        QFile::remove(QDir(dataFolder()).filePath(index));
    certtest::writeCandidates(mData.path(), many);
    // Takes a class selection and reads the candidates file directly, so no work file is created
    // or filled before it.
    FormPrintResult r = LLPRINTCARD_X2(mSetup, classSelection(QStringLiteral("9a")),
                                       QStringLiteral("vorabinfo_noten.crd"), true, mSink);
    EXPECT_EQ(r.records, 25);
    ASSERT_EQ(mSink.percents.size(), 25);
    // One of 25 selected records is 4 percent. Counted against all 500 in the file, the first step
    // would be 0.
    EXPECT_EQ(mSink.percents.first(), 4);
    EXPECT_EQ(mSink.percents.last(), 100);
    EXPECT_EQ(mSink.progressTexts.first(), QStringLiteral("Printing"));
    EXPECT_EQ(mSink.delivered.pages.size(), 25);

    // Cancelled at the half: no preview, no message, and the next run works.
    mSink = RecordingFormSink();
    // The steps go up by 4, so 48 still passes and 52 is the first to be refused, after the run
    // has already worked through a good part of the records.
    mSink.cancelAt = 50;
    r = LLPRINTCARD_X2(mSetup, classSelection(QStringLiteral("9a")), QStringLiteral("vorabinfo_noten.crd"), true,
                       mSink);
    EXPECT_EQ(r.code, report::kFormCancelled);
    EXPECT_EQ(mSink.deliveries, 0);
    EXPECT_TRUE(mUi.messages.isEmpty());
    // The sink is kept on purpose of the count: its deliveries are still 0, so the 1 below can
    // only come from this run.
    mSink.cancelAt = -1;
    r = LLPRINTCARD_X2(mSetup, classSelection(QStringLiteral("9a")), QStringLiteral("vorabinfo_noten.crd"), true,
                       mSink);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(mSink.deliveries, 1);
}

TEST_F(FormPrintTest, BrokenForeignAndMissingTemplates)
{
    const QString form = QStringLiteral("Bewertungsbogen_KOMM_HS.crd");
    // A template of another program under the name: the shipped one stands in, the file stays.
    const QByteArray foreign("\x01\x02List of a foreign designer", 28);
    // Written into the form folder, where it would take the place of the shipped template if it
    // were readable as one.
    writeFile(mSetup.formFolder + form, foreign);
    EXPECT_EQ(run("KRITERIENKATALOGE", 1, "9'b").print.code, 0);
    EXPECT_EQ(mSink.delivered.pages.size(), 2);
    EXPECT_EQ(fileHash(mSetup.formFolder + form), QCryptographicHash::hash(foreign, QCryptographicHash::Sha256));

    struct Case {
        const char *what;
        QByteArray bytes; // empty: no file here and none shipped
        int code;
    } cases[] = {
        {"ours but broken", R"({"format": "qvpruef-report", "version": 1, "bogus": 1})", report::kFormDamaged},
        {"ours with a list body", R"({"format": "qvpruef-report", "version": 1, "detail": {"columns": []}})",
         report::kFormDamaged},
        {"ours without objects", R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10}]})",
         report::kFormEmpty},
        {"missing everywhere", QByteArray(), report::kFormMissing},
    };
    // In the first three cases the shipped template is still there, yet the run fails: a file that
    // carries the program's own format name is reported when broken and not replaced, unlike the
    // foreign one above.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mSink = RecordingFormSink();
        mUi.messages.clear();
        if (c.bytes.isEmpty()) {
            QFile::remove(mSetup.formFolder + form);
            // Both places must be empty for the missing code, as the shipped template would
            // otherwise step in. The changed folder stays in the setup for the rest of the test;
            // this case is the last in the table.
            mSetup.shippedFolder = mForms.path() + QStringLiteral("/none");
        } else {
            writeFile(mSetup.formFolder + form, c.bytes);
        }
        const FormCommandResult r = run("KRITERIENKATALOGE", 1, "9a");
        EXPECT_EQ(r.print.code, c.code);
        // An error at the start delivers nothing, not even the empty preview that a class without
        // candidates gets.
        EXPECT_EQ(mSink.deliveries, 0);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
        // The text made with empty details need only be the beginning, so the message may go on
        // with more about the fault.
        EXPECT_TRUE(mUi.messages[0].text.startsWith(report::FORMERRORTEXT(c.code, QString(), QString())))
            << mUi.messages[0].text.toStdString();
    }
}

TEST_F(FormPrintTest, DesignSwitchesSendTheRightFormsToTheDesigner)
{
    QStringList designed;
    QList<CertificateVariable> offered;
    setFormDesignerOpener([&](const QString &formFolder, const QString &form, const QString &shipped,
                              const QList<CertificateVariable> &vars) {
        EXPECT_EQ(formFolder, mSetup.formFolder);
        EXPECT_EQ(shipped, kShipped);
        // The forms add up in the order of the calls, while offered holds the variables of the
        // latest call only.
        designed << form;
        offered = vars;
    });
    const QString machineIni = QDir(machineFolder()).filePath(QStringLiteral("ZODidar_OD.ini"));
    // The two switches are independent: 1 in the data folder sends the signature list and the
    // three criteria sheets to the designer, 2 in the machine file sends the advance notice. Other
    // values, such as 0, "abc" or "x", leave everything printing.
    struct Case {
        const char *dataSwitch;    // Designer of the data folder's QVPW_HS.INI; nullptr: none
        const char *machineSwitch; // of the per-machine ZODidar_OD.ini
        QStringList designedForms;
    } cases[] = {
        {nullptr, nullptr, {}},
        {"abc", "x", {}},
        {"1", nullptr,
         {"Unterschriftenliste_HS.crd", "Bewertungsbogen_KOMM_HS.crd", "Bewertungsbogen_Te_HS.crd",
          "Bewertungsbogen_AES_HS.crd"}},
        {"-1", "0", {}}, // read as the settings reader reads whole numbers: 0
        {"0", "2", {"vorabinfo_noten.crd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dataSwitch ? c.dataSwitch : "-") + "/" + (c.machineSwitch ? c.machineSwitch : "-"));
        // Rewrites the whole settings file, so a switch from the case before cannot remain. The
        // machine file is deleted below for the same reason.
        writeIni(QStringLiteral("Schulname1=Werkrealschule am See\r\nSchuljahr=2025/2026\r\n") +
                 (c.dataSwitch ? QStringLiteral("Designer=") + QString::fromLatin1(c.dataSwitch) + "\r\n" : QString()));
        QFile::remove(machineIni);
        if (c.machineSwitch)
            writeFile(machineIni, QByteArray("[Setup]\r\nDesigner=") + c.machineSwitch + "\r\n");
        designed.clear();
        QStringList printed;
        // Runs every command in table order, which is also the order expected in designedForms.
        // Each must either deliver one preview or open the designer and deliver nothing.
        for (const FormCommand &command : formCommands()) {
            mSink = RecordingFormSink();
            const FormCommandResult r = runFormCommand(command, QStringLiteral("9a"), mSetup, mSink);
            if (r.outcome == FormCommandResult::Outcome::Printed) {
                EXPECT_EQ(mSink.deliveries, 1) << command.form;
                printed << QString::fromUtf8(command.form);
            } else {
                EXPECT_EQ(r.outcome, FormCommandResult::Outcome::Designer) << command.form;
                EXPECT_EQ(mSink.deliveries, 0) << command.form;
            }
        }
        EXPECT_EQ(designed, c.designedForms);
        // Catches a command that did neither: with 1 in the data folder, four are designed and
        // four must be printed.
        EXPECT_EQ(printed.size() + designed.size(), 8);
    }
    // The designer of a criteria sheet offers the first work-file record: Abel of 9a.
    writeIni(QStringLiteral("Schulname1=Werkrealschule am See\r\nDesigner=1\r\n"));
    ASSERT_EQ(run("KRITERIENKATALOGE", 1, "9a").outcome, FormCommandResult::Outcome::Designer);
    ASSERT_EQ(offered.size(), 213 + 6);
    // The marker for an absent name keeps "not offered" apart from "offered with an empty value",
    // which the checks on the empty work file rely on.
    auto value = [&](const char *name) {
        for (const CertificateVariable &v : offered)
            if (v.name == QLatin1String(name))
                return v.value;
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(value("ZUNAME_S"), QStringLiteral("Abel"));
    EXPECT_EQ(value("Schuladresse.Zeile1"), QStringLiteral("Werkrealschule am See"));
    // Over an empty work file every field is offered with its empty value.
    ASSERT_EQ(run("KRITERIENKATALOGE", 1, "8z").outcome, FormCommandResult::Outcome::Designer);
    // No candidate is in 8z, so the work file has no records, but the number of variables must be
    // the same as with Abel.
    ASSERT_EQ(offered.size(), 213 + 6);
    EXPECT_EQ(value("ZUNAME_S"), QString());
    // The empty value of this field is a zero, not an empty text.
    EXPECT_EQ(value("ID_BILD"), QStringLiteral("0"));
}

TEST_F(FormPrintTest, AdvanceNoticeWritesNothingAndComputesTheHints)
{
    certtest::writeClasses(mData.path());
    {
        // The server lives in its own block and is closed at the end of it, so the edits are
        // finished before the files are hashed.
        dbf::DBSERVER server(candidatesFile());
        // Records count from 1, so 5 is the fifth candidate in the list of the test folder.
        ASSERT_TRUE(server.GOTO(5)); // O'Neil of 9'b
        server.FIELDPUT(QStringLiteral("DEUJ"), 2.6);
        server.FIELDPUT(QStringLiteral("DEUS"), 2.8);
        server.FIELDPUT(QStringLiteral("ENGJ"), 2.0);
        server.FIELDPUT(QStringLiteral("ENGS"), 1.5);
        server.FIELDPUT(QStringLiteral("MATJ"), 4.0);
        // Old hints are planted in the record. If the card printed the stored text instead of
        // working it out from the marks, they would show up on the page.
        server.FIELDPUT(QStringLiteral("VERBESS_D"), QStringLiteral("alter Wert"));
        server.FIELDPUT(QStringLiteral("VERBESS_M"), QStringLiteral("alt M"));
        ASSERT_TRUE(server.CLOSE());
    }
    const QString index = QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.cdx"));
    const QString ini = QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.INI"));
    // Taken after the edits and before the run, so any difference later comes from the print
    // itself.
    const QByteArray table = fileHash(candidatesFile()), tags = fileHash(index), settings = fileHash(ini);
    const FormCommandResult r = run("VORABINFO_NOTEN", 0, "9'b");
    ASSERT_EQ(r.print.code, 0);
    EXPECT_EQ(r.print.cards, 2) << "one card per candidate";
    EXPECT_FALSE(QFile::exists(reportDruckPath(machineFolder()))) << "no work file";
    EXPECT_EQ(fileHash(candidatesFile()), table);
    EXPECT_EQ(fileHash(index), tags);
    EXPECT_EQ(fileHash(ini), settings);
    ASSERT_EQ(mSink.delivered.pages.size(), 2);
    // The notice puts O'Neil, record 5, before Kurz, record 7, whereas the criteria sheets for the
    // same class begin with Kurz by surname.
    const QString oneil = pageText(mSink.delivered.pages[0]);
    // The third value is the mean of the other two: (2.6 + 2.8) / 2 = 2.7.
    const QString hint = domain::VERBESSERUNG(2.6, 2.8, 2.7);
    // Makes sure the marks give a real hint. With the dashes as the expected text, the search
    // below would be met by any subject without a hint.
    ASSERT_NE(hint, QStringLiteral("---"));
    // Marks are printed with a decimal comma and one decimal place, so 4.0 must read "4,0".
    for (const QString &want : {QStringLiteral("Sean O'Neil"), QStringLiteral("Vorabinformation über die Noten"),
                                QStringLiteral("2,6"), QStringLiteral("2,8"), QStringLiteral("1,5"),
                                QStringLiteral("4,0"), hint.trimmed(), QStringLiteral("---"),
                                QStringLiteral("Anmeldung zur mündlichen Prüfung")})
        EXPECT_TRUE(oneil.contains(want)) << want.toStdString() << "\n" << oneil.toStdString();
    EXPECT_FALSE(oneil.contains(QStringLiteral("alter Wert")));
    EXPECT_FALSE(oneil.contains(QStringLiteral("alt M")));
    EXPECT_FALSE(oneil.contains(QStringLiteral("0,0"))) << "a mark of 0 stays blank";
    EXPECT_TRUE(pageText(mSink.delivered.pages[1]).contains(QStringLiteral("Kim Kurz")));
}

TEST_F(FormPrintTest, DesignerWithoutACandidatesFileOffersTheCandidateFields)
{
    QList<CertificateVariable> offered;
    setFormDesignerOpener([&](const QString &, const QString &, const QString &,
                              const QList<CertificateVariable> &vars) { offered = vars; });
    // The 2 sends the advance notice to the designer, as in the table of switches above.
    writeFile(QDir(machineFolder()).filePath(QStringLiteral("ZODidar_OD.ini")), "[Setup]\r\nDesigner=2\r\n");
    ASSERT_TRUE(QFile::remove(candidatesFile()));
    ASSERT_EQ(run("VORABINFO_NOTEN", 0, "9a").outcome, FormCommandResult::Outcome::Designer);
    // With the file removed, the field names can only come from the schema, which is therefore the
    // yardstick here.
    const dbf::Structure fields = data::qvpwHsSchema().structure();
    // Six variables come on top of the fields. The loop below shows that the fields stand first,
    // in the order of the layout and in upper case.
    ASSERT_EQ(offered.size(), fields.size() + 6);
    for (qsizetype i = 0; i < fields.size(); ++i)
        EXPECT_EQ(offered[i].name, fields[i].name.toUpper()) << i;
}

TEST_F(FormPrintTest, WorkFileThatCannotBeBuiltPrintsNothing)
{
    // The parent folders do not exist, so the work file cannot be created. Data and templates stay
    // as they were, which leaves this as the only cause of failure.
    mSetup.workFolder = mForms.path() + QStringLiteral("/no/such/folder/");
    const FormCommandResult r = run("KRITERIENKATALOGE", 1, "9a");
    EXPECT_EQ(r.outcome, FormCommandResult::Outcome::WorkFileFailed);
    EXPECT_EQ(mSink.deliveries, 0);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Formulardruck"));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("REPORTDRUCK.dbf")));
}

TEST_F(FormPrintTest, CandidateRecordVariablesCarryTheCourseAndFreshHints)
{
    // The candidate's record only has the class id 3; the course 594 expected below comes from the
    // classes written here.
    certtest::writeClasses(mData.path());
    dbf::DBSERVER server(candidatesFile());
    ASSERT_TRUE(server.GOTO(5)); // O'Neil of 9'b, class id 3, course 594
    server.FIELDPUT(QStringLiteral("MATJ"), 3.4);
    server.FIELDPUT(QStringLiteral("MATS"), 3.6);
    server.FIELDPUT(QStringLiteral("VERBESS_M"), QStringLiteral("alt"));
    ASSERT_TRUE(server.COMMIT());
    QVariantList values;
    // Field numbers run from 1 to FCOUNT inclusive, which puts the values in the same order as the
    // structure passed along with them.
    for (int i = 1; i <= server.FCOUNT(); ++i)
        values.append(server.FIELDGET(i));
    const FormSchoolLines school = readFormSchoolLines(dataFolder());
    auto valueOf = [](const QList<CertificateVariable> &vars, const char *name) {
        for (const CertificateVariable &v : vars)
            if (v.name == QLatin1String(name))
                return v.value;
        return QStringLiteral("<missing>");
    };
    // The same structure and values are passed here and in the second call below; only the source
    // differs, so any difference in the result is due to it.
    const QList<CertificateVariable> direct =
        formRecordVariables(FormSource::Candidates, server.DBSTRUCT(), values, school, dataFolder());
    EXPECT_EQ(valueOf(direct, "ID_BILD"), QStringLiteral("594"));
    // Worked out anew from 3.4, 3.6 and their mean 3.5, in place of the stored "alt".
    EXPECT_EQ(valueOf(direct, "VERBESS_M"), domain::VERBESSERUNG(3.4, 3.6, 3.5));
    EXPECT_EQ(valueOf(direct, "VERBESS_D"), QStringLiteral("---"));
    // Empty, but present: a variable that was not offered would give the missing marker instead.
    EXPECT_EQ(valueOf(direct, "Sonstiges.Klasse"), QString());
    // The work file keeps what its record holds: only the candidates file's hints are worked out.
    const QList<CertificateVariable> asStored =
        formRecordVariables(FormSource::WorkFile, server.DBSTRUCT(), values, school, dataFolder());
    EXPECT_EQ(valueOf(asStored, "VERBESS_M"), QStringLiteral("alt"));
    // The course is looked up for both sources; only the treatment of the hints differs.
    EXPECT_EQ(valueOf(asStored, "ID_BILD"), QStringLiteral("594"));
}

// The designer opened before any work file or candidates file exists still
// offers every field of the source's layout, with empty values (the layout
// of the candidates file is built on the call and must outlive it).
TEST_F(FormPrintTest, DesignerWithoutASourceFileOffersTheLayoutsFields)
{
    QTemporaryDir emptyMachine;
    QTemporaryDir emptyData;
    // A copy with two empty folders, so neither source has a file to read its fields from.
    FormPrintSetup setup = mSetup;
    setup.workFolder = emptyMachine.path() + QLatin1Char('/');
    setup.dataFolder = emptyData.path() + QLatin1Char('/');
    for (const FormSource source : {FormSource::WorkFile, FormSource::Candidates}) {
        // Called directly, so the variables come back as the return value and no opener has to be
        // set.
        const QList<CertificateVariable> vars = designForm(source, setup, QStringLiteral("vorabinfo_noten.crd"));
        EXPECT_GT(vars.size(), 20);
        bool barcode = false;
        // The field must be there and be empty; a BARCODE with any content would not count.
        for (const CertificateVariable &v : vars)
            barcode = barcode || (v.name == QLatin1String("BARCODE") && v.value.isEmpty());
        EXPECT_TRUE(barcode);
    }
}
