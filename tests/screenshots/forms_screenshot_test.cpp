// The class choice of the exam forms and the preview of a criteria sheet and
// of the advance notice on the X11 platform: the controls are there and
// whole, the classes of the candidates file are listed, the preview shows a
// page per card with print on it.
#include "screenshot.h"

#include "data/classlist.h"
#include "data/windows/dlgklasse.h"
#include "platform/report/windows/reportpreview.h"
#include "print/windows/formcommand.h"

#include "../print/formsfolder.h"
#include "waitfor.h"

#include <QListWidget>
#include <QPrintPreviewWidget>

namespace {

// Shows each preview it is given, checks it and saves its picture.
class ShownPreviews final : public report::ReportOutput {
public:
    // Registers this object as the report output, and the destructor replaces it with null again.
    // The object must therefore stay alive during each print command whose preview it is to
    // receive.
    ShownPreviews() { install(this); }
    ~ShownPreviews() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // A4 width: 210 mm / 25.4 is about 8.27 inches.
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    // A failed ASSERT leaves only this method, not the test that triggered the print. The counter
    // at the end is then not raised, and the test notices through its check of shown.
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        report::ReportPreviewDialog preview(pages, request, nullptr);
        preview.resize(820, 1000);
        ASSERT_TRUE(screenshot::showAndWait(preview));
        ASSERT_FALSE(pages.pages.empty());
        QV_ASSERT_EQ_EVENTUALLY(preview.previewWidget()->pageCount(), static_cast<int>(pages.pages.size()));
        screenshot::expectNothingClipped(preview);
        screenshot::expectTextsFit(preview);
        const QImage image = screenshot::save(preview, name);
        // The picture covers the whole dialog, so the preview widget's rectangle is mapped into
        // dialog coordinates before pixels are counted in it.
        QWidget *view = preview.previewWidget();
        const QRect area(view->mapTo(&preview, QPoint(0, 0)), view->size());
        // More than a tenth of the view must be white paper: a view of 800 x 900 pixels needs over
        // 72000 white ones.
        EXPECT_GT(screenshot::pixelsOf(image, area, Qt::white), area.width() * area.height() / 10);
        // White alone would also be found on an empty page, so pixels with a grey value below 100
        // are counted as print. The area is cut to the picture first, because QImage::pixel() must
        // not be asked for a point outside it.
        int dark = 0;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 200);
        ++shown;
        preview.close();
    }
    // Set by the test before each command, because preview() is called from inside the command.
    // Only the pointer is kept, so the text has to outlive the call, as a string literal does.
    const char *name = "preview";
    int shown = 0;

private:
    report::QtTextMeasurer mMeasurer;
};

class FormsScreenshot : public formstest::FormsFolderTest {
protected:
    void SetUp() override
    {
        FormsFolderTest::SetUp();
        // The folder is made before CFORMPFAD points to it. The path is joined without a
        // separator, so dataFolder() has to end in a slash for both to mean the same folder.
        QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
        SETGLOBAL(QStringLiteral("CFORMPFAD"), dataFolder() + QStringLiteral("Formulare/"));
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        data::GETEXISTKLASSEN();
        {
            dbf::DBSERVER server(candidatesFile());
            ASSERT_TRUE(server.GOTO(1)); // Zander of 9a
            // The first entry spells out std::pair, which gives the type for the other braced
            // entries.
            for (const auto &[field, mark] : {std::pair{"DEUJ", 2.6}, {"DEUS", 2.8}, {"ENGJ", 2.0}, {"ENGS", 1.5},
                                              {"MATJ", 3.4}, {"MATS", 3.6}})
                server.FIELDPUT(QString::fromLatin1(field), mark);
            ASSERT_TRUE(server.CLOSE());
        }
    }
    // Also runs when an ASSERT ended the test early, so neither the hook nor the paths reach the
    // next test.
    void TearDown() override
    {
        print::setClassChoiceHook({});
        SETGLOBAL(QStringLiteral("CFORMPFAD"), QString());
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
        FormsFolderTest::TearDown();
    }
};

TEST_F(FormsScreenshot, ClassChoiceCriteriaSheetAndAdvanceNotice)
{
    QV_NEED_X11();
    {
        DLGKLASSE dialog(nullptr);
        ASSERT_TRUE(screenshot::showAndWait(dialog));
        screenshot::expectControls<QWidget>(dialog, {"LSTKLASSEN", "PSHOK", "PSHCANCEL"});
        screenshot::expectNothingClipped(dialog);
        screenshot::expectTextsFit(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klasse auswählen"));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
        ASSERT_NE(list, nullptr);
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text().trimmed();
        EXPECT_TRUE(entries.contains(QStringLiteral("9'b")));
        EXPECT_TRUE(entries.contains(QStringLiteral("ALLE")));
        screenshot::save(dialog, "forms-dlgklasse");
        dialog.close();
    }
    ShownPreviews previews;
    // The hook answers the class choice, so the command does not wait for a user.
    print::setClassChoiceHook([](DLGKLASSE &) { return std::optional<QString>(QStringLiteral("9'b")); });
    previews.name = "forms-preview-kriterien-technik";
    ASSERT_TRUE(print::formCommand(nullptr, QStringLiteral("KRITERIENKATALOGE"), 2).has_value());
    // Now 9a, the class of the candidate who was given marks in SetUp.
    print::setClassChoiceHook([](DLGKLASSE &) { return std::optional<QString>(QStringLiteral("9a")); });
    previews.name = "forms-preview-vorabinfo";
    ASSERT_TRUE(print::formCommand(nullptr, QStringLiteral("VORABINFO_NOTEN"), 0).has_value());
    EXPECT_EQ(previews.shown, 2);
}

} // namespace
