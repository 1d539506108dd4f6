// The report object a printout drives: created over a template of the
// report folder, given variables and the records to print (already selected
// and ordered by the caller, see src/print), then previewed and closed.
//
//   RpReport report(reportFolder, "Teilnehm.rpt", shippedFolder);
//   if (report.IsValid()) {
//       report.SetVariableValue("PruefJahr", year);
//       report.setRecords(records);
//       report.SetPrinterToDefault();
//       report.PrintPreview("Teilnehmerliste drucken ", "Teilnehm.PRN", "Teilnehmerliste",
//                           "Es wird gedruckt...", 1);
//   } else if (!report.faultMessage().isEmpty()) { tell the user }
//   report.Close();
//
// Where the preview, the printer and the fonts are is the ReportOutput's
// business; the windows install the real one, tests a recording one.
#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reporttemplate.h"

#include <QString>

#include <optional>
#include <vector>

namespace report {

// What a preview shows and how it prints.
struct PreviewRequest {
    QString windowTitle;  // the preview window's title
    QString printFile;    // "Teilnehm.PRN": its base name + ".pdf" is the default file name of a PDF
    QString caption;      // the print job's name in the system's queue
    QString message;      // shown while pages go to the printer
    // 1: the preview opens on a whole page; 2 and 3: it fits the page width.
    int form = 1;
};

class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // The measurer matching the fonts the output draws with.
    virtual const TextMeasurer &measurer() const = 0;
    // Paper width of the default printer in inches (A4 portrait about 8.27);
    // A4 portrait when there is no printer.
    virtual double defaultPaperWidthInches() const = 0;
    // Shows the pages in a modal preview, from which the user prints or
    // saves a PDF; returns when the preview is closed.
    virtual void preview(const DisplayList &pages, const PreviewRequest &request) = 0;

    // The output in force; never null (a silent one that shows nothing).
    static ReportOutput &current();
    // Installs output (not owned); nullptr restores the silent one.
    static void install(ReportOutput *output);
};

// A template looked up for a printout.
struct LoadedTemplate {
    std::optional<ReportTemplate> report;
    QString path;     // the file read, or empty
    QString folder;   // its folder (images are looked up there)
    QString message;  // German, naming the file and the fault, when no template can be used
};

// Looks up fileName (any letter case) in reportFolder. A file there of our
// format is used as it is, and a broken one gives a message naming it and
// its fault. A missing file, or one of another format (left untouched), gives
// the shipped template of shippedFolder instead.
LoadedTemplate loadTemplate(const QString &reportFolder, const QString &fileName, const QString &shippedFolder);

// The path of file inside folder, or empty when it does not exist or leads
// out of the folder (through "..", an absolute path or a link).
QString fileInsideFolder(const QString &folder, const QString &file);

// The raster format of an image file by its first bytes ("png", "jpeg" or
// "bmp"), or empty for anything else. Images of reports and forms are only
// these: an SVG may name files outside the forms folder, which its renderer
// would follow.
QByteArray rasterImageFormat(const QString &path);

class RpReport {
public:
    RpReport(const QString &reportFolder, const QString &fileName, const QString &shippedFolder);

    // True when the template was read and can run.
    bool IsValid() const { return mLoaded.report.has_value() && !mClosed; }
    // Why it is not valid (German, names the file); empty when valid.
    QString faultMessage() const { return mLoaded.message; }
    const QString &templatePath() const { return mLoaded.path; }

    // Sets a report variable to a text or a number.
    void SetVariableValue(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const { return mVariables.value(name.toUpper()); }

    // The records to print, in print order.
    void setRecords(std::vector<Record> records) { mRecords = std::move(records); }
    const std::vector<Record> &records() const { return mRecords; }

    void SetPrinterToDefault() {}
    double PaperWidthInches() const { return ReportOutput::current().defaultPaperWidthInches(); }

    // The pages as they will print.
    DisplayList layout(const TextMeasurer &measurer) const;

    // Lays out and hands the pages to the current output's preview.
    void PrintPreview(const QString &windowTitle, const QString &printFile, const QString &caption,
                      const QString &message, int form = 1);

    void Close();

    const ReportTemplate *reportTemplate() const { return mLoaded.report ? &*mLoaded.report : nullptr; }

private:
    LoadedTemplate mLoaded;
    QHash<QString, QVariant> mVariables;
    std::vector<Record> mRecords;
    bool mClosed = false;
};

} // namespace report
