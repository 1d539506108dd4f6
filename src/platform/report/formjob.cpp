/*
 * Turns a card template and a set of named values into finished pages. A run begins with start,
 * which loads and checks the template; define then fills the value record, printRecord lays out
 * one card per call, and end hands the collected pages to the sink. The running flag ties these
 * together: only a start that returns kFormOk sets it, and without it printRecord, progress and
 * end refuse. The last two functions stand apart from that state, one laying out a single card for
 * given values, the other turning a result code into the German text for the user.
 */
#include "platform/report/formjob.h"

#include "platform/report/rpreport.h"
#include "platform/system/pathresolver.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace report {

namespace {

// Counts the card bands only: a template whose elements all sit in the page header or footer is
// treated as empty.
bool hasElements(const ReportTemplate &t)
{
    for (const Band &b : t.sheet)
        if (!b.elements.isEmpty())
            return true;
    return false;
}

// Why the form's images cannot be printed, or empty: an image whose file is
// there but lies outside the forms folder (a link out of it), one too big
// to print, or one that is no raster image (an SVG could draw files from
// outside the folder). A missing image is no fault: its place stays empty.
QString imageFault(const ReportTemplate &t, const QString &folder, const QString &formPath)
{
    for (const Band &b : t.sheet)
        for (const Element &e : b.elements) {
            if (e.kind != Element::Kind::Image || e.file.isEmpty())
                continue;
            const QString name = QString(e.file).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // This test has to come before the folder check, whose empty result would otherwise
            // report a missing image as lying outside.
            if (!pathresolver::findExisting(QDir(folder).filePath(name)))
                continue;
            const QString path = fileInsideFolder(folder, e.file);
            if (path.isEmpty())
                return QStringLiteral("Das Bild %1 der Formulardatei %2 liegt außerhalb des Formularordners.")
                    .arg(e.file, formPath);
            if (QFileInfo(path).size() > kMaxFormImageBytes)
                return QStringLiteral("Das Bild %1 der Formulardatei %2 ist zu groß.").arg(e.file, formPath);
            if (rasterImageFormat(path).isEmpty())
                return QStringLiteral("Das Bild %1 der Formulardatei %2 ist kein Bild im Format PNG, JPEG oder BMP.")
                    .arg(e.file, formPath);
        }
    return QString();
}

} // namespace

