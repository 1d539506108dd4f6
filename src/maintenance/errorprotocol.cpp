/*
 * Works out the printed error page as a list of positioned lines and draws nothing itself.
 * DRUCKERROR has LISTENKOPF lay out the header and the wrapped error text, then continues from the
 * y it returns with the call stack until the page is full. Positions start at the page top and
 * fall with each step, since y counts upward. The system figures come from Qt and from
 * /proc/meminfo, and a memory value that cannot be read counts as 0 bytes.
 */
#include "errorprotocol.h"

#include <QFile>
#include <QSysInfo>

namespace {

constexpr int kLeft = 200;

// Holds references to the line list and the page, so both must outlive it.
struct Cursor {
    std::vector<ProtocolLine> &out;
    const ProtocolPage &page;
    int y;
    ProtocolFont font = ProtocolFont::Date;

    // Printing leaves y alone; without a step in between, two texts would land on the same spot.
    void print(const QString &text) { out.push_back({font, text, kLeft, y}); }
    // With a line height of 50 and a gap of 20, y goes from 1000 to 930.
    void step(int gap) { y -= page.lineHeight + gap; }
};

qint64 meminfoValue(const QByteArray &key)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The colon belongs to the match, so a key does not hit a longer name that merely begins
        // with it.
        if (line.startsWith(key + ':')) {
            // The kernel pads the figure with blanks and gives it in kB: "MemTotal:   2048 kB"
            // yields the parts "2048" and "kB", hence 2048 * 1024 = 2097152 bytes.
            const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
            return parts.isEmpty() ? 0 : parts.first().toLongLong() * 1024;
        }
    }
    return 0;
}

} // namespace

qint64 MEMORYEX(int code)
{
    const qint64 total = meminfoValue("MemTotal");
    const qint64 available = meminfoValue("MemAvailable");
    switch (code) {
    case 0: return total;
    case 1: return available;
    // Multiplies before dividing, as integer division would otherwise give 0 for any partial load:
    // 8000 total and 2000 available make 600000 / 8000 = 75. The test avoids dividing by an
    // unknown total.
    case 100: return total > 0 ? (total - available) * 100 / total : 0;
    default: return 0;
    }
}

qint64 protocolMegabytes(qint64 bytes)
{
    // The division rounds down before 1 is added: 1500000 bytes print as 2, and an unknown 0
    // prints as 1.
    return bytes / 1024 / 1024 + 1;
}

ErrorProtocolInfo systemProtocolInfo()
{
    // The program, path and fax fields stay empty here and are left to the caller.
    ErrorProtocolInfo info;
    info.operatingSystem = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                           QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    info.processor = QSysInfo::currentCpuArchitecture();
    info.totalMemoryMb = protocolMegabytes(MEMORYEX(0));
    info.availableMemoryMb = protocolMegabytes(MEMORYEX(1));
    info.printedAt = QDateTime::currentDateTime();
    return info;
}

// The width must be at least 1, because a cut of 0 would never shorten the rest and the loop would
// not end.
QStringList wrapProtocolText(const QString &text, int width)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QString rest : normalised.split(QLatin1Char('\n'))) {
        // The body runs once even for an empty line, so blank lines inside the text are kept.
        do {
            if (rest.size() <= width) {
                lines.append(rest);
                break;
            }
            // The search starts at index width, one past the last character that fits, so a word
            // ending exactly at the limit stays whole: at width 11, "Datei nicht gefunden" becomes
            // "Datei nicht" and "gefunden".
            qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
            // No blank gives -1 and a leading blank gives 0; both cut hard at the width.
            if (cut <= 0)
                cut = width;
            lines.append(rest.left(cut));
            rest = rest.mid(cut).trimmed();
        } while (!rest.isEmpty());
    }
    // The text's last line end leaves no printed line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int LISTENKOPF(std::vector<ProtocolLine> &out, const ProtocolPage &page, const QString &title,
               const QString &errorText, const ErrorProtocolInfo &info)
{
    Cursor c{out, page, page.top, ProtocolFont::Title};
    const QString program = info.programName + QLatin1Char(' ') + info.version;
    c.print(title + QStringLiteral("  ") + program);
    c.font = ProtocolFont::Date;
    // Two steps in a row leave an empty line.
    c.step(20);
    c.step(20);
    c.print(QStringLiteral("Faxen Sie bitte dieses Protokoll an folgende Nummer: ") + info.supportFax +
            QLatin1Char(' '));
    c.step(40);
    c.print(QStringLiteral("Datum    : ") + info.printedAt.toString(QStringLiteral("dd.MM.yyyy")));
    c.step(20);
    c.print(QStringLiteral("Uhrzeit  : ") + info.printedAt.toString(QStringLiteral("hh:mm:ss")));
    c.step(30);
    c.print(QStringLiteral("Ihre Tel-Nr.: ___________________________  Ihre FAX-Nr.: ___________________________"));
    c.step(60);
    const QString rows[] = {
        QStringLiteral("Programmname: ") + program,
        QStringLiteral("Erstellungsdatum: ") + info.buildDate,
        QStringLiteral("Programmdatei: ") + info.programFile,
        QStringLiteral("Programmpfad: ") + info.programFolder,
        QStringLiteral("Datenpfad: ") + info.dataFolder,
        QStringLiteral("Betriebssystem: ") + info.operatingSystem,
        QStringLiteral("Prozessortyp: ") + info.processor,
    };
    for (const QString &row : rows) {
        c.print(row);
        c.step(20);
    }
    c.print(QStringLiteral("Arbeitsspeicher: ") + QString::number(info.totalMemoryMb) + QStringLiteral(" MB") +
            QStringLiteral(" / ") + QString::number(info.availableMemoryMb) + QStringLiteral(" MB"));
    c.step(20);
    c.step(40);
    c.step(40);
    for (const QString &line : wrapProtocolText(errorText)) {
        c.print(line);
        c.step(40);
    }
    c.step(40);
    c.print(QStringLiteral("Protokoll: "));
    c.step(40);
    c.print(QString(70, QLatin1Char('=')));
    // The y returned already lies below the rule. DRUCKERROR steps down once more before its first
    // stack line.
    c.step(60);
    return c.y;
}

std::vector<ProtocolLine> DRUCKERROR(const QStringList &callStack, const ProtocolPage &page,
                                     const QString &errorText, const ErrorProtocolInfo &info)
{
    std::vector<ProtocolLine> lines;
    int y = LISTENKOPF(lines, page, QStringLiteral("Systemprotokoll"), errorText, info);
    for (const QString &text : callStack) {
        // The header is laid out without regard to the page end, so the room is checked before the
        // first stack line as well.
        if (page.lineHeight >= y || y <= page.bottom)
            break;
        y -= page.lineHeight + 3;
        lines.push_back({ProtocolFont::List, text, kLeft, y});
        // With line height 50 and bottom 0, a y of 60 passes the first test, the line is placed at
        // 7, and this test ends the list. Remaining levels are dropped.
        if (page.lineHeight > y || y < page.bottom)
            break;
    }
    return lines;
}
