// The certificate selection dialog, the form designer opened by the
// certificate command in design mode, and the preview of a class's leaving
// certificates on the X11 platform: the controls are there and whole, texts
// fit, the designer shows the page with the selected element framed, the
// preview shows one page per certificate with print on it.
#include "screenshot.h"

#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/formoutput.h"
#include "platform/report/windows/reportpreview.h"
#include "print/certificaterun.h"
#include "print/windows/certificatecommand.h"
#include "print/windows/dlgdruckzeugnis.h"

#include "../print/certificatefolder.h"
#include "waitfor.h"

#include <QApplication>
#include <QPrintPreviewWidget>

#include <functional>

namespace {

// Shows the certificate preview the way the program does, for a look.
class PreviewOutput final : public report::ReportOutput {
public:
    // Registers itself as the report output for as long as it lives, so a test must create it
    // before running the command. The destructor installs null, not whichever output was there
    // before, so two of these must not overlap.
    PreviewOutput() { install(this); }
    ~PreviewOutput() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // A4 width in inches: 210 mm / 25.4 is about 8.27.
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        // Calling an empty std::function throws, so without a callback the pages are simply
        // dropped.
        if (onPreview)
            onPreview(pages, request);
    }
    std::function<void(const report::DisplayList &, const report::PreviewRequest &)> onPreview;

private:
    report::QtTextMeasurer mMeasurer;
};

// Fixture with the folders and globals the certificate commands read, the school's ini text and a
// ready choice for class 9a. The tests differ mainly in what they write to the ini before running
// the same command.
class CertificateScreenshot : public certtest::CertificateFolderTest {
protected:
    void SetUp() override
    {
        // The lines below use mData and dataFolder(), so the base set-up has to come first.
        CertificateFolderTest::SetUp();
        QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
        // dataFolder() must end in a slash, or this path misses the folder made above.
        SETGLOBAL(QStringLiteral("CFORMPFAD"), dataFolder() + QStringLiteral("Formulare/"));
        SETGLOBAL(QStringLiteral("CZEUGNISPFAD"), dataFolder());
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        SETGLOBAL(QStringLiteral("CPRUEFUNGSJAHR"), QStringLiteral("2026"));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
    }
    void TearDown() override
    {
        // Globals outlive the fixture. A key set in SetUp belongs in this list too, or later tests
        // in the same process inherit its value.
        for (const char *key : {"CFORMPFAD", "CZEUGNISPFAD", "CPRGPFAD", "CPRUEFUNGSJAHR", "DATSORT"})
            SETGLOBAL(QString::fromLatin1(key), QString());
        // Reset here and not in the test body, because TearDown also runs when an ASSERT leaves
        // the test early.
        print::setDesignerOpener(nullptr);
        print::setFolderOpener(nullptr);
        CertificateFolderTest::TearDown();
    }
    static QString school()
    {
        // Keys appended to this text would land in the [Sprachniveau] section, so a test that
        // needs further settings puts them in front.
        return QStringLiteral("Schulname2=Grund- und Werkrealschule\r\nSchulleiter=Dr. Maier\r\nVorsitz=Frau Roth\r\n"
                              "Schuljahr=2025/2026\r\nOrtDatum=Stuttgart, 24.07.2026\r\n[Sprachniveau]\r\nE_1=A2\r\n");
    }
    static print::CertificateChoice classChoice(bool pdf)
    {
        print::CertificateChoice c;
        // The 592 here and in bildungsgangId below have to stay the same.
        c.code = print::certificateCode(592, false, false, false);
        c.recipient = QStringLiteral("9a");
        c.bildungsgangId = 592;
        c.pdf = pdf;
        c.pdfFileName = print::MAKE_EXPORTDATEINAME(QStringLiteral("2026"), false, false, false, false, c.recipient,
                                                    QString(), QString());
        return c;
    }
};

// The share of dark pixels inside area of image.
int darkPixels(const QImage &image, const QRect &area)
{
    // This is a count, not a ratio, so callers compare it with an absolute number. Black has a
    // grey value of 0 and white 255; the selection blue (0, 120, 215) comes to 93 and therefore
    // counts as dark too.
    int dark = 0;
    // Clipping keeps pixel() within the image. If nothing overlaps, the loops do not run and the
    // result is 0.
    const QRect inside = area.intersected(image.rect());
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

} // namespace

TEST_F(CertificateScreenshot, SelectionDialog)
{
    QV_NEED_X11();
    print::DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), {1, QStringLiteral("9a"), QStringLiteral("Zander"),
                                                          QStringLiteral("Paul"), 1});
    ASSERT_TRUE(screenshot::showAndWait(dialog));
    screenshot::expectControls<QWidget>(dialog, {"CMBKLASSE", "FIXEDTEXT1", "RBABSCHLUSS", "RBABGANG", "CHKABSCHRIFT",
                                                 "GROUPBOX1", "PSHCANCEL", "PSHOK", "CHKNURPROFILFACH", "GROUPBOX2",
                                                 "CHKPDF"});
    screenshot::expectNothingClipped(dialog);
    screenshot::expectTextsFit(dialog);
    screenshot::save(dialog, "dlgdruckzeugnis");
    dialog.close();
}

