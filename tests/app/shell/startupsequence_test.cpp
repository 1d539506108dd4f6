/*
 * Drives the startup sequence against a single fake that stands in for all its services and checks
 * which steps run, in what order, and where the sequence stops. Each test sets up a message
 * recorder and a FakeServices, changes a few settings of the fake, calls run and then compares the
 * trace, the Result and the recorded messages. The default settings describe a start in which
 * nothing goes wrong, so a test states only its deviation. A separate table covers
 * parseSchoolSwitch, which picks the school number out of the command line before the folders are
 * set up.
 */
#include "app/startupsequence.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

using namespace startup;

namespace {

// One fake for every service: records each call in order and answers from
// its settings.
class FakeServices : public Runtime, public Folders, public Migration, public ReleaseValues,
                     public UpdateHandOver, public EnvironmentChecks, public Settings, public Login,
                     public Users, public Shell, public Repairs, public Store {
public:
    Services services()
    {
        // Every member receives the same object, converted to the interface that member asks for.
        // That is why one trace can show the order of calls across different services. The result
        // points into the fake, so the fake must live until run returns.
        return Services{this, this, this, this, this, this, this, this, this, this, this, this};
    }

    void showSplash() override { trace << "splash"; }
    void setFormats() override { trace << "formats"; }
    void installErrorHandler() override { trace << "errorhandler"; }
    void setDefaultDriver() override { trace << "driver"; }
    QString workstationUser() override { return QStringLiteral("PC07_anna"); }
    // The folder names are only strings here and nothing is created on disk. For PC07_anna the
    // result is "/root/" and "/root/User_PC07_anna/", and the tests look for these two values
    // again in the later steps "pending", "word" and "userfolder".
    Folders::Result setUp(const QString &school, const QString &user) override
    {
        trace << "folders " + school + " " + user;
        return {QStringLiteral("/root/"), QStringLiteral("/root/User_") + user + QLatin1Char('/')};
    }
    bool recoverData() override
    {
        trace << "recover";
        // Going through UserInterface::current() puts the warning into the same ui.messages that
        // the test inspects, so a test can tell how many messages the user would see in total.
        if (!dataRecovered)
            UserInterface::current().warning(QStringLiteral("Hinweis"), QStringLiteral("nicht zurückgeholt"));
        return dataRecovered;
    }
    void buildTree() override { trace << "tree"; }
    bool usable() override { trace << "usable"; return foldersUsable; }
    bool pending(const QString &root) override { trace << "pending " + root; return migrationPending; }
    // Reached only if pending answered true, which is why "migrate" is absent from the normal
    // trace. Returning false ends the start with End::MigrationFailed.
    bool run(const QString &) override { trace << "migrate"; return migrationWorks; }
    void generate() override { trace << "globals"; }
    bool handOver() override { trace << "update"; return updateWaiting; }
    bool singleInstance() override { trace << "instance"; return alone; }
    bool diskSpace() override { trace << "disk"; return diskFree; }
    void writeDefaults() override { trace << "settings"; }
    // The two switch queries leave no trace entry. Their effect shows only in whether
    // CHECKUPDATESTART and CHECKQVNACHRICHTEN are sent.
    int checkUpdateSwitch() override { return updateSwitch; }
    int checkNewsSwitch() override { return newsSwitch; }
    std::optional<QString> login() override { trace << "login"; return loginUser; }
    void logStart(const QString &user) override { trace << "log " + user; }
    void ensureCheckInTable() override { trace << "checkintable"; }
    void checkIn() override { trace << "checkin"; }
    void create() override { trace << "shell"; }
    void addToolbarImages() override { trace << "toolbarimages"; }
    void show() override { trace << "show"; }
    void restore() override { trace << "restore"; }
    // Commands are recorded bare, without a prefix, so they appear in the trace as the upper-case
    // entries such as FILECHECK.
    void send(const QString &command) override { trace << command; }
    void checkWordDbf(const QString &folder, const QString &table) override { trace << "word " + folder + " " + table; }
    void openPrintJob() override { trace << "printjob"; }
    int exec() override { trace << "exec"; return 0; }
    void loadClassList() override { trace << "classlist"; }
    void checkClassTable() override { trace << "classtable"; }
    void checkManualEntry() override { trace << "manual"; }
    void checkSubstituteSubject() override { trace << "substitute"; }
    void switchChecksOn() override { trace << "checkson"; }
    void checkPrintList() override { trace << "printlist"; }
    void checkClassIds() override { trace << "classids"; }
    void setUserFolder(const QString &folder) override { trace << "userfolder " + folder; }
    void releaseAll() override { trace << "release"; }

    // Entries are compared as whole strings, so rewording one here means changing the expected
    // lists, the lastStep values and the contains checks below.
    QStringList trace;
    bool dataRecovered = true;
    bool foldersUsable = true;
    bool migrationPending = false;
    bool migrationWorks = true;
    bool updateWaiting = false;
    bool alone = true;
    bool diskFree = true;
    int updateSwitch = 0;
    int newsSwitch = 0;
    // An empty optional stands for a refused login. The name differs from workstationUser on
    // purpose of the checks: folders carry PC07_anna, while the user log and Result::user carry
    // anna.
    std::optional<QString> loginUser = QStringLiteral("anna");
};

// The steps up to the migration query, with "folders" at index 4 and "recover" at index 5. The
// invalid-switch test relies on that index 4.
const QStringList kEarly = {"splash", "formats", "errorhandler", "driver", "folders 001 PC07_anna", "recover", "tree",
                            "pending /root/"};

} // namespace

