/*
 * Runs the helper program for one workbook, turns its exit code and output into a result, and
 * decodes the cells from that output. readXlsInChild starts the process under resource limits,
 * collects its standard output within a byte and a time bound, and keeps the bytes only for a Read
 * result. forEachXlsCell then walks the records and checks each against the bytes that remain,
 * because the first step looks only at the start and the end.
 */
#include "platform/office/xlschild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>

namespace office {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Has to match the bytes the helper writes first, or a good read ends as Failed.
const QByteArray kMagic = QByteArrayLiteral("QVXLS1\n");

// Each byte goes through quint8 first: a signed char above 0x7F would otherwise spread its sign
// into the higher bytes.
quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}

} // namespace

QString xlsReaderProgram()
{
    const QString configured = qEnvironmentVariable("QVPRUEF_XLS_READER");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qvxlsread"));
}

XlsChildResult readXlsInChild(const QString &file, int sheetIndex, const QString &sheetName,
                              const XlsChildLimits &limits)
{
    XlsChildResult result;
    const QString program = xlsReaderProgram();
    if (!QFileInfo(program).isExecutable()) {
        result.kind = XlsChildResult::Kind::Missing;
        return result;
    }
    QProcess child;
    child.setProgram(program);
    // The arguments go as a list, so no shell interprets a file or sheet name.
    child.setArguments({QFileInfo(file).absoluteFilePath(), QString::number(sheetIndex), sheetName});
    child.setStandardInputFile(QProcess::nullDevice());
    // What a sanitizer or FreeXL says is of no use to the user.
    child.setStandardErrorFile(QProcess::nullDevice());
    if (kSanitized) {
        // A leak report would turn a read file into a refused one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        // Options already set are kept and this one is appended after a colon: "a=1" becomes
        // "a=1:detect_leaks=0".
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(env);
    }
    // Zero or negative limits are raised to one second here and to 16 MiB (1 << 24 bytes) below.
    const rlim_t cpu = rlim_t(qMax(1, limits.cpuSeconds));
    const rlim_t space = rlim_t(qMax<qint64>(1 << 24, limits.addressSpace));
    child.setChildProcessModifier([cpu, space] {
        // Runs between fork and exec: only calls that are safe there.
        const rlimit cpuLimit{cpu, cpu};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        // Zero forbids core dumps and growing files; standard output is a pipe, which the file
        // size limit does not touch.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // The helper writes no file at all.
        setrlimit(RLIMIT_FSIZE, &none);
        // A sanitizer reserves terabytes of address space at start; there
        // the time limits stand alone.
        if (!kSanitized) {
            const rlimit spaceLimit{space, space};
            setrlimit(RLIMIT_AS, &spaceLimit);
        }
    });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(10000)) {
        result.kind = XlsChildResult::Kind::Missing;
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 wallMs = qint64(limits.wallSeconds) * 1000;
    bool tooMuch = false;
    bool timedOut = false;
    while (child.state() != QProcess::NotRunning) {
        const qint64 left = wallMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // Waits a second at most, so the loop looks at the clock again even when the child stays
        // silent.
        child.waitForReadyRead(int(qMin<qint64>(left, 1000)));
        // One byte more than allowed is requested, so output of exactly the limit passes and one
        // byte beyond shows. With a limit of 100 and 60 bytes read, at most 41 are asked for.
        result.output += child.read(limits.outputBytes + 1 - result.output.size());
        if (result.output.size() > limits.outputBytes) {
            tooMuch = true;
            break;
        }
    }
    if (tooMuch || timedOut) {
        child.kill();
        child.waitForFinished(5000);
        result.output.clear();
        result.kind = tooMuch ? XlsChildResult::Kind::TooLarge : XlsChildResult::Kind::Failed;
        return result;
    }
    // When the child has ended, its last output may still lie in the buffer; without this read the
    // closing 'E' could be lost.
    result.output += child.read(limits.outputBytes + 1 - result.output.size());
    if (result.output.size() > limits.outputBytes) {
        result.output.clear();
        result.kind = XlsChildResult::Kind::TooLarge;
        return result;
    }
    // A child ended by a signal, such as the one for used-up CPU time, lands here.
    if (child.exitStatus() != QProcess::NormalExit) {
        result.output.clear();
        result.kind = XlsChildResult::Kind::Failed;
        return result;
    }
    // The codes are those of the helper's Exit enum.
    switch (child.exitCode()) {
    case 0:
        // Exit code 0 alone is not enough: the output also needs its start and its end mark.
        result.kind = result.output.startsWith(kMagic) && result.output.endsWith('E') ? XlsChildResult::Kind::Read
                                                                                       : XlsChildResult::Kind::Failed;
        break;
    case 10:
        result.kind = XlsChildResult::Kind::NotWorkbook;
        break;
    case 11:
        result.kind = XlsChildResult::Kind::Encrypted;
        break;
    case 12:
        result.kind = XlsChildResult::Kind::NoSheet;
        break;
    default:
        result.kind = XlsChildResult::Kind::Failed;
        break;
    }
    if (result.kind != XlsChildResult::Kind::Read)
        result.output.clear();
    return result;
}

// Cells before a malformed record have already been handed over when false comes back, so the
// caller cannot keep what it collected until the result is true.
bool forEachXlsCell(const QByteArray &output,
                    const std::function<bool(quint32, quint16, char, QByteArrayView)> &cell)
{
    if (!output.startsWith(kMagic))
        return false;
    const char *p = output.constData() + kMagic.size();
    const char *end = output.constData() + output.size();
    constexpr qsizetype header = 1 + 4 + 2 + 1 + 4;
    while (p < end) {
        // The end mark counts only where a record would start, and nothing may follow it; an 'E'
        // inside a text is skipped with its record.
        if (*p == 'E')
            return p + 1 == end;
        if (*p != 'C' || end - p < header)
            return false;
        const quint32 row = le32(p + 1);
        const quint16 column = quint16(quint8(p[5]) | quint8(p[6]) << 8);
        const char kind = p[7];
        const quint32 length = le32(p + 8);
        p += header;
        // Compared in 64 bits before the pointer moves, so a huge length cannot carry it past the
        // end.
        if (quint64(length) > quint64(end - p))
            return false;
        // The view points into output and is valid only as long as those bytes are.
        if (!cell(row, column, kind, QByteArrayView(p, qsizetype(length))))
            return false;
        p += length;
    }
    return false;
}

} // namespace office
