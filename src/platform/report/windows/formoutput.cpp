/*
 * Delivers a finished run to the preview or to a PDF file and shows its progress through
 * UserInterface. mProgressOpen ties the methods together: progress opens the box on demand, and
 * progress, deliver or the destructor closes it. A failed PDF delivery leaves its reason in
 * mError.
 */
#include "platform/report/windows/formoutput.h"

#include "platform/report/rpreport.h"
#include "platform/system/userinterface.h"

#include <QFile>
#include <QFileInfo>

namespace report {

bool existingFileReadOnly(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

WidgetFormSink::WidgetFormSink(FormSinkLabels labels)
    : mLabels(std::move(labels)), mWriter([](const DisplayList &pages, const QString &path, const QString &title, QString *error) {
          return writePdf(pages, path, title, true, error);
      })
{
}

WidgetFormSink::~WidgetFormSink()
{
    if (mProgressOpen)
        UserInterface::current().progressFinish();
}

bool WidgetFormSink::progress(const QString &text, int percent)
{
    UserInterface &ui = UserInterface::current();
    if (!mProgressOpen) {
        ui.progressStart(mLabels.progressTitle, text, true);
        mProgressOpen = true;
    }
    const bool goOn = ui.progressUpdate(percent, text);
    // Reaching 100 or a cancel closes the box, so a later call would open a new one.
    if (!goOn || percent >= 100) {
        ui.progressFinish();
        mProgressOpen = false;
    }
    return goOn;
}

int WidgetFormSink::deliver(const DisplayList &pages, FormOutput output, const QString &title)
{
    // A run may deliver before it reports 100, and the box must not stay open over the preview.
    if (mProgressOpen) {
        UserInterface::current().progressFinish();
        mProgressOpen = false;
    }
    mError.clear();
    if (output == FormOutput::Preview) {
        PreviewRequest request;
        request.windowTitle = title;
        request.printFile = mLabels.printFile;
        request.caption = mLabels.caption;
        request.message = QStringLiteral("Es wird gedruckt...");
        ReportOutput::current().preview(pages, request);
        return kFormOk;
    }
    if (existingFileReadOnly(title)) {
        mError = QStringLiteral("Die Datei „%1“ ist schreibgeschützt.").arg(title);
        return kFormExportError;
    }
    // The document title is the file name without its last suffix: "Klasse.5a.pdf" gives
    // "Klasse.5a".
    if (!mWriter(pages, title, QFileInfo(title).completeBaseName(), &mError))
        return kFormExportError;
    return kFormOk;
}

} // namespace report