TEST_F(CertificateScreenshot, DesignerOpenedByTheCertificateCommand)
{
    QV_NEED_X11();
    // These two switches are what makes the same choice end in the designer here and in print in
    // the preview test.
    writeIni(QStringLiteral("Designer=1\r\nFreeDesigner=1\r\n") + school());
    print::installCertificateCommands();
    // Has to follow installCertificateCommands(), so that no folder opener is set when the command
    // runs, whatever the install registered.
    print::setFolderOpener(nullptr);
    report::WidgetFormSink sink;
    ASSERT_EQ(print::ZEUGNIS(classChoice(false), print::certificateSetup(), sink).outcome,
              print::CertificateCommandResult::Outcome::Designer);
    report::FormDesignerWindow *window = nullptr;
    // The command reports only an outcome, so its window is looked up among the top-level widgets.
    // It stays null if there is none.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<report::FormDesignerWindow *>(w))
            window = d;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    report::FormDesigner &d = window->designer();
    ASSERT_TRUE(d.isOpen());
    EXPECT_TRUE(d.messages().isEmpty()) << d.messages().join('\n').toStdString();
    // The first candidate's values on the page, the title selected.
    report::ElementRef title;
    // Compares the element's source text, not what is printed on the page. Without a match title
    // stays invalid and the next assertion stops the test.
    for (const report::ElementRef &ref : d.elements())
        if (d.element(ref)->text.source == QLatin1String("Abschlusszeugnis"))
            title = ref;
    ASSERT_TRUE(title.valid());
    report::DesignerPageView *view = window->pageView();
    // rectOf() is in page coordinates, and toWidget() turns them into view pixels. The window must
    // already be shown and laid out for the click to land on the title.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toWidget(d.rectOf(title).center()).toPoint());
    ASSERT_EQ(d.selection(), title);
    bool named = false;
    // A candidate's surname among the page items shows that field values were filled in, not just
    // the form's fixed texts.
    for (const report::Item &item : d.page().items)
        named = named || item.text.contains(QStringLiteral("Zander"));
    EXPECT_TRUE(named);
    screenshot::expectNothingClipped(*window);
    screenshot::expectTextsFit(*window);
    const QImage image = screenshot::save(*window, "designer-zeugnis");
    // The image covers the whole window, so the view's rectangle is moved into window coordinates
    // before pixels are counted.
    const QRect page(view->mapTo(window, QPoint(0, 0)), view->size());
    EXPECT_GT(screenshot::pixelsOf(image, page, Qt::white), page.width() * page.height() / 4);
    EXPECT_GT(darkPixels(image, page), 500);
    // The selection frame is drawn in the accent blue.
    EXPECT_GT(screenshot::pixelsOf(image, page, QColor(0, 120, 215)), 50);
    window->close();
}

TEST_F(CertificateScreenshot, CertificatePreview)
{
    QV_NEED_X11();
    writeIni(school());
    PreviewOutput output;
    bool previewed = false;
    output.onPreview = [&](const report::DisplayList &pages, const report::PreviewRequest &request) {
        // Set before the assertions, because a failing ASSERT only leaves this lambda and the test
        // body goes on.
        previewed = true;
        report::ReportPreviewDialog preview(pages, request, nullptr);
        preview.resize(800, 1000);
        ASSERT_TRUE(screenshot::showAndWait(preview));
        ASSERT_EQ(pages.pages.size(), 2);  // the two candidates of 9a who passed
        // Polled, since the preview widget may lay out its pages only after the dialog is shown.
        QV_ASSERT_EQ_EVENTUALLY(preview.previewWidget()->pageCount(), 2);
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Vorschau"));
        screenshot::expectNothingClipped(preview);
        screenshot::expectTextsFit(preview);
        const QImage image = screenshot::save(preview, "preview-zeugnis");
        QWidget *view = preview.previewWidget();
        const QRect area(view->mapTo(&preview, QPoint(0, 0)), view->size());
        // For a view of 800 x 900 this asks for more than 72000 white pixels.
        EXPECT_GT(screenshot::pixelsOf(image, area, Qt::white), area.width() * area.height() / 10);
        EXPECT_GT(darkPixels(image, area), 500);
        preview.close();
    };
    report::WidgetFormSink sink;
    // The callback above runs inside this call, so previewed has its final value once it returns.
    EXPECT_EQ(print::ZEUGNIS(classChoice(false), print::certificateSetup(), sink).outcome,
              print::CertificateCommandResult::Outcome::Printed);
    EXPECT_TRUE(previewed);
}
