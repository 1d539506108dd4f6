// Pictures of the print selection, a scope dialog and the preview of the
// participant list, for a look by eye (run under Xvfb with the xcb platform
// for pictures as a desktop draws them).
#include "candidate/windows/dlgfremd.h"
#include "platform/report/windows/reportpreview.h"
#include "print/printouts.h"
#include "print/windows/dlgdrucken.h"

#include "../printfolder.h"

#include <QDir>
#include <QPrintPreviewWidget>
#include <QTest>

using ScreenshotTest = printtest::PrintFolderTest;

TEST_F(ScreenshotTest, PrintSelectionScopeDialogAndPreview)
{
    const QString dir = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(dir);
    DLGDRUCKEN selection(nullptr, 3);
    selection.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selection));
    EXPECT_TRUE(selection.grab().save(dir + QStringLiteral("/dlgdrucken.png")));

    DLGFREMD scope(nullptr);
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    EXPECT_TRUE(scope.grab().save(dir + QStringLiteral("/dlgfremd.png")));

    report::QtTextMeasurer measurer;
    mOutput.realMeasurer = &measurer;
    mOutput.onPreview = [&](const report::DisplayList &pages, const report::PreviewRequest &request) {
        report::ReportPreviewDialog preview(pages, request, nullptr);
        preview.resize(800, 900);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QTRY_COMPARE(preview.previewWidget()->pageCount(), static_cast<int>(pages.pages.size()));
        QTest::qWait(50);
        EXPECT_TRUE(preview.grab().save(dir + QStringLiteral("/preview-teilnehmer.png")));
    };
    mChoices.classAnswer = QStringLiteral("ALLE");
    EXPECT_EQ(print::TEILNEHMER().outcome, print::RunResult::Outcome::Printed);
}
