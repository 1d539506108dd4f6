// The certificate command without widgets: whom a choice selects (the
// current record and never its namesake, "9" against "9a", an apostrophe,
// the result condition of the certificate), that its refusals leave the
// last run's work file and TEMP keys as they were, and the question and
// folder opening after a PDF export.
#include "print/certificaterun.h"
#include "print/certificateworkfile.h"

#include "certificatefolder.h"
#include "base/inifile.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

#include <csignal>
#include <sys/resource.h>

using namespace print;
using certtest::CertificateFolderTest;

namespace {

// A sink that keeps what it is given and writes nothing.
class RecordingSink final : public report::FormSink {
public:
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    bool available(report::FormOutput) const override { return true; }
    bool progress(const QString &, int) override { return true; }
    int deliver(const report::DisplayList &pages, report::FormOutput, const QString &title) override
    {
        delivered.append(pages.pages.size());
        titles.append(title);
        surnames.clear();
        for (const report::Page &page : pages.pages) {
            QString found;
            for (const report::Item &item : page.items)
                for (const char *name : {"Zander", "Özdemir", "Abel", "O'Neil"})
                    if (found.isEmpty() && item.text.contains(QString::fromUtf8(name)))
                        found = QString::fromUtf8(name);
            surnames.append(found);
        }
        return 0;
    }
    QList<qsizetype> delivered;
    QStringList titles;
    QStringList surnames;  // of the last delivery, page by page

private:
    report::FixedWidthMeasurer mMeasurer;
};

CertificateChoice choiceFor(const char *recipient, int course, bool abgang, bool supplement = false,
                            quint32 currentRecno = 0)
{
    CertificateChoice c;
    c.recipient = QString::fromUtf8(recipient);
    c.bildungsgangId = course;
    c.code = certificateCode(course, abgang, false, supplement);
    c.currentRecno = currentRecno;
    c.pdfFileName = QStringLiteral("Zeugnis.PDF");
    return c;
}

// Every file below folder with its checksum.
using testfixtures::checksums;

class CertificateRunTest : public CertificateFolderTest {
protected:
    CertificatePrintSetup setup() const
    {
        CertificatePrintSetup s;
        s.workFolder = machineFolder();
        s.dataFolder = dataFolder();
        s.formFolder = dataFolder() + QStringLiteral("Formulare/");
        s.shippedFolder = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
        s.pdfFolder = dataFolder() + QStringLiteral("Zeugnisse/");
        s.byBestand1 = false;
        return s;
    }
    RecordingSink mSink;
};

QStringList who(const std::vector<Record> &records)
{
    QStringList out;
    for (const Record &r : records)
        out << textOf(r, QStringLiteral("ZUNAME_S")) + QLatin1Char('/') + textOf(r, QStringLiteral("KLASSE"));
    return out;
}

} // namespace

