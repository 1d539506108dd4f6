/*
 * Reads an update's description and file list into the public fields of UPDATEINFO and decides
 * whether the update fits the installed version. Both readers clear their fields first, cut the
 * bytes into decoded lines and report a refusal through the protocol callback. The file list can
 * come from a path or from bytes already in memory; both ways meet in readFileLines. CHECKVERSION
 * compares against AKTVERSION, so READUPDATEINFO has to run before it.
 */
#include "updateinfo.h"

#include "platform/system/stringfunctions.h"
#include "platform/system/cp1252.h"
#include "platform/system/plainfilename.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace maintenance {

namespace {

// The file's lines as the line reader gives them: split at line ends, CR
// dropped, lines longer than pieceLength in pieces of that length.
QStringList splitLines(const QByteArray &content, int pieceLength)
{
    QList<QByteArray> raw = content.split('\n');
    // split() leaves an empty element after a final line end, and one for empty content. Both are
    // dropped, so "a\nb\n" gives two lines and an empty file none.
    if (content.endsWith('\n'))
        raw.removeLast();
    if (content.isEmpty())
        raw.clear();
    QStringList lines;
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            lines.append(QString());
            continue;
        }
        // A line of 5000 bytes at a length of 4096 becomes pieces of 4096 and 904 bytes. Cutting
        // before decoding is harmless, as Windows-1252 uses one byte per character. The loop adds
        // nothing for an empty line, hence the branch above.
        for (qsizetype at = 0; at < line.size(); at += pieceLength)
            lines.append(cp1252::decode(line.mid(at, pieceLength)));
    }
    return lines;
}

// Description files are small; a huge one is read as far as this.
constexpr qint64 kMaxDescriptionBytes = qint64(16) << 20;

// No value means that the file could not be opened; an empty list means that it holds no lines.
// READUPDATEINFO fails on the first and accepts the second.
std::optional<QStringList> readLines(const QString &path, int pieceLength)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return splitLines(file.read(kMaxDescriptionBytes), pieceLength);
}

QString afterEquals(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.mid(equals + 1);
}

} // namespace

qint64 UPDATEINFO::FileEntry::bytes() const
{
    return versionNumber(size);
}

UPDATEINFO::UPDATEINFO(std::function<void(const QString &)> protocol) : mProtocol(std::move(protocol)) {}

void UPDATEINFO::protocol(const QString &line) const
{
    if (mProtocol)
        mProtocol(line);
}

qint64 UPDATEINFO::versionNumber(const QString &part)
{
    qsizetype i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    // " 12b" counts as 12. Eighteen digits fit into 64 bits signed, and a nineteenth returns -1
    // before the value can overflow. The test against 0x80 keeps out other scripts' digits, which
    // isDigit() accepts but the subtraction of '0' would turn into wrong values.
    for (int digits = 0; i < part.size() && part[i].isDigit() && part[i].unicode() < 0x80; ++i, ++digits) {
        if (digits >= 18)
            return -1;  // more than any real size or version
        value = value * 10 + (part[i].unicode() - '0');
    }
    return value;
}

bool UPDATEINFO::READUPDATEINFO(const QString &path)
{
    AKTVERSION.clear();
    NEEDVERSION.clear();
    VERSIONREADME.clear();
    const std::optional<QStringList> lines = QFileInfo(path).isFile() ? readLines(path, 4096) : std::nullopt;
    if (!lines) {
        protocol(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden."));
        return false;
    }
    if (lines->isEmpty())
        return true;
    if (lines->first().trimmed().toUpper() != QStringLiteral("[VERSIONINFO]")) {
        protocol(QStringLiteral("Keine Versionsinformationen gefunden."));
        return false;
    }
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QString &line = lines->at(i);
        // Both keywords are eleven characters long, so one cut serves for both, in any case of
        // letters. Other lines, blank ones included, go to the readme text in their order.
        const QString key = line.left(11).toUpper();
        if (key == QStringLiteral("THISVERSION"))
            AKTVERSION = afterEquals(line);
        else if (key == QStringLiteral("MINREQUIRED"))
            NEEDVERSION = afterEquals(line);
        else
            VERSIONREADME += line + QStringLiteral("\r\n");
    }
    return true;
}

bool UPDATEINFO::READFILELIST(const QString &path)
{
    FILECOUNT = 0;
    TOTALFILESIZE = 0;
    FILES.clear();
    const std::optional<QStringList> lines = QFileInfo(path).isFile() ? readLines(path, 2048) : std::nullopt;
    if (!lines) {
        protocol(QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden."));
        return false;
    }
    return readFileLines(*lines);
}

bool UPDATEINFO::READFILELISTDATA(const QByteArray &content)
{
    FILECOUNT = 0;
    TOTALFILESIZE = 0;
    FILES.clear();
    return readFileLines(splitLines(content.left(kMaxDescriptionBytes), 2048));
}

// Collects into local variables and fills the fields only at the end, so a refused line leaves
// them as the callers cleared them. Lines with neither two nor four fields are skipped. For
// example, "a.txt;100" and a valid four-field line of size 250 give a count of 2 and a total of
// 350.
bool UPDATEINFO::readFileLines(const QStringList &lines)
{
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    QList<FileEntry> files;
    quint64 total = 0;
    for (const QString &line : lines) {
        const QStringList fields = STRING2ARRAY(line, QStringLiteral(";"));
        if (fields.size() != 2 && fields.size() != 4)
            continue;
        FileEntry entry{fields[0], fields[1], {}, {}};
        if (fields.size() == 4) {
            // Checked before the conversion because fromHex() skips characters that are not
            // hexadecimal; 64 digits then give exactly 32 bytes.
            if (fields[2].isEmpty() || !sha256Hex.match(fields[3]).hasMatch()) {
                protocol(QStringLiteral("Unzulässige Version oder Prüfsumme in der Dateiliste: ") + entry.name);
                return false;
            }
            entry.version = fields[2];
            entry.sha256 = QByteArray::fromHex(fields[3].toLatin1());
        }
        if (!plainfilename::isPlainFileName(entry.name)) {
            protocol(QStringLiteral("Unzulässiger Dateiname in der Dateiliste: ") + entry.name);
            return false;
        }
        const qint64 bytes = entry.bytes();
        // Must come before the sum: cast to unsigned, -1 would become a huge number.
        if (bytes < 0) {
            protocol(QStringLiteral("Unzulässige Dateigröße in der Dateiliste: ") + entry.size);
            return false;
        }
        total += quint64(bytes);
        files.append(entry);
    }
    FILES = files;
    FILECOUNT = quint64(files.size());
    TOTALFILESIZE = total;
    return true;
}

// With 4.2.7 installed, 4.3.0 and 4.2.8 are accepted, 4.2.7 and 5.0.0 refused. Parts compare as
// numbers, so 4.10 is above 4.9; a missing part counts as 0, and parts after the third are
// ignored.
bool UPDATEINFO::CHECKVERSION(const QString &installed) const
{
    const QStringList mine = STRING2ARRAY(installed, QStringLiteral("."));
    const QStringList update = STRING2ARRAY(AKTVERSION, QStringLiteral("."));
    const auto part = [](const QStringList &parts, int i) { return i < parts.size() ? versionNumber(parts[i]) : 0; };
    if (part(update, 0) != part(mine, 0))
        return false;
    if (part(update, 1) != part(mine, 1))
        return part(update, 1) > part(mine, 1);
    return part(update, 2) > part(mine, 2);
}

} // namespace maintenance
