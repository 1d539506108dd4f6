// The FormSink of the program: the real measurer, the progress through
// UserInterface, the preview of the installed ReportOutput, and PDF/A-1b
// files written completely or not at all.
#pragma once

#include "platform/report/formjob.h"
#include "platform/report/windows/reportrenderer.h"

#include <functional>

namespace report {

// The names of a run in the progress box and in the preview: the
// certificates' unless a run gives its own.
struct FormSinkLabels {
    QString progressTitle = QStringLiteral("Zeugnisdruck");
    QString printFile = QStringLiteral("Zeugnis.PRN");
    QString caption = QStringLiteral("Zeugnisse");
};

class WidgetFormSink final : public FormSink {
public:
    // Writes pages to path; false and *error on failure. Tests inject a full disk here.
    using PdfWriter = std::function<bool(const DisplayList &, const QString &path, const QString &title, QString *)>;

    explicit WidgetFormSink(FormSinkLabels labels = {});
    ~WidgetFormSink() override;

    const TextMeasurer &measurer() const override { return mMeasurer; }
    bool available(FormOutput) const override { return true; }
    bool progress(const QString &text, int percent) override;
    // Preview: the title is the window title. PDF: the title is the target
    // path; an existing file there that may not be written gives -13 and
    // stays as it is, as does a failed write (nothing is left behind).
    int deliver(const DisplayList &pages, FormOutput output, const QString &title) override;

    void setPdfWriter(PdfWriter writer) { mWriter = std::move(writer); }
    const QString &lastError() const { return mError; }

private:
    QtTextMeasurer mMeasurer;
    FormSinkLabels mLabels;
    PdfWriter mWriter;
    QString mError;
    bool mProgressOpen = false;
};

// True when path names an existing file whose owner may not write it (by its
// mode bits, so also when the program runs with more rights).
bool existingFileReadOnly(const QString &path);

} // namespace report