QVariant FormJob::typedValue(FormValueType type, const QString &valueText)
{
    switch (type) {
    case FormValueType::Number: {
        bool ok = false;
        const double d = valueText.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // Anything but a whole number gives an invalid QVariant. For example, "2451179" becomes Julian
    // day 2451180, which is 1 January 1999.
    case FormValueType::Date: {
        bool ok = false;
        const qint64 day = valueText.trimmed().toLongLong(&ok);
        // Day numbers count 11.12.1998 as 2451158, one below the Julian day.
        return ok ? QVariant(QDate::fromJulianDay(day + 1)) : QVariant();
    }
    case FormValueType::Logical:
        // The comparison is exact and untrimmed, so "true" or "TRUE " counts as false.
        return QVariant(valueText == QLatin1String("TRUE"));
    case FormValueType::Text:
        break;
    }
    return QVariant(valueText);
}

int FormJob::start(const QString &formFolder, const QString &fileName, const QString &shippedFolder,
                   FormOutput output, const QString &title)
{
    // The old run is dropped before anything can fail, so a refused start leaves no pages, values
    // or template behind.
    mTemplate.reset();
    mPages = DisplayList();
    mFault.clear();
    mValues.clear();
    mCard = 0;
    mRunning = false;
    mOutput = output;
    mTitle = title;
    const QString name = fileName.trimmed();
    LoadedTemplate loaded = loadTemplate(formFolder, name, shippedFolder);
    mPath = loaded.path;
    // Images come from the forms folder only (the school's coat of arms lies
    // there), also when the shipped copy of a form stands in.
    mFolder = formFolder;
    if (!loaded.report) {
        mFault = loaded.message;
        // Missing and damaged are told apart by the ending of the loader's message, so that
        // wording and this literal must change together.
        const bool missing = loaded.path.isEmpty() && loaded.message.endsWith(QStringLiteral("nicht gefunden."));
        return missing ? kFormMissing : kFormDamaged;
    }
    // Refusing an empty sheet also guarantees that printRecord finds a card at index 0.
    if (loaded.report->detail || loaded.report->sheet.isEmpty()) {
        mFault = QStringLiteral("Die Formulardatei %1 ist keine Kartenvorlage.").arg(loaded.path);
        return kFormDamaged;
    }
    if (!hasElements(*loaded.report)) {
        mFault = QStringLiteral("Die Formulardatei %1 enthält keine Objekte.").arg(loaded.path);
        return kFormEmpty;
    }
    const QString imageProblem = imageFault(*loaded.report, formFolder, loaded.path);
    if (!imageProblem.isEmpty()) {
        mFault = imageProblem;
        return kFormDamaged;
    }
    // Checked last, so a faulty template is reported as such even when no printer is there. The
    // fault text stays empty in this case.
    if (!mSink.available(output))
        return kFormNoPrinter;
    mTemplate = std::move(loaded.report);
    mRunning = true;
    return kFormOk;
}

void FormJob::define(const QString &name, FormValueType type, const QString &valueText)
{
    // Only start clears the record, so a value stays in force for the following cards and records
    // until it is defined again.
    mValues.insert(name.toUpper(), typedValue(type, valueText));
}

// Lays out the current card with the values defined so far. With a sheet of two cards the first
// call returns kFormPrintAgain, the second kFormOk, and the index is back at 0 for the next
// record.
int FormJob::printRecord()
{
    if (!mRunning)
        return kFormPrintError;
    mPages.pages.append(layoutCard(*mTemplate, mCard, mValues, mFolder, mSink.measurer()));
    ++mCard;
    if (mCard < mTemplate->sheet.size())
        return kFormPrintAgain;
    mCard = 0;
    return kFormOk;
}

bool FormJob::progress(const QString &text, int percent)
{
    if (!mRunning)
        return false;
    if (!mSink.progress(text, percent)) {
        // A cancelled run ends here: nothing is delivered, a new start works.
        mRunning = false;
        mPages = DisplayList();
        return false;
    }
    return true;
}

int FormJob::end(int lastResult)
{
    if (!mRunning)
        return kFormCancelled;
    mRunning = false;
    // Any other result, kFormPrintAgain included, ends the run undelivered and is passed back
    // unchanged.
    if (lastResult != kFormOk)
        return lastResult;
    return mSink.deliver(mPages, mOutput, mTitle);
}

Page layoutCard(const ReportTemplate &form, int card, const Record &values, const QString &formFolder,
                const TextMeasurer &measurer)
{
    ReportTemplate one = form;
    // The copy keeps the form's other settings and only its sheet is cut down to one band; value()
    // yields an empty band when the index is out of range.
    one.sheet = {form.sheet.value(card)};
    std::vector<Record> records{values};
    LayoutInput input;
    // Only a pointer is stored, so the records must live until layoutReport returns.
    input.records = &records;
    input.imageResolver = [formFolder](const QString &file) { return fileInsideFolder(formFolder, file); };
    DisplayList list = layoutReport(one, input, measurer);
    // A card is one page: further pages are ignored, and an empty result becomes a blank page of
    // the form's paper size.
    return list.pages.isEmpty() ? Page{form.paperSize(), {}} : list.pages.first();
}

// The class and form name appear only in the mismatch text. kFormOk has no case and would give the
// general error text, so this is for failures only.
QString FORMERRORTEXT(int code, const QString &klasse, const QString &form)
{
    const QString name = form.trimmed().isEmpty() ? QStringLiteral("unbekannt") : form.trimmed();
    switch (code) {
    case kFormNoPrinter:
        return QStringLiteral("Der Ausdruck kann nicht erfolgen,\r\nda kein Drucker gefunden werden kann!\r\n\r\n"
                              "Installieren Sie einen Drucker.");
    case kFormPrintError:
        return QStringLiteral("Während des Druckes ist ein Fehler aufgetreten.\r\nMögliche Ursachen: Druckspooler ist "
                              "voll / Papierstau / allgem. Druckerfehler.");
    case kFormExportError:
        return QStringLiteral("Während des Exportierens ist ein Fehler aufgetreten.\r\nMögliche Ursachen: keine "
                              "Zugriffsrechte auf Zielpfad / \r\nzu exportierende Datei schon vorhanden und "
                              "schreibgeschützt...");
    case kFormMissing:
        return QStringLiteral("Das aufgerufene Zeugnisformular ist im,\r\nFormularverzeichnis nicht zu finden!\r\n\r\n"
                              "Ausdruck nicht möglich.");
    case kFormMismatch:
        return QStringLiteral("Das aufgerufene Zeugnisformular enthält Angaben,\r\nwelche zur Klasse ") + klasse +
               QStringLiteral(" nicht passen!\r\n\r\nZugeordnetes Zeugnisformular:\r\n- ") + name +
               QStringLiteral("\r\nZuordnung des Zeugnisformular überprüfen!\r\n\r\nAusdruck nicht möglich.");
    case kFormDamaged:
        return QStringLiteral("Das aufgerufene Zeugnisformular hat,\r\ndas falsche Format oder ist defekt!\r\n\r\n"
                              "Ausdruck nicht möglich.");
    case kFormEmpty:
        return QStringLiteral("Das aufgerufene Zeugnisformular hat,\r\nkeinerlei Objekte!\r\n\r\nAusdruck nicht möglich.");
    case kFormCancelled:
        return QStringLiteral("Die Ausgabe wurde durch den Anwender unterbrochen.");
    default:
        return QStringLiteral("Es ist ein Fehler beim Aufrufen des Zeugnisformulars aufgetreten.\r\nFehlercode: ") +
               QString::number(code) + QStringLiteral("\r\n\r\nAusdruck nicht möglich.");
    }
}

} // namespace report
