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

constexpr char kDataEnv[] = "QV_CERT_DATA";
constexpr char kMachineEnv[] = "QV_CERT_MACHINE";
constexpr char kClassEnv[] = "QV_CERT_CLASS";

using CertificateTwoProcessTest = certtest::CertificateFolderTest;

} // namespace

// The worker: one workstation's certificate run, many times over.
TEST(CertificateWorkstation, DISABLED_PrintsItsClass)
{
    const QString data = qEnvironmentVariable(kDataEnv);
    const QString machine = qEnvironmentVariable(kMachineEnv);
    const QString klasse = qEnvironmentVariable(kClassEnv);
    ASSERT_FALSE(data.isEmpty() || machine.isEmpty() || klasse.isEmpty());
    RecordingUserInterface ui;
    report::WidgetFormSink sink;
    CertificatePrintSetup setup;
    setup.workFolder = machine;
    setup.dataFolder = data;
    setup.formFolder = data + QStringLiteral("Formulare/");
    setup.shippedFolder = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
    setup.pdfFolder = data + QStringLiteral("Zeugnisse/");
    for (int round = 0; round < 5; ++round) {
        CertificateChoice choice;
        choice.recipient = klasse;
        choice.bildungsgangId = 592;
        choice.code = certificateCode(592, false, false, false);
        choice.pdf = true;
        choice.pdfFileName = klasse + QStringLiteral("_%1.PDF").arg(round);
        const CertificateCommandResult r = ZEUGNIS(choice, setup, sink);
        ASSERT_EQ(r.outcome, CertificateCommandResult::Outcome::Printed);
    }
}

TEST_F(CertificateTwoProcessTest, TwoWorkstationsEachGetOnlyTheirClass)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // Both classes have passed candidates: 9a (Zander, Özdemir) and 9'b (O'Neil).
    QDir(mData.path()).mkpath(QStringLiteral("Zeugnisse"));
    QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
    QTemporaryDir otherMachine;
    const struct {
        QString klasse;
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
        const QString a = pdftools::text(dataFolder() + QStringLiteral("Zeugnisse/9a_%1.PDF").arg(round)).value_or("");
        const QString b = pdftools::text(dataFolder() + QStringLiteral("Zeugnisse/9'b_%1.PDF").arg(round)).value_or("");
        EXPECT_TRUE(a.contains(QStringLiteral("Zander")) && a.contains(QStringLiteral("Özdemir"))) << round;
        EXPECT_FALSE(a.contains(QStringLiteral("O'Neil"))) << round;
        EXPECT_TRUE(b.contains(QStringLiteral("O'Neil"))) << round;
        EXPECT_FALSE(b.contains(QStringLiteral("Zander")) || b.contains(QStringLiteral("Özdemir"))) << round;
    }
}