TEST_F(CertificateRunTest, ChoicesSelectTheirCandidatesAndNoOneElse)
{
    // Records: 1 Zander 9a passed, 2 Özdemir 9a passed, 3 Zander 9 (namesake)
    // not passed, 4 Abel 9a not passed, 5 O'Neil 9'b passed.
    const struct {
        const char *what;
        CertificateChoice choice;
        QStringList expected;
    } cases[] = {
        {"Abschlusszeugnis of 9a: the passed ones", choiceFor("9a", 592, false), {"Zander/9a", "Özdemir/9a"}},
        {"Abgangszeugnis of 9a: the others", choiceFor("9a", 592, true), {"Abel/9a"}},
        {"9 never selects 9a", choiceFor("9", 9291, true), {"Zander/9"}},
        {"the supplement takes passed and not passed", choiceFor("9", 9291, false, true), {"Zander/9"}},
        {"Abschlusszeugnis of 9: nobody passed", choiceFor("9", 9291, false), {}},
        {"an apostrophe selects like any letter", choiceFor("9'b", 594, false), {"O'Neil/9'b"}},
        {"a class held by nobody", choiceFor("9c", 592, false), {}},
        {"the lists' entry for all classes selects nobody, never everyone", choiceFor("ALLE", 592, false), {}},
        {"an empty recipient selects nobody", choiceFor("", 592, false), {}},
        {"the current candidate, not the namesake, without the result condition",
         choiceFor("aktueller Schüler", 592, true, false, 1), {"Zander/9a"}},
        {"the namesake as the current candidate", choiceFor("aktueller Schüler", 9291, false, false, 3), {"Zander/9"}},
        {"no current candidate", choiceFor("aktueller Schüler", 592, false, false, 0), {}},
        {"a record number beyond the file", choiceFor("aktueller Schüler", 592, false, false, 99), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(who(certificateCandidates(dataFolder(), c.choice, certificateRow(c.choice.code))), c.expected);
    }
}

TEST_F(CertificateRunTest, RefusalsLeaveTheLastRunsWorkFileAndKeysAsTheyWere)
{
    // The last run: the Abschlusszeugnisse of 9a, with its TEMP keys.
    ASSERT_TRUE(CREATE_HSPRUEF(machineFolder()));
    ASSERT_TRUE(FILLZEUGNISDBF(machineFolder(), dataFolder(),
                               certificateCandidates(dataFolder(), choiceFor("9a", 592, false),
                                                     certificateRow(111000)))
                    .ok);
    INIFILE ini(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.INI")));
    ini.WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("Ausdruck"), QStringLiteral("2"));
    ini.WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("BildungsgangID"), QStringLiteral("592"));
    const QMap<QString, QByteArray> machineBefore = checksums(machineFolder());
    const QMap<QString, QByteArray> dataBefore = checksums(dataFolder());
    ASSERT_FALSE(machineBefore.isEmpty());

    const struct {
        const char *what;
        CertificateChoice choice;
        CertificateCommandResult::Outcome outcome;
        const char *kind;
        QString text;
    } cases[] = {
        {"everyone of 9'b passed, Abgangszeugnis", choiceFor("9'b", 594, true),
         CertificateCommandResult::Outcome::NoCandidates, "error", QStringLiteral("Für das gewählte Zeugnis\r\nsind keine Schüler vorhanden!")},
        {"a class nobody is in", choiceFor("9c", 592, false), CertificateCommandResult::Outcome::NoCandidates, "error",
         QStringLiteral("Für das gewählte Zeugnis\r\nsind keine Schüler vorhanden!")},
        {"a course without a form", choiceFor("9a", 0, false), CertificateCommandResult::Outcome::NoForm, "warning",
         QStringLiteral("Für den Bildungsgang der Klasse ist kein Zeugnisformular hinterlegt.")},
        {"a course without a form, supplement ticked", choiceFor("9a", 4711, true, true),
         CertificateCommandResult::Outcome::NoForm, "warning",
         QStringLiteral("Für den Bildungsgang der Klasse ist kein Zeugnisformular hinterlegt.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mUi.messages.clear();
        const CertificateCommandResult r = ZEUGNIS(c.choice, setup(), mSink);
        EXPECT_EQ(r.outcome, c.outcome);
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
        EXPECT_EQ(mUi.messages[0].text, c.text);
        EXPECT_EQ(checksums(machineFolder()), machineBefore);
        EXPECT_EQ(checksums(dataFolder()), dataBefore);
        EXPECT_TRUE(mSink.delivered.isEmpty());
    }
}

TEST_F(CertificateRunTest, TheFolderOpensOnlyOnYesAndAFailureToOpenIsSaid)
{
    QStringList opened;
    bool opens = true;
    setFolderOpener([&](const QString &folder) {
        opened << folder;
        return opens;
    });
    CertificateChoice choice = choiceFor("9a", 592, false);
    choice.pdf = true;
    const QString question = openFolderQuestion(choice.pdfFileName, QDir::toNativeSeparators(setup().pdfFolder));

    // No, the default: nothing opens.
    ASSERT_EQ(ZEUGNIS(choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("question"));
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Abfrage"));
    EXPECT_EQ(mUi.messages[0].text, question);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(mSink.delivered, (QList<qsizetype>{2}));
    EXPECT_EQ(mSink.titles, QStringList{setup().pdfFolder + choice.pdfFileName});

    // Yes: the folder opens.
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    ASSERT_EQ(ZEUGNIS(choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    EXPECT_EQ(opened, QStringList{setup().pdfFolder});
    EXPECT_EQ(mUi.messages.size(), 1);

    // Yes, and the desktop cannot open it: a message says so.
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    opens = false;
    ASSERT_EQ(ZEUGNIS(choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages[1].kind, QStringLiteral("warning"));
    EXPECT_TRUE(mUi.messages[1].text.contains(QDir::toNativeSeparators(setup().pdfFolder)));
    EXPECT_TRUE(mUi.messages[1].text.contains(QStringLiteral("nicht geöffnet")));
    setFolderOpener(nullptr);
}

// The list order of the settings: "1" prints by sex letter, surname and
// first name (tag BESTAND1), any other by surname and first name (BESTAND2).
TEST_F(CertificateRunTest, CertificatesComeInTheListOrderOfTheSettings)
{
    // Class 9a: Zander (m) and Özdemir (w) passed.
    CertificatePrintSetup s = setup();
    s.byBestand1 = true;
    ASSERT_EQ(ZEUGNIS(choiceFor("9a", 592, false), s, mSink).outcome, CertificateCommandResult::Outcome::Printed);
    EXPECT_EQ(mSink.surnames, (QStringList{"Zander", "Özdemir"}));
    s.byBestand1 = false;
    ASSERT_EQ(ZEUGNIS(choiceFor("9a", 592, false), s, mSink).outcome, CertificateCommandResult::Outcome::Printed);
    EXPECT_EQ(mSink.surnames, (QStringList{"Özdemir", "Zander"}));
    // DATSORT of the global store decides.
    for (const auto &[datsort, bestand1] : {std::pair{"1", true}, {"2", false}, {"", false}}) {
        SETGLOBAL(QStringLiteral("DATSORT"), QString::fromLatin1(datsort));
        EXPECT_EQ(certificateSetup().byBestand1, bestand1) << datsort;
    }
    SETGLOBAL(QStringLiteral("DATSORT"), QString());
}

// A run killed just after it had cut the work file's index to nothing left
// HSPruef.cdx at 0 bytes: the next run builds the work file with a working
// index again and prints. A rebuild that fails (the work file held by
// another running copy) is said, and nothing is printed.
TEST_F(CertificateRunTest, AWorkFileWhoseIndexWasCutToNothingIsRebuiltByTheNextRun)
{
    const CertificateChoice choice = choiceFor("9a", 592, false);
    ASSERT_EQ(ZEUGNIS(choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    const QString index = QDir(machineFolder()).filePath(QStringLiteral("HSPruef.cdx"));
    ASSERT_TRUE(QFile::resize(index, 0));

    mUi.messages.clear();
    mSink.delivered.clear();
    const CertificateCommandResult again = ZEUGNIS(choice, setup(), mSink);
    EXPECT_EQ(again.outcome, CertificateCommandResult::Outcome::Printed);
    EXPECT_EQ(again.print.certificates, 2);
    {
        dbf::DBSERVER work(hsPruefPath(machineFolder()), true, true);
        ASSERT_TRUE(work.USED());
        EXPECT_FALSE(work.lastError()) << work.lastError()->message.toStdString();
        EXPECT_TRUE(work.SETORDER(QStringLiteral("Bestand2")));
        EXPECT_TRUE(work.CHECKINDEX());
        EXPECT_EQ(work.visibleCount(), 2u);
    }

    dbf::DBSERVER other(hsPruefPath(machineFolder()), false);
    ASSERT_TRUE(other.USED());
    mUi.messages.clear();
    mSink.delivered.clear();
    EXPECT_EQ(ZEUGNIS(choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::WorkFileFailed);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("error"));
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Zeugnisdruck"));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("HSPruef.DBF"))) << mUi.messages[0].text.toStdString();
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("Es wird nichts gedruckt.")));
    EXPECT_TRUE(mSink.delivered.isEmpty());
}

// The per-machine folder fills up while the work file is built (a file-size
// limit makes every write past 1 KB fail as a full disk would): the message
// names the work file and the reason in German, and nothing is printed.
TEST_F(CertificateRunTest, AFullPerMachineFolderIsSaidWithItsReason)
{
    mUi.messages.clear();
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CertificateCommandResult r = ZEUGNIS(choiceFor("9a", 592, false), setup(), mSink);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r.outcome, CertificateCommandResult::Outcome::WorkFileFailed);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Zeugnisdruck"));
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("HSPruef.DBF"))) << mUi.messages[0].text.toStdString();
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("Die Datei ist zu groß für den Datenträger")))
        << mUi.messages[0].text.toStdString();
    EXPECT_FALSE(mUi.messages[0].text.contains(QStringLiteral("File too large")));
    EXPECT_TRUE(mSink.delivered.isEmpty());
}
