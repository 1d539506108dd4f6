// The print selection, a scope dialog and the preview of the participant
// list on the X11 platform: the controls are there and whole, texts fit, the
// preview shows every page with print on it.
#include "screenshot.h"

#include "candidate/windows/dlgfremd.h"
#include "platform/report/windows/reportpreview.h"
#include "print/printouts.h"
#include "print/windows/dlgdrucken.h"

#include "../print/printfolder.h"
#include "waitfor.h"

#include <QListWidget>
#include <QPrintPreviewWidget>

namespace {

using PrintScreenshot = printtest::PrintFolderTest;

// The two dialogs are first looked at alone; then a whole printout runs, and the preview is
// checked from inside it through the fixture's mOutput and mChoices.
TEST_F(PrintScreenshot, PrintSelectionScopeDialogAndPreview)
{
    QV_NEED_X11();
    {
        DLGDRUCKEN selection(nullptr, 3);
        ASSERT_TRUE(screenshot::showAndWait(selection));
        screenshot::expectControls<QWidget>(selection, {"LSTAUSWAHL", "PSHOK", "PSHCANCEL"});
        screenshot::expectNothingClipped(selection);
        screenshot::expectTextsFit(selection);
        screenshot::save(selection, "dlgdrucken");
        // The list of printouts is not empty and its entries are whole in width.
        auto *list = selection.findChild<QListWidget *>(QStringLiteral("LSTAUSWAHL"));
        if (list) {
            ASSERT_GT(list->count(), 0);
            const QFontMetrics metrics(list->font());
            // The viewport is the list without its frame and scroll bar, so it is the width an
            // entry really has: a text of 210 pixels in a viewport of 200 fails, even if the list
            // itself is 215 wide.
            for (int i = 0; i < list->count(); ++i)
                EXPECT_LE(metrics.horizontalAdvance(list->item(i)->text()), list->viewport()->width())
                    << list->item(i)->text().toStdString();
        }
        selection.close();
    }
    {
        DLGFREMD scope(nullptr);
        ASSERT_TRUE(screenshot::showAndWait(scope));
        screenshot::expectControls<QWidget>(scope, {"RBENGLISCH", "RBDFRANZ", "RBAKTUELL", "RBKLASSE", "RBALLE",
                                                    "RBMARKIERTE", "PSHOK", "PSHCANCEL"});
        screenshot::expectNothingClipped(scope);
        screenshot::expectTextsFit(scope);
        screenshot::save(scope, "dlgfremd");
        scope.close();
    }

    // mOutput keeps just the address, so the measurer has to live until the print run below is
    // over.
    report::QtTextMeasurer measurer;
    mOutput.realMeasurer = &measurer;
    // Without this flag the test would pass even if the preview were never asked for, as the
    // checks on it sit in the callback.
    bool previewed = false;
    // Runs during the TEILNEHMER call below. An ASSERT in here leaves the callback alone and not
    // the test, so the flag is set first and tells just that the preview was requested.
    mOutput.onPreview = [&](const report::DisplayList &pages, const report::PreviewRequest &request) {
        previewed = true;
        report::ReportPreviewDialog preview(pages, request, nullptr);
        preview.resize(800, 900);
        ASSERT_TRUE(screenshot::showAndWait(preview));
        ASSERT_FALSE(pages.pages.empty());
        // The preview widget may lay out its pages after it is shown, so the count is waited for.
        // The check for empty pages comes first because zero would equal zero.
        QV_ASSERT_EQ_EVENTUALLY(preview.previewWidget()->pageCount(), static_cast<int>(pages.pages.size()));
        screenshot::expectNothingClipped(preview);
        screenshot::expectTextsFit(preview);
        const QImage image = screenshot::save(preview, "preview-teilnehmer");
        // The page is drawn: a white sheet with dark print on it.
        QWidget *view = preview.previewWidget();
        // The picture is of the whole dialog, so the view's rectangle is moved into the dialog's
        // coordinates.
        const QRect area(view->mapTo(&preview, QPoint(0, 0)), view->size());
        // A tenth is enough to prove a sheet: for a view of 700x800, more than 56000 pure white
        // pixels.
        EXPECT_GT(screenshot::pixelsOf(image, area, Qt::white), area.width() * area.height() / 10);
        int dark = 0;
        // Cut to the picture, because pixel() must not be asked for a point outside it.
        const QRect inside = area.intersected(image.rect());
        // qGray runs from 0 for black to 255 for white, so smoothed edges lighter than 100 are
        // left out. More than 50 dark pixels in the whole view are asked for, which a blank sheet
        // would not reach.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 50);
        preview.close();
    };
    // Set before the run, which takes its class choice from here.
    mChoices.classAnswer = QStringLiteral("ALLE");
    EXPECT_EQ(print::TEILNEHMER().outcome, print::RunResult::Outcome::Printed);
    EXPECT_TRUE(previewed);
}

} // namespace