TEST(StartupSequence, NormalRunInOrder)
{
    RecordingUserInterface ui;
    FakeServices fake;
    fake.updateSwitch = 1;
    fake.newsSwitch = 1;
    const Result result = run(fake.services(), {});
    EXPECT_EQ(result.end, End::Normal);
    EXPECT_EQ(result.user, QStringLiteral("anna"));
    // The whole trace is compared, so an extra, missing or moved step fails. Note the dependencies
    // it fixes: the shell is created before the login but shown only after it, the user is logged
    // before the check-in, and "release" follows "exec". Both switches are set to 1 above because
    // otherwise the two update and news commands would be missing from the list.
    const QStringList expected = kEarly + QStringList{
        "usable", "globals", "update", "instance", "disk", "shell", "settings", "login", "log anna", "checkintable",
        "checkin", "toolbarimages", "show", "restore", "FILECHECK", "classlist", "CHECKJAHR", "CHECKUPDATESTART",
        "CHECKQVNACHRICHTEN", "classtable", "CHECKSTUFE", "manual", "substitute", "checkson", "printlist",
        "word /root/User_PC07_anna/ QVPW_HS_WORD", "userfolder /root/User_PC07_anna/", "classids", "printjob",
        "exec", "release"};
    EXPECT_EQ(fake.trace, expected);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(StartupSequence, ChecksRunOnlyWhenSwitchedToOne)
{
    RecordingUserInterface ui;
    FakeServices fake;
    // 2 shows that a merely non-zero value is not enough, and newsSwitch keeps its default 0, so
    // both kinds of "off" are covered.
    fake.updateSwitch = 2;
    run(fake.services(), {});
    EXPECT_FALSE(fake.trace.contains("CHECKUPDATESTART"));
    EXPECT_FALSE(fake.trace.contains("CHECKQVNACHRICHTEN"));
}

struct EndCase {
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    // A plain function pointer, so the lambdas in the table may not capture anything. Each one
    // gets a fresh fake with the default settings.
    void (*arrange)(FakeServices &);
    End end;
    const char *lastStep;
    const char *message;  // text of the sequence's own message, or ""
};

class StartupEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(StartupEnds, EndsAfterItsStepWithoutTheLaterOnes)
{
    RecordingUserInterface ui;
    FakeServices fake;
    GetParam().arrange(fake);
    const Result result = run(fake.services(), {});
    EXPECT_EQ(result.end, GetParam().end);
    // The last trace entry being the failing step proves that no traced service was called after
    // it, which is stronger than checking single later steps.
    EXPECT_EQ(fake.trace.last(), QString::fromLatin1(GetParam().lastStep));
    EXPECT_FALSE(fake.trace.contains("exec"));
    EXPECT_FALSE(fake.trace.contains("release"));  // the store is released only after the loop
    if (*GetParam().message) {
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(GetParam().message));
    } else {
        // An empty text in the table means silence: the fake raises no message for these ends, and
        // run must not add one either.
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// Rows follow the order in which the sequence meets the conditions. The text in the "restore" row
// comes from FakeServices::recoverData, so the count of one message there also shows that run adds
// none of its own. The "migration" row needs two settings, since a migration that is not pending
// is never run and cannot fail.
INSTANTIATE_TEST_SUITE_P(
    Ends, StartupEnds,
    ::testing::Values(
        EndCase{"restore", [](FakeServices &f) { f.dataRecovered = false; }, End::RestoreUnfinished, "recover",
                "nicht zurückgeholt"},
        EndCase{"migration", [](FakeServices &f) { f.migrationPending = true; f.migrationWorks = false; },
                End::MigrationFailed, "migrate",
                "Es ist ein Fehler beim Updaten aufgetreten. Das Programm muss beendet werden."},
        EndCase{"folders", [](FakeServices &f) { f.foldersUsable = false; }, End::FoldersUnusable, "usable", ""},
        EndCase{"update", [](FakeServices &f) { f.updateWaiting = true; }, End::UpdateHandOver, "update", ""},
        EndCase{"instance", [](FakeServices &f) { f.alone = false; }, End::SecondInstance, "instance", ""},
        EndCase{"disk", [](FakeServices &f) { f.diskFree = false; }, End::DiskFull, "disk", ""},
        EndCase{"login", [](FakeServices &f) { f.loginUser.reset(); }, End::LoginRefused, "login",
                "Abbruch durch Anwender,\noder falsches Passwort!\n\nQV-Prüf-HS wird beendet!"}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

// A restore cut short is undone before any step creates folders, writes
// the settings defaults or the user log, or opens a table in the data
// folder; when it cannot be undone, none of them runs.
TEST(StartupSequence, TheRestoreIsRecoveredBeforeAnythingWritesIntoTheDataFolder)
{
    RecordingUserInterface ui;
    FakeServices fake;
    run(fake.services(), {});
    const qsizetype recovered = fake.trace.indexOf("recover");
    // indexOf gives -1 for a missing step, which would make the index in the next line invalid, so
    // the test stops here.
    ASSERT_GE(recovered, 0);
    EXPECT_EQ(fake.trace[recovered - 1], QStringLiteral("folders 001 PC07_anna"));
    // A step that never ran has index -1, which is not greater than the 5 of "recover". The loop
    // therefore demands that each step both ran and came later.
    for (const char *writer : {"tree", "pending /root/", "settings", "log anna", "checkintable", "checkin", "FILECHECK"})
        EXPECT_GT(fake.trace.indexOf(QString::fromLatin1(writer)), recovered) << writer;

    FakeServices failed;
    failed.dataRecovered = false;
    const Result result = run(failed.services(), {});
    EXPECT_EQ(result.end, End::RestoreUnfinished);
    EXPECT_EQ(result.exitCode, 1);
    // The shell is listed too, because a failed recovery must end the start before any window is
    // created.
    for (const char *writer : {"tree", "settings", "log anna", "checkintable", "shell"})
        EXPECT_FALSE(failed.trace.contains(QString::fromLatin1(writer))) << writer;
}

TEST(StartupSequence, RefusedLoginWritesNoUserLog)
{
    RecordingUserInterface ui;
    FakeServices fake;
    fake.loginUser.reset();
    run(fake.services(), {});
    EXPECT_TRUE(fake.trace.contains("shell"));
    // The blank after "log" matters: without it the filter would also match "login", which is in
    // the trace even when the login is refused.
    EXPECT_FALSE(fake.trace.filter("log ").size() > 0);
    EXPECT_FALSE(fake.trace.contains("show"));
}

TEST(StartupSequence, SuccessfulMigrationGoesOn)
{
    RecordingUserInterface ui;
    FakeServices fake;
    fake.migrationPending = true;
    EXPECT_EQ(run(fake.services(), {}).end, End::Normal);
    EXPECT_TRUE(fake.trace.contains("migrate"));
}

struct SwitchCase {
    QStringList arguments;
    const char *school;
    const char *invalid;  // nullptr: valid
};

class SchoolSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// The school comes from up to three characters after "/S:" and is filled with zeros to three
// places, so "/S:7" gives 007 and "x /S:12" gives 012. Anything invalid falls back to 001 and is
// reported in invalidSwitch.
TEST_P(SchoolSwitchTest, ReadsTheThreeCharactersAfterTheSwitch)
{
    const SchoolSwitch s = parseSchoolSwitch(GetParam().arguments);
    EXPECT_EQ(s.school, QString::fromLatin1(GetParam().school));
    if (GetParam().invalid) {
        ASSERT_TRUE(s.invalidSwitch.has_value());
        EXPECT_EQ(*s.invalidSwitch, QString::fromLatin1(GetParam().invalid));
    } else {
        EXPECT_FALSE(s.invalidSwitch.has_value());
    }
}

// The reported text is cut to six characters, the length of "/S:" plus three: "/localdev" is
// reported as "/local" and "/S:12=x" as "/S:12=". A trailing blank is tolerated ("/S:7 " gives
// 007) but a leading one is not, and neither are signs, a lower-case "/s:" or the number 000.
// Without any argument the result is 001 with no warning.
INSTANTIATE_TEST_SUITE_P(Cases, SchoolSwitchTest,
                         ::testing::Values(SwitchCase{{}, "001", nullptr},
                                           SwitchCase{{"/S:002"}, "002", nullptr},
                                           SwitchCase{{"/S:7", "/LOCALDEV"}, "007", nullptr},
                                           SwitchCase{{"/S:000"}, "001", "/S:000"},
                                           SwitchCase{{"/S:abc"}, "001", "/S:abc"},
                                           // the report designer's switch is no parameter to warn of
                                           SwitchCase{{"/LOCALDEV"}, "001", nullptr},
                                           SwitchCase{{"/LOCALDEV", "/S:004"}, "004", nullptr},
                                           SwitchCase{{"/localdev"}, "001", "/local"},
                                           SwitchCase{{"/LOCALDEV", "abc"}, "001", "abc"},
                                           SwitchCase{{"x /S:12"}, "012", nullptr},
                                           SwitchCase{{"/S:7 "}, "007", nullptr},
                                           // only digits name the school's folders and entries
                                           SwitchCase{{"/S:1a2"}, "001", "/S:1a2"},
                                           SwitchCase{{"/S:12=x"}, "001", "/S:12="},
                                           SwitchCase{{"/S:1\r\nx"}, "001", "/S:1\r\n"},
                                           SwitchCase{{"/S:-12"}, "001", "/S:-12"},
                                           SwitchCase{{"/S:+12"}, "001", "/S:+12"},
                                           SwitchCase{{"/S: 12"}, "001", "/S: 12"},
                                           SwitchCase{{"/s:012"}, "001", "/s:012"},
                                           SwitchCase{{"abc123"}, "001", "abc123"}));

TEST(StartupSequence, TheReportDesignerSwitchStartsWithoutAWarning)
{
    RecordingUserInterface ui;
    FakeServices fake;
    const Result result = run(fake.services(), {QStringLiteral("/LOCALDEV")});
    EXPECT_EQ(result.end, End::Normal);
    EXPECT_EQ(result.school, QStringLiteral("001"));
    // Looks for the word that the invalid-switch message contains rather than for an empty list,
    // so only that warning is ruled out here.
    for (const auto &message : ui.messages)
        EXPECT_FALSE(message.text.contains(QStringLiteral("ungültig"))) << message.text.toStdString();
}

TEST(StartupSequence, InvalidSwitchWarnsAndUsesSchoolOne)
{
    RecordingUserInterface ui;
    FakeServices fake;
    const Result result = run(fake.services(), {QStringLiteral("/S:abc")});
    EXPECT_EQ(result.school, QStringLiteral("001"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Hinweis"));
    // Comparing with invalidSwitchText ties the message to the switch that was passed, and the
    // next check pins its wording, which the first comparison alone would not.
    EXPECT_EQ(ui.messages[0].text, invalidSwitchText(QStringLiteral("/S:abc")));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("Dieser Parameter ist ungültig!")));
    // The fallback number must reach the folder setup as well, not just the Result.
    EXPECT_EQ(fake.trace[4], QStringLiteral("folders 001 PC07_anna"));
}
