// Two workstations, each with its own per-machine folder, printing the
// certificates of two classes into one data folder at the same time: each
// PDF holds only its class. The workstations are two copies of this test
// program running the hidden worker test below.
#include "platform/report/windows/formoutput.h"
#include "print/certificaterun.h"

#include "../certificatefolder.h"
#include "pdftools.h"

#include <QCoreApplication>
#include <QProcess>

using namespace print;

namespace {

// Runs the certificate command in child processes and checks the PDFs they leave in a shared data
// folder. A test hands the data folder, machine folder, class and, if wanted, a round count to a
// worker through environment variables; the worker calls ZEUGNIS once per round and names each PDF
// after class and round, which is how the test finds it again. One test lets two workers overlap
// and compares the text of their files. The other kills a single worker in the middle of a write
// and then prints the same class from its own process.
constexpr char kDataEnv[] = "QV_CERT_DATA";
constexpr char kMachineEnv[] = "QV_CERT_MACHINE";
constexpr char kClassEnv[] = "QV_CERT_CLASS";
constexpr char kRoundsEnv[] = "QV_CERT_ROUNDS";

using CertificateTwoProcessTest = certtest::CertificateFolderTest;

} // namespace

// The worker: one workstation's certificate run, many times over.
TEST(CertificateWorkstation, DISABLED_PrintsItsClass)
{
    const QString data = qEnvironmentVariable(kDataEnv);
    const QString machine = qEnvironmentVariable(kMachineEnv);
    const QString klasse = qEnvironmentVariable(kClassEnv);
    // The worker has no defaults for these three, so started by hand without them it fails here
    // before it prints.
    ASSERT_FALSE(data.isEmpty() || machine.isEmpty() || klasse.isEmpty());
    RecordingUserInterface ui;
    report::WidgetFormSink sink;
    CertificatePrintSetup setup;
    setup.workFolder = machine;
    setup.dataFolder = data;
    setup.formFolder = data + QStringLiteral("Formulare/");
    setup.shippedFolder = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
    setup.pdfFolder = data + QStringLiteral("Zeugnisse/");
    // The two-class test does not set the round count and reads back rounds 0 to 4, so this
    // default of 5 and the bound of that loop must change together.
    const int rounds = qEnvironmentVariableIsSet(kRoundsEnv) ? qEnvironmentVariableIntValue(kRoundsEnv) : 5;
    for (int round = 0; round < rounds; ++round) {
        CertificateChoice choice;
        choice.recipient = klasse;
        choice.bildungsgangId = 592;
        choice.code = certificateCode(592, false, false, false);
        choice.pdf = true;
        // Class 9a in round 0 gives 9a_0.PDF. The number is filled in before the class is
        // prepended, so the class name is never searched for a placeholder.
        choice.pdfFileName = klasse + QStringLiteral("_%1.PDF").arg(round);
        const CertificateCommandResult r = ZEUGNIS(choice, setup, sink);
        // A failed round ends the worker with a non-zero exit code, which is all the starting test
        // needs to see.
        ASSERT_EQ(r.outcome, CertificateCommandResult::Outcome::Printed);
    }
}

TEST_F(CertificateTwoProcessTest, TwoWorkstationsEachGetOnlyTheirClass)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext comes with tools/setup (poppler-utils)";
    // Both classes have passed candidates: 9a (Zander, Özdemir) and 9'b (O'Neil).
    QDir(mData.path()).mkpath(QStringLiteral("Zeugnisse"));
    QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
    // Declared before the workers, so on an early return the QProcess objects go first, each
    // ending its process, and the folder is removed after them.
    QTemporaryDir otherMachine;
    const struct {
        QString klasse;
        // The path of a QTemporaryDir has no trailing slash, and the setup takes folder names that
        // end in one. The second class carries an apostrophe, so the run also covers a quote in
        // class and file name.
        QString machine;
    } stations[] = {{QStringLiteral("9a"), machineFolder()}, {QStringLiteral("9'b"), otherMachine.path() + "/"}};
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const auto &s : stations) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDataEnv), dataFolder());
        env.insert(QString::fromLatin1(kMachineEnv), s.machine);
        env.insert(QString::fromLatin1(kClassEnv), s.klasse);
        p->setProcessEnvironment(env);
        // Starting does not wait for the child, so both workers run at once. The filter picks the
        // worker alone; without it the child would run these tests too and start children of its
        // own.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=CertificateWorkstation.DISABLED_PrintsItsClass")});
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    for (int round = 0; round < 5; ++round) {
        // A missing or unreadable PDF becomes empty text, which would pass the checks for absent
        // names; the checks for present names are what catch it.
        const QString a = pdftools::text(dataFolder() + QStringLiteral("Zeugnisse/9a_%1.PDF").arg(round)).value_or("");
        const QString b = pdftools::text(dataFolder() + QStringLiteral("Zeugnisse/9'b_%1.PDF").arg(round)).value_or("");
        EXPECT_TRUE(a.contains(QStringLiteral("Zander")) && a.contains(QStringLiteral("Özdemir"))) << round;
        EXPECT_FALSE(a.contains(QStringLiteral("O'Neil"))) << round;
        EXPECT_TRUE(b.contains(QStringLiteral("O'Neil"))) << round;
        EXPECT_FALSE(b.contains(QStringLiteral("Zander")) || b.contains(QStringLiteral("Özdemir"))) << round;
    }
}

