/*
 * Shows a laid-out display list in a modal preview and sends it to a printer or a PDF file. The
 * dialog keeps its own copy of the pages and the request, and the preview, the print job and the
 * PDF all draw from that copy through paintPages() or writePdf(). Printing runs from the system
 * dialog in printWithDialog() to printOn(), which chooses between the two. Failures while writing
 * or printing reach the user as a message and the caller as false.
 */
#include "platform/report/windows/reportpreview.h"
#include "platform/report/windows/screenfit.h"

#include "platform/system/userinterface.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

// The hook lives in a function-local static, created on first use, and is shared by every preview
// dialog. While it is empty, printWithDialog() shows the real dialog.
std::function<void(QPrintDialog &)> &printDialogHook()
{
    static std::function<void(QPrintDialog &)> hook;
    return hook;
}

} // namespace

QString defaultPdfName(const QString &printFile)
{
    // Only the last extension goes, and a folder is dropped: "a.b.PRN" gives "a.b.pdf". An empty
    // name, or one such as ".PRN", leaves no base and gives "Ausdruck.pdf".
    const QString base = QFileInfo(printFile).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("Ausdruck") : base) + QStringLiteral(".pdf");
}

void ReportPreviewDialog::setPrintDialogHook(std::function<void(QPrintDialog &)> hook)
{
    printDialogHook() = std::move(hook);
}

ReportPreviewDialog::ReportPreviewDialog(const DisplayList &pages, const PreviewRequest &request, QWidget *owner)
    : QDialog(owner), mPages(pages), mRequest(request), mPreviewPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(request.windowTitle);
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // renderPage() counts from the paper's corner, so the printer must not shift the origin to its
    // margins.
    mPreviewPrinter->setFullPage(true);
    mPreviewPrinter->setDocName(request.caption);
    mPreview = new QPrintPreviewWidget(mPreviewPrinter.get(), this);
    mPreview->setObjectName(QStringLiteral("preview"));
    // The widget asks for its pages through this signal; without the connection the preview stays
    // blank. No range is passed, so all pages are painted.
    connect(mPreview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { paintPages(*printer, mPages); });

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    // Creates one button with its object name, shortcut and slot. The capture by reference is
    // sound because the lambda is called only inside this constructor.
    auto add = [&](const QString &name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        // A tool bar gives its buttons no mnemonics of their own: the
        // letter marked in the text becomes the action's Alt shortcut.
        if (const QKeySequence letter = QKeySequence::mnemonic(text); !letter.isEmpty())
            a->setShortcut(letter);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("actPrint"), QStringLiteral("&Drucken..."), [this] { printWithDialog(); });
    add(QStringLiteral("actPdf"), QStringLiteral("Als &PDF speichern..."), [this] { saveAsPdf(); });
    bar->addSeparator();
    add(QStringLiteral("actFirst"), QStringLiteral("|<"), [this] { mPreview->setCurrentPage(1); });
    // At page 1 this asks for page 0; the widget ignores numbers outside its pages, so neither
    // this button nor the next needs a check.
    add(QStringLiteral("actPrev"), QStringLiteral("<"), [this] { mPreview->setCurrentPage(mPreview->currentPage() - 1); });
    add(QStringLiteral("actNext"), QStringLiteral(">"), [this] { mPreview->setCurrentPage(mPreview->currentPage() + 1); });
    add(QStringLiteral("actLast"), QStringLiteral(">|"), [this] { mPreview->setCurrentPage(mPreview->pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("actWholePage"), QStringLiteral("&Ganze Seite"), [this] { mPreview->fitInView(); });
    add(QStringLiteral("actPageWidth"), QStringLiteral("Seiten&breite"), [this] { mPreview->fitToWidth(); });
    add(QStringLiteral("actZoomIn"), QStringLiteral("+"), [this] { mPreview->zoomIn(); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("-"), [this] { mPreview->zoomOut(); });
    bar->addSeparator();
    add(QStringLiteral("actClose"), QStringLiteral("&Schließen"), [this] { accept(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(mPreview, 1);
    resizeWithinScreen(this, mPages.landscape ? QSize(1200, 850) : QSize(900, 1000));
    if (request.form == 1)
        mPreview->fitInView();
    else
        mPreview->fitToWidth();
}

// Defined here because the header only forward-declares QPrinter, and the unique_ptr needs the
// complete type to delete it.
ReportPreviewDialog::~ReportPreviewDialog() = default;

int ReportPreviewDialog::pageCount() const
{
    return static_cast<int>(mPages.pages.size());
}

bool ReportPreviewDialog::printOn(QPrinter &printer)
{
    // Replaces the document name that printWithDialog() set for the dialog's file proposal.
    printer.setDocName(mRequest.caption);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // A file is written beside and renamed when complete, so a full disk
        // never leaves half a PDF under the chosen name.
        QString error;
        if (!writePdf(mPages, printer.outputFileName(), mRequest.caption, false, &error)) {
            UserInterface::current().error(QStringLiteral("Fehler"), error);
            return false;
        }
        return true;
    }
    UserInterface::current().busyStart(mRequest.caption, mRequest.message);
    // Zeros mean all pages to paintPages(). A chosen range of 2 to 3 is passed on as it is,
    // 1-based.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const bool ok = paintPages(printer, mPages, from, to);
    // The busy box must be closed before the error message opens, and on success and failure
    // alike.
    UserInterface::current().busyFinish();
    if (!ok)
        UserInterface::current().error(QStringLiteral("Fehler"),
                                       QStringLiteral("Der Ausdruck „%1“ konnte nicht an den Drucker gegeben werden.")
                                           .arg(mRequest.caption));
    return ok;
}

bool ReportPreviewDialog::printWithDialog()
{
    // A printer of its own, so that choices made in the dialog do not alter the one behind the
    // preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (mPages.landscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    // The dialog proposes the document name, without its extension, as the
    // name of a PDF file; the job takes the caption once the dialog is done.
    printer.setDocName(mRequest.printFile.isEmpty() ? mRequest.caption : mRequest.printFile);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    dialog.setMinMax(1, pageCount());
    // With a hook installed the dialog is not executed here; the hook's accept() or reject()
    // decides through result(). A hook that does neither leaves the result at Rejected, so nothing
    // is printed.
    if (printDialogHook()) {
        printDialogHook()(dialog);
        if (dialog.result() != QDialog::Accepted)
            return false;
    } else if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return printOn(printer);
}

bool ReportPreviewDialog::saveAsPdf()
{
    const QString suggested = QDir::home().filePath(defaultPdfName(mRequest.printFile));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Als PDF speichern"), suggested,
                                                      QStringLiteral("PDF-Dateien (*.pdf)"));
    // An empty path means the user cancelled, which gives false without a message.
    if (path.isEmpty())
        return false;
    QString error;
    if (!writePdf(mPages, path, mRequest.caption, false, &error)) {
        UserInterface::current().error(QStringLiteral("Fehler"), error);
        return false;
    }
    return true;
}

double WidgetReportOutput::defaultPaperWidthInches() const
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer the width of A4 is assumed: 210 / 25.4, about 8.27 inches.
    if (info.isNull())
        return 210.0 / 25.4;
    return info.defaultPageSize().size(QPageSize::Inch).width();
}

void WidgetReportOutput::preview(const DisplayList &pages, const PreviewRequest &request)
{
    // The active window may be null, in which case the dialog has no owner. exec() returns only
    // when the preview is closed.
    ReportPreviewDialog dialog(pages, request, QApplication::activeWindow());
    dialog.exec();
}

} // namespace report
