// The print preview of the lists and the ReportOutput the program installs.
//
// The preview shows the pages in a QPrintPreviewWidget with a toolbar:
// "Drucken..." opens the system's print dialog (CUPS printers, or "print to
// file" as PDF), "Als PDF speichern..." writes a PDF, page and zoom buttons,
// "Schließen". Form 1 opens on a whole page, forms 2 and 3 fit the page
// width. The print file name ("Teilnehm.PRN") gives the default PDF name
// ("Teilnehm.pdf"); the caption is the job's name in the printer queue; the
// message shows in the busy box while pages go to the printer.
#pragma once

#include "platform/report/rpreport.h"
#include "platform/report/windows/reportrenderer.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QPrintDialog;

namespace report {

// The default PDF file name of a print file: "Teilnehm.PRN" -> "Teilnehm.pdf".
QString defaultPdfName(const QString &printFile);

class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const DisplayList &pages, const PreviewRequest &request, QWidget *owner);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget *previewWidget() const { return mPreview; }
    int pageCount() const;

    // Opens the system's print dialog and prints the pages it chooses.
    // Returns true when something was printed or written.
    bool printWithDialog();
    // Prints without a dialog on the given printer (the same path the dialog
    // takes once it is accepted). A PDF target is written completely or not
    // at all.
    bool printOn(QPrinter &printer);
    // Asks for a file name (default: the print file's PDF name) and writes
    // the PDF there.
    bool saveAsPdf();

    // For tests: called with the print dialog before it is shown modally; the
    // hook may accept or reject it itself.
    static void setPrintDialogHook(std::function<void(QPrintDialog &)> hook);

private:
    DisplayList mPages;
    PreviewRequest mRequest;
    QPrintPreviewWidget *mPreview = nullptr;
    std::unique_ptr<QPrinter> mPreviewPrinter;
};

// The ReportOutput of the program: the real measurer, the default printer's
// paper and the modal preview over the active window.
class WidgetReportOutput final : public ReportOutput {
public:
    const TextMeasurer &measurer() const override { return mMeasurer; }
    double defaultPaperWidthInches() const override;
    void preview(const DisplayList &pages, const PreviewRequest &request) override;

private:
    QtTextMeasurer mMeasurer;
};

} // namespace report
