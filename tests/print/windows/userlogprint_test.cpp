// The printed user log and its clearing question, as the shell runs them.
#include "print/printouts.h"
#include "print/windows/printinstaller.h"

#include "ui/shellaccess.h"
#include "candidate/windows/dtafenster.h"
#include "domain/windows/markentryowner.h"
#include "settings/userlog.h"

#include "../printfolder.h"
#include "pdftools.h"
#include "platform/report/windows/reportrenderer.h"

#include <QHash>

namespace {

class FakeShell final : public ShellAccess {
public:
    QWidget *shellWindow() override { return nullptr; }
    CommandTarget *commandTarget() override { return nullptr; }
    // A second registration under the same name replaces the first.
    void registerMethod(const QString &name, std::function<void()> method) override { methods[name] = std::move(method); }
    void dispatch(const QString &name) override
    {
        // Asked first because operator[] would insert an empty function for an unknown name, and
        // calling that throws.
        if (methods.contains(name))
            methods[name]();
    }
    void addDataWindow(QWidget *) override {}
    void hideToolbar() override {}
    void showToolbar() override {}
    void holdMenu(const QString &) override {}
    void releaseMenu(const QString &) override {}
    void showStatus(const QString &) override {}
    bool openHelp(const QString &) override { return false; }
    QHash<QString, std::function<void()>> methods;
};

class UserLogPrintTest : public printtest::PrintFolderTest {};

} // namespace

TEST_F(UserLogPrintTest, PrintsEveryEntryThenAsksToClear)
{
    UserLog log(folder());
    ASSERT_TRUE(log.ZUTRITT(QStringLiteral("lehrer"), QDateTime(QDate(2026, 2, 3), QTime(7, 45))));
    ASSERT_TRUE(log.LOGAUS(QDateTime(QDate(2026, 2, 3), QTime(9, 5))));
    // A user name that looks like a report placeholder. It has to appear in the printout as typed
    // and not be replaced by a value.
    ASSERT_TRUE(log.ZUTRITT(QStringLiteral("{$Seite}"), QDateTime(QDate(2026, 2, 4), QTime(8, 0))));

    report::QtTextMeasurer measurer;
    mOutput.realMeasurer = &measurer;
    QString pdf;
    // Runs for the direct call and again for the command further down, so the locals it captures
    // must live until the end of the test.
    mOutput.onPreview = [&](const report::DisplayList &pages, const report::PreviewRequest &request) {
        pdf = mDir.filePath(QStringLiteral("Protok.pdf"));
        ASSERT_TRUE(report::writePdf(pages, pdf, request.caption, false, nullptr));
    };
    const print::RunResult r = print::PROTOKOLL();
    ASSERT_EQ(r.outcome, print::RunResult::Outcome::Printed);
    // Every record but the header, blank ones included.
    EXPECT_EQ(r.records.size(), 100u);
    EXPECT_EQ(r.request.windowTitle, QStringLiteral("Benutzerprotokoll drucken"));
    EXPECT_EQ(r.request.printFile, QStringLiteral("Protok.PRN"));
    EXPECT_EQ(r.request.caption, QStringLiteral("Prüfung RS: Benutzerprotokoll"));
    EXPECT_EQ(r.request.form, 1);
    // The text checks run when the PDF could be read; the checks of the result above do not depend
    // on it.
    if (const auto text = pdftools::text(pdf)) {
        EXPECT_TRUE(text->contains(QStringLiteral("03.02.2026"))) << qPrintable(*text);
        EXPECT_TRUE(text->contains(QStringLiteral("07:45")));
        EXPECT_TRUE(text->contains(QStringLiteral("09:05")));
        EXPECT_TRUE(text->contains(QStringLiteral("lehrer")));
        EXPECT_TRUE(text->contains(QStringLiteral("{$Seite}")));
    }

    // Through the shell: printout, then the question; No keeps the log.
    FakeShell shell;
    print::installPrintCommands(shell);
    report::ReportOutput::install(&mOutput);  // the installer put the real preview in place
    print::PrintChoices::install(&mChoices);
    QFile file(log.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared twice below: the bytes must be the same after No and different after Yes.
    const QByteArray before = file.readAll();
    file.close();
    // Queued before the dispatch, because the question is asked and answered inside it.
    mUi.answers = {UserInterface::Answer::No};
    mUi.messages.clear();
    shell.dispatch(QStringLiteral("PROTOKOLL"));
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, QStringLiteral("question"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Benutzerprotokoll"));
    // Opened anew for each comparison, so that it reads what is under the path now, even if the
    // log was replaced by another file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // A broken template: its message, and the question all the same.
    QFile broken(folder() + QStringLiteral("Report/PROTOK.RPT"));
    // Opening for writing empties the template. The text then breaks off after "detail":, which is
    // not valid JSON.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"format":"qvpruef-report","version":1,"detail":)");
    broken.close();
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    // Earlier printouts in this test have left previews, so the check is that none is added.
    const int previews = mOutput.previews.size();
    shell.dispatch(QStringLiteral("PROTOKOLL"));
    EXPECT_EQ(mOutput.previews.size(), previews);
    // Exactly two, in this order: the failure naming the template, then the question.
    ASSERT_EQ(mUi.messages.size(), 2);
    EXPECT_TRUE(mUi.messages[0].text.contains(QStringLiteral("PROTOK.RPT")));
    EXPECT_EQ(mUi.messages[1].kind, QStringLiteral("question"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), before);  // created anew
    // The hooks the installer set point at this test's shell.
    DTAFENSTER::setPrintCommand({});
    setCorrectorListPrinter({});
}
