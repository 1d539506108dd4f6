// A list printed through the real CUPS path: a private scheduler with a
// queue that writes its jobs to a file, the queue chosen in the system's
// print dialog, and the file read back.
#include "platform/report/windows/reportpreview.h"
#include "print/printouts.h"

#include "../printfolder.h"
#include "pdftools.h"
#include "privatecups.h"
#include "waitfor.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTest>

using namespace print;

using CupsPrintTest = printtest::PrintFolderTest;

// Prints the participant list of class 9a through a private CUPS queue and checks the text of the
// file the queue writes. TEILNEHMER hands its pages to the onPreview callback, which opens the
// real preview; the preview's print dialog is then driven by a hook that picks the queue and
// accepts. The callbacks leave their results in local variables, which are checked once the
// command has returned.
TEST_F(CupsPrintTest, ParticipantListGoesThroughACupsQueue)
{
    printtest::PrivateCups cups;
    if (!cups.ready())
        GTEST_SKIP() << "no private CUPS scheduler: " << qPrintable(cups.why());
    // The CUPS client library takes its server from this variable, so it is set before the first
    // printer query.
    qputenv("CUPS_SERVER", cups.socket().toUtf8());
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QLatin1String(printtest::PrivateCups::kQueue)))
        << qPrintable(QPrinterInfo::availablePrinterNames().join(' '));

    report::QtTextMeasurer measurer;
    mOutput.realMeasurer = &measurer;
    bool printed = false;
    QString queueChosen;
    mOutput.onPreview = [&](const report::DisplayList &pages, const report::PreviewRequest &request) {
        report::ReportPreviewDialog preview(pages, request, nullptr);
        preview.show();
        // The hook must be in place before printWithDialog opens the dialog, and it is cleared
        // afterwards because it refers to locals of this test.
        report::ReportPreviewDialog::setPrintDialogHook([&](QPrintDialog &dialog) {
            dialog.show();
            auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            const int index = printers->findText(QLatin1String(printtest::PrivateCups::kQueue));
            ASSERT_GE(index, 0);
            printers->setCurrentIndex(index);
            queueChosen = printers->currentText();
            dialog.accept();
        });
        printed = preview.printWithDialog();
        report::ReportPreviewDialog::setPrintDialogHook({});
    };
    mChoices.classAnswer = QStringLiteral("9a");
    ASSERT_EQ(TEILNEHMER().outcome, RunResult::Outcome::Printed);
    EXPECT_EQ(queueChosen, QLatin1String(printtest::PrivateCups::kQueue));
    ASSERT_TRUE(printed);
    // While the pages went to the printer the busy box said so.
    EXPECT_EQ(mUi.busyTexts.value(0), QStringLiteral("Es wird gedruckt..."));
    // The scheduler handles the job in its own process, so the file can appear after printing has
    // returned; hence the wait of up to 30 seconds.
    QV_ASSERT_EVENTUALLY_T(QFileInfo::exists(cups.outputFile()), 30000);
    const auto text = pdftools::text(cups.outputFile());
    ASSERT_TRUE(text.has_value()) << qPrintable(cups.log());
    EXPECT_TRUE(text->contains(QStringLiteral("Teilnehmerliste")));
    EXPECT_TRUE(text->contains(QStringLiteral("Zander")));
    EXPECT_FALSE(text->contains(QStringLiteral("Ozan")));
}
