#include "transfer/csvsource.h"

#include "platform/system/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace transfer {

void sexFromCode(const QString &code, QString &geschlecht, int &sex)
{
    const QString upper = code.trimmed().toUpper();
    static const struct { QChar letter; const char *text; int sex; } codes[] = {
        {u'W', "w", 1}, {u'M', "m", 0}, {u'D', "d", 2}, {u'O', "o", 3}};
    geschlecht.clear();
    sex = 0;
    if (upper.isEmpty())
        return;
    for (const auto &c : codes) {
        if (upper.front() == c.letter) {
            geschlecht = QString::fromLatin1(c.text);
            sex = c.sex;
            return;
        }
    }
}

QStringList candidateCsvColumns()
{
    return {QStringLiteral("Klasse"), QStringLiteral("Zuname"), QStringLiteral("Vorname"),
            QStringLiteral("Geschlecht"), QStringLiteral("E-Mail")};
}

QStringList teacherCsvColumns()
{
    return {QStringLiteral("Zuname"), QStringLiteral("Vorname")};
}

namespace {

// The file's text, or nothing when the bytes are no text we can read.
std::optional<QString> decodedText(const QByteArray &bytes, QString &refusal)
{
    struct Mark { QByteArrayView bytes; QStringDecoder::Encoding encoding; const char *name; };
    static const Mark marks[] = {
        {"\xEF\xBB\xBF", QStringDecoder::Utf8, "UTF-8"},
        {"\xFF\xFE", QStringDecoder::Utf16LE, "UTF-16"},
        {"\xFE\xFF", QStringDecoder::Utf16BE, "UTF-16"},
    };
    QString text;
    bool decoded = false;
    for (const Mark &mark : marks) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        QStringDecoder decoder(mark.encoding, QStringDecoder::Flag::Stateless);
        const QByteArrayView body = QByteArrayView(bytes).sliced(mark.bytes.size());
        text = decoder.decode(body);
        // UTF-16 comes in pairs of bytes: a byte left over is damage too.
        const bool oddUtf16 = mark.encoding != QStringDecoder::Utf8 && body.size() % 2 != 0;
        if (decoder.hasError() || oddUtf16) {
            refusal = QStringLiteral("Die Datei ist als %1-Text gekennzeichnet, enthält aber Zeichen, "
                                     "die in %1 nicht vorkommen können. Sie ist beschädigt.")
                          .arg(QLatin1String(mark.name));
            return std::nullopt;
        }
        decoded = true;
        break;
    }
    if (!decoded) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = cp1252::decode(bytes);
    }
    if (text.contains(QChar(0))) {
        refusal = QStringLiteral("Die Datei enthält Null-Zeichen. Sie ist keine Textdatei in UTF-8, "
                                 "Windows-1252 oder UTF-16 mit Byte-Order-Mark; speichern Sie sie "
                                 "als CSV-Datei (UTF-8) neu.");
        return std::nullopt;
    }
    return text;
}

QStringList trimmedFields(const QString &line, QChar separator)
{
    QStringList fields = line.split(separator);
    for (QString &f : fields)
        f = f.trimmed();
    return fields;
}

// The separator that splits the heading into the expected columns.
std::optional<QChar> separatorOf(const QString &heading, qsizetype expected)
{
    auto fits = [&](QChar separator) { return heading.split(separator).size() >= expected; };
    if (fits(u';'))
        return QChar(u';');
    const bool comma = fits(u',');
    const bool tab = fits(u'\t');
    if (comma != tab)
        return comma ? QChar(u',') : QChar(u'\t');
    return std::nullopt;
}

} // namespace

CsvLines csvDataLines(const QByteArray &bytes, const QStringList &expectedColumns)
{
    CsvLines result;
    std::optional<QString> text = decodedText(bytes, result.refusal);
    if (!text)
        return result;
    if (text->trimmed().isEmpty()) {
        result.refusal = QStringLiteral("Die Datei ist leer; ihr fehlt schon die Kopfzeile.");
        return result;
    }
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text->replace(u'\r', u'\n');
    const QStringList raw = text->split(u'\n');
    const std::optional<QChar> separator = separatorOf(raw.front(), expectedColumns.size());
    if (!separator) {
        result.refusal = QStringLiteral("Die Kopfzeile der Datei lässt sich nicht in die erwarteten %1 Spalten "
                                        "(%2) teilen. Die Spalten müssen durch Semikolon (\";\") getrennt sein.")
                             .arg(expectedColumns.size())
                             .arg(expectedColumns.join(QStringLiteral("; ")));
        return result;
    }
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (raw[i].trimmed().isEmpty())
            continue;
        result.lines << trimmedFields(raw[i], *separator);
    }
    return result;
}

namespace {
QString field(const QStringList &fields, int index)
{
    return index < fields.size() ? fields[index] : QString();
}
} // namespace

CsvPersons<CsvCandidate> READCSV(const QByteArray &bytes)
{
    const CsvLines read = csvDataLines(bytes, candidateCsvColumns());
    CsvPersons<CsvCandidate> result{{}, read.refusal};
    for (const QStringList &f : read.lines) {
        CsvCandidate c;
        c.klasse = field(f, 0);
        c.zuname = field(f, 1);
        c.vorname = field(f, 2);
        sexFromCode(field(f, 3), c.geschlecht, c.sex);
        c.email = field(f, 4);
        result.persons << c;
    }
    return result;
}

CsvPersons<CsvTeacher> READCSV_L(const QByteArray &bytes)
{
    const CsvLines read = csvDataLines(bytes, teacherCsvColumns());
    CsvPersons<CsvTeacher> result{{}, read.refusal};
    for (const QStringList &f : read.lines)
        result.persons << CsvTeacher{field(f, 0), field(f, 1)};
    return result;
}

bool readCsvFile(const QString &fileName, QByteArray &bytes, QString &error)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Datei \"%1\" ist nicht vorhanden oder kann nicht gelesen werden. Es wurde nichts eingelesen.")
                    .arg(QFileInfo(fileName).fileName());
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden. Es wurde nichts eingelesen.")
                    .arg(QFileInfo(fileName).fileName());
        return false;
    }
    return true;
}

} // namespace transfer
