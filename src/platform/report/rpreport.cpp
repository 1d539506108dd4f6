/*
 * Takes a printout from template file to preview: the constructor loads the template, trying the
 * report folder before the shipped one, the caller sets variables and records, and PrintPreview
 * lays them out and hands the pages to the ReportOutput in force. That output is one process-wide
 * pointer, looked up again at each use, so install has to come before the first preview that is to
 * be seen. After Close, IsValid is false and PrintPreview does nothing.
 */
#include "platform/report/rpreport.h"

#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

// Stands in while nothing is installed: its measurer still lets a layout run, and preview returns
// at once.
class SilentOutput final : public ReportOutput {
public:
    const TextMeasurer &measurer() const override { return mMeasurer; }
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    void preview(const DisplayList &, const PreviewRequest &) override {}

private:
    FixedWidthMeasurer mMeasurer;
};

ReportOutput *&installed()
{
    static ReportOutput *output = nullptr;
    return output;
}

// Templates are small; a file far larger is not one of ours.
constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte beyond the limit is enough to tell an oversized file: loadTemplate sees 4194305
    // bytes and does not parse them.
    QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    return bytes;
}

} // namespace

ReportOutput &ReportOutput::current()
{
    static SilentOutput silent;
    return installed() ? *installed() : silent;
}

// The output must live as long as it is installed, since current() hands out a reference to it;
// install nullptr before destroying it.
void ReportOutput::install(ReportOutput *output)
{
    installed() = output;
}

QString fileInsideFolder(const QString &folder, const QString &file)
{
    // With backslashes turned into slashes, "..\x.png" is split and caught by the same ".." test
    // on each platform.
    const QString name = QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const auto found = pathresolver::findExisting(QDir(folder).filePath(name));
    if (!found)
        return QString();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(*found).canonicalFilePath();
    // Both paths have their links resolved by now. The added slash keeps a sibling folder out:
    // "/a/forms2/x.png" starts with "/a/forms" but not with "/a/forms/".
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty() ||
        !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return QString();
    return canonicalFile;
}

QByteArray rasterImageFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (head.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return QByteArray();
}

LoadedTemplate loadTemplate(const QString &reportFolder, const QString &fileName, const QString &shippedFolder)
{
    LoadedTemplate out;
    // True ends the search, with either a template or a message in out; false lets the next folder
    // be tried.
    const auto tryFolder = [&](const QString &folder, bool shipped) -> bool {
        if (folder.isEmpty())
            return false;
        const auto path = pathresolver::findExisting(QDir(folder).filePath(fileName));
        if (!path || !QFileInfo(*path).isFile())
            return false;
        const auto bytes = readSmallFile(*path);
        if (!bytes) {
            out.message = QStringLiteral("Die Druckvorlage „%1“ kann nicht gelesen werden.").arg(*path);
            return true;
        }
        if (bytes->size() > kMaxTemplateBytes) {
            // An oversized file in the report folder is passed over for the shipped template; in
            // the shipped folder it ends the search with this message.
            if (shipped)
                out.message = QStringLiteral("Die Druckvorlage „%1“ ist zu groß.").arg(*path);
            return shipped;
        }
        ReadResult read = readTemplate(*bytes);
        if (read.status == ReadResult::Status::NotOurFormat && !shipped)
            return false;  // another program's template of that name: left as it is
        out.path = *path;
        out.folder = QFileInfo(*path).absolutePath();
        if (read.status != ReadResult::Status::Ok) {
            out.message = QStringLiteral("Die Druckvorlage „%1“ ist fehlerhaft: %2").arg(*path, read.fault);
            return true;
        }
        out.report = std::move(read.report);
        return true;
    };
    if (tryFolder(reportFolder, false) || tryFolder(shippedFolder, true))
        return out;
    out.message = QStringLiteral("Die Druckvorlage „%1“ wurde nicht gefunden.").arg(fileName);
    return out;
}

RpReport::RpReport(const QString &reportFolder, const QString &fileName, const QString &shippedFolder)
    : mLoaded(loadTemplate(reportFolder, fileName, shippedFolder))
{
}

void RpReport::SetVariableValue(const QString &name, const QVariant &value)
{
    mVariables.insert(name.toUpper(), value);
}

DisplayList RpReport::layout(const TextMeasurer &measurer) const
{
    if (!mLoaded.report)
        return {};
    LayoutInput input;
    input.variables = mVariables;
    input.records = &mRecords;
    // Images are looked up beside the template that was loaded, which may be the shipped one.
    const QString folder = mLoaded.folder;
    input.imageResolver = [folder](const QString &file) { return fileInsideFolder(folder, file); };
    return layoutReport(*mLoaded.report, input, measurer);
}

void RpReport::PrintPreview(const QString &windowTitle, const QString &printFile, const QString &caption,
                            const QString &message, int form)
{
    if (!IsValid())
        return;
    ReportOutput &output = ReportOutput::current();
    // Measured by the same output that shows the pages, so that line breaks fit the fonts it draws
    // with.
    const DisplayList pages = layout(output.measurer());
    output.preview(pages, PreviewRequest{windowTitle, printFile, caption, message, form});
}

void RpReport::Close()
{
    mClosed = true;
    mRecords.clear();
}

} // namespace report