// A workstation killed while it writes the certificates of a large class:
// no file ever carries the PDF's name half-written, and the next run makes
// the whole file.
TEST_F(CertificateTwoProcessTest, KilledWhileWritingLeavesNoFileUnderThePdfsName)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        << "pdfinfo comes with tools/setup (poppler-utils)";
    QList<certtest::Candidate> many;
    // 150 copies of one candidate, told apart by surname from Zander000 to Zander149, make the
    // write long enough to be caught midway.
    for (int i = 0; i < 150; ++i) {
        certtest::Candidate c = certtest::candidates().first();
        c.klasse = QStringLiteral("9k");
        for (auto &[name, value] : c.fields)
            if (name == QLatin1String("ZUNAME_S"))
                value = QStringLiteral("Zander%1").arg(i, 3, 10, QLatin1Char('0'));
        many.append(c);
    }
    // A fatal failure inside the helper returns only from the helper; the macro stops this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(certtest::writeCandidates(mData.path(), many));
    QDir(mData.path()).mkpath(QStringLiteral("Zeugnisse"));
    QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
    const QString folder = dataFolder() + QStringLiteral("Zeugnisse/");
    const QString pdf = folder + QStringLiteral("9k_0.PDF");

    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDataEnv), dataFolder());
    env.insert(QString::fromLatin1(kMachineEnv), machineFolder());
    env.insert(QString::fromLatin1(kClassEnv), QStringLiteral("9k"));
    env.insert(QString::fromLatin1(kRoundsEnv), QStringLiteral("1"));
    worker.setProcessEnvironment(env);
    worker.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=CertificateWorkstation.DISABLED_PrintsItsClass")});
    ASSERT_TRUE(worker.waitForStarted());
    // Killed while it writes: the worker holds a file of the certificates
    // folder open (the PDF's unnamed temporary file) until the PDF is done.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(worker.processId());
    bool writing = false;
    while (worker.state() != QProcess::NotRunning && !writing) {
        // An unnamed file's link points to a name that does not exist, and such broken links are
        // listed only with the System filter.
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            writing = writing || fd.symLinkTarget().startsWith(canonical + QLatin1Char('/'));
        // Besides pausing for a millisecond, this lets QProcess notice that the child has ended;
        // no event loop runs here, so the state would otherwise stay at running.
        if (!writing)
            worker.waitForFinished(1);
    }
    ASSERT_TRUE(writing) << "the worker ended before it wrote: " << worker.readAllStandardOutput().toStdString();
    worker.kill();
    ASSERT_TRUE(worker.waitForFinished(30000));
    // Hidden files count as well, so a leftover temporary file with a leading dot would fail the
    // test.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();

    // The next run on this workstation writes the whole file.
    report::WidgetFormSink sink;
    CertificatePrintSetup setup;
    // The same machine folder as the killed worker, so this run meets whatever that one left
    // there.
    setup.workFolder = machineFolder();
    setup.dataFolder = dataFolder();
    setup.formFolder = dataFolder() + QStringLiteral("Formulare/");
    setup.shippedFolder = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
    setup.pdfFolder = folder;
    CertificateChoice choice;
    choice.recipient = QStringLiteral("9k");
    choice.bildungsgangId = 592;
    choice.code = certificateCode(592, false, false, false);
    choice.pdf = true;
    choice.pdfFileName = QStringLiteral("9k_0.PDF");
    ASSERT_EQ(ZEUGNIS(choice, setup, sink).outcome, CertificateCommandResult::Outcome::Printed);
    // One page for each of the 150 candidates, so a shortened file would show.
    EXPECT_EQ(pdftools::pageCount(pdf), 150);
}
