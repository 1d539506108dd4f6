// The forms layer: card templates (certificates, exam forms) printed one
// record at a time from named variables, then shown in the preview or written
// as a PDF/A file.
//
// A card template is a print template (reporttemplate.h) in sheet mode: its
// pages are the cards of one record. Texts name variables as fields with a
// group, "{Noten.1FS}", "{Sonstiges.SCHNITT_HS:note}"; conditions test them
// the same way ("Sonstiges.Ausdruck = 2 or Sonstiges.Ausdruck = 3").
//
// The protocol of a run:
//
//   FormJob job(sink);
//   int code = job.start(formFolder, "hs_abschluss.crd", shippedFolder, FormOutput::Pdf, "PDF-Export");
//   if (code != 0) -> FORMERRORTEXT(code, ...), nothing more
//   for each record:
//       job.beginRecord(); job.define(name, type, value) ...;
//       while ((code = job.printRecord()) == kFormPrintAgain) {}
//       code -99: the user cancelled; stop at once, no end(), no output
//       other non-zero: stop the loop
//       job.progress("Ausgabe erfolgt", percent)
//   code = job.end();   // hands the pages to the sink when the loop ended with 0
//
// After a cancel a new start works. The sink does the drawing; the program
// installs one that previews or writes PDF/A, tests a recording one.
#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reporttemplate.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace report {

// Start and print codes of a form run.
inline constexpr int kFormOk = 0;
inline constexpr int kFormNoPrinter = -11;
inline constexpr int kFormPrintError = -12;
inline constexpr int kFormExportError = -13;
inline constexpr int kFormMissing = -22;
inline constexpr int kFormMismatch = -23;
inline constexpr int kFormDamaged = -24;
inline constexpr int kFormEmpty = -29;
inline constexpr int kFormCancelled = -99;
inline constexpr int kFormPrintAgain = -998;

// The largest image a form may name; a bigger one makes the form damaged.
inline constexpr qint64 kMaxFormImageBytes = 10 * 1024 * 1024;

enum class FormOutput { Preview, Pdf };

enum class FormValueType { Text, Number, Date, Logical };

// Where the pages of a form run go.
class FormSink {
public:
    virtual ~FormSink() = default;
    // The measurer matching the fonts the sink draws with.
    virtual const TextMeasurer &measurer() const = 0;
    // False when there is nothing to print on (start code -11).
    virtual bool available(FormOutput output) const = 0;
    // Progress of the run; false when the user cancelled.
    virtual bool progress(const QString &text, int percent) = 0;
    // The finished pages: shown (preview) or written (PDF). 0, or -12 / -13.
    virtual int deliver(const DisplayList &pages, FormOutput output, const QString &title) = 0;
};

class FormJob {
public:
    explicit FormJob(FormSink &sink) : mSink(sink) {}

    // Looks up fileName (trimmed, any letter case) in formFolder, with the
    // shipped copy of shippedFolder standing in for a missing file or one of
    // another format (that file is left untouched). 0 or a start code; the
    // reason of -22 / -24 / -29 (naming the file) is in fault().
    int start(const QString &formFolder, const QString &fileName, const QString &shippedFolder, FormOutput output,
              const QString &title);

    // Clears the variables for the next record, which starts on the
    // template's first card (also when the last one printed fewer cards).
    void beginRecord()
    {
        mValues.clear();
        mCard = 0;
    }
    // Defines one variable of the current record.
    void define(const QString &name, FormValueType type, const QString &valueText);

    // Prints the current record's next card: kFormPrintAgain while the
    // template has a further card for it, 0 after its last card, -99 when the
    // user cancelled in the progress.
    int printRecord();
    // Progress after a record; false when the user cancelled.
    bool progress(const QString &text, int percent);
    // Ends the print: with the loop's last result 0 the pages go to the sink,
    // whose result is returned.
    int end(int lastResult = kFormOk);

    const QString &fault() const { return mFault; }
    const QString &templatePath() const { return mPath; }
    const DisplayList &pages() const { return mPages; }
    const ReportTemplate *form() const { return mTemplate ? &*mTemplate : nullptr; }
    bool running() const { return mRunning; }

    // The value of a variable as the templates see it (typed).
    static QVariant typedValue(FormValueType type, const QString &valueText);

private:
    FormSink &mSink;
    std::optional<ReportTemplate> mTemplate;
    QString mPath;
    QString mFolder;
    QString mFault;
    QString mTitle;
    FormOutput mOutput = FormOutput::Preview;
    Record mValues;
    DisplayList mPages;
    int mCard = 0;
    bool mRunning = false;
};

// Lays out card number card of form for the values of one record.
Page layoutCard(const ReportTemplate &form, int card, const Record &values, const QString &formFolder,
                const TextMeasurer &measurer);

// The message of a start or print code, for class klasse and the form name
// (empty: "unbekannt").
QString FORMERRORTEXT(int code, const QString &klasse, const QString &form);

} // namespace report
