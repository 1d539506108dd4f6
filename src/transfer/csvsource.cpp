#include "transfer/csvsource.h"

#include "data/codetables.h"
#include "platform/system/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <optional>

namespace transfer {

void sexFromCode(const QString &code, QString &geschlecht, int &sex)
{
    const data::SexCode *read = data::importedSexCode(data::SexImport::Csv, code);
    geschlecht = read ? read->letter : QString();
    sex = read ? read->sex : 0;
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

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The records of CSV text one after the other, each from the line it begins
// on to its end (a quoted field may run over several lines).
class CsvRecords {
public:
    CsvRecords(QStringView text, QChar separator) : mText(text), mSeparator(separator) {}

    // Reads the next record into fields (its first keep fields, unquoted and
    // trimmed); false at the end of the text or when a quoted field is not
    // closed (unclosedQuote() then tells).
    bool next(QStringList &fields, qsizetype keep)
    {
        fields.clear();
        mFieldCount = 0;
        mBlank = true;
        if (mPos >= mText.size())
            return false;
        for (;;) {
            QString value;
            if (!readField(value))
                return false;
            if (mFieldCount < keep)
                fields << value.trimmed();
            if (!value.trimmed().isEmpty())
                mBlank = false;
            ++mFieldCount;
            if (mPos < mText.size() && mText[mPos] == mSeparator) {
                ++mPos;
                continue;
            }
            skipLineBreak();
            return true;
        }
    }

    // The number of fields of the record read last, kept or not.
    qsizetype fieldCount() const { return mFieldCount; }
    // The record read last holds no value in any field.
    bool blank() const { return mBlank; }
    // Whether the text ended in a quoted field, and the line (from 1) on
    // which its quote opened.
    bool unclosedQuote() const { return mUnclosed; }
    int quoteLine() const { return mQuoteLine; }

private:
    void skipLineBreak()
    {
        if (mPos >= mText.size())
            return;
        if (mText[mPos] == u'\r' && mPos + 1 < mText.size() && mText[mPos + 1] == u'\n')
            ++mPos;
        ++mPos;
        ++mLine;
    }

    bool atFieldEnd() const
    {
        return mPos >= mText.size() || mText[mPos] == mSeparator || isLineBreak(mText[mPos]);
    }

    // Blanks before an opening quote belong to nothing (the value is trimmed
    // anyway); the separator is never skipped as one.
    bool isLeadingBlank(QChar c) const { return (c == u' ' || c == u'\t') && c != mSeparator; }

    bool readField(QString &value)
    {
        qsizetype start = mPos;
        while (start < mText.size() && isLeadingBlank(mText[start]))
            ++start;
        if (start < mText.size() && mText[start] == u'"') {
            mQuoteLine = mLine;
            mPos = start + 1;
            for (;;) {
                if (mPos >= mText.size()) {
                    mUnclosed = true;
                    return false;
                }
                const QChar c = mText[mPos];
                if (c == u'"') {
                    if (mPos + 1 < mText.size() && mText[mPos + 1] == u'"') {
                        value += u'"';
                        mPos += 2;
                        continue;
                    }
                    ++mPos;
                    break;
                }
                if (isLineBreak(c)) {
                    // One blank for CR LF, LF or CR, as for one line break.
                    value += u' ';
                    skipLineBreak();
                    continue;
                }
                value += c;
                ++mPos;
            }
        }
        // The unquoted field, or what follows a closing quote up to the
        // separator (blanks, as a rule), as it stands.
        const qsizetype rest = mPos;
        while (!atFieldEnd())
            ++mPos;
        value += mText.sliced(rest, mPos - rest);
        return true;
    }

    QStringView mText;
    QChar mSeparator;
    qsizetype mPos = 0;
    int mLine = 1;
    int mQuoteLine = 1;
    qsizetype mFieldCount = 0;
    bool mBlank = true;
    bool mUnclosed = false;
};

// The number of fields the heading splits into at separator.
qsizetype headingFields(QStringView text, QChar separator)
{
    CsvRecords records(text, separator);
    QStringList fields;
    records.next(fields, 0);
    return records.fieldCount();
}

// The separator that splits the heading into the expected columns.
std::optional<QChar> separatorOf(QStringView text, qsizetype expected)
{
    auto fits = [&](QChar separator) { return headingFields(text, separator) >= expected; };
    if (fits(u';'))
        return QChar(u';');
    const bool comma = fits(u',');
    const bool tab = fits(u'\t');
    if (comma != tab)
        return comma ? QChar(u',') : QChar(u'\t');
    return std::nullopt;
}

// The words a heading may use for a column: its name, then the usual others.
QStringList columnWords(const QString &column)
{
    if (column == QLatin1String("Zuname"))
        return {column, QStringLiteral("Nachname"), QStringLiteral("Familienname")};
    if (column == QLatin1String("Vorname"))
        return {column, QStringLiteral("Rufname")};
    if (column == QLatin1String("E-Mail"))
        return {column, QStringLiteral("Email")};
    return {column};
}

// The expected column a heading field names, or -1.
qsizetype namedColumn(const QString &heading, const QStringList &expected)
{
    const QString word = heading.trimmed();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        for (const QString &name : columnWords(expected[i]))
            if (word.compare(name, Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}

// Why a heading that names the columns in another order is refused; empty
// when every column it names stands at its own place.
QString misplacedColumns(const QStringList &heading, const QStringList &expected)
{
    for (qsizetype place = 0; place < heading.size(); ++place) {
        const qsizetype named = namedColumn(heading[place], expected);
        if (named < 0 || named == place)
            continue;
        const QString word = heading[place].trimmed();
        return QStringLiteral("Die Spalten der Datei stehen nicht in der erwarteten Reihenfolge: an Stelle %1 der "
                              "Kopfzeile steht \"%2\"%3. Die Spalten müssen in dieser Reihenfolge stehen: %4. Bitte "
                              "ordnen Sie die Spalten um und speichern Sie die Datei neu.")
            .arg(place + 1)
            .arg(word,
                 place < expected.size() ? QStringLiteral(", erwartet wird dort \"%1\"").arg(expected[place])
                                         : QString(),
                 expected.join(QStringLiteral("; ")));
    }
    return QString();
}

} // namespace

CsvLines csvDataLines(const QByteArray &bytes, const QStringList &expectedColumns)
{
    CsvLines result;
    const std::optional<QString> text = decodedText(bytes, result.refusal);
    if (!text)
        return result;
    if (text->trimmed().isEmpty()) {
        result.refusal = QStringLiteral("Die Datei ist leer; ihr fehlt schon die Kopfzeile.");
        return result;
    }
    const std::optional<QChar> separator = separatorOf(*text, expectedColumns.size());
    if (!separator) {
        result.refusal = QStringLiteral("Die Kopfzeile der Datei lässt sich nicht in die erwarteten %1 Spalten "
                                        "(%2) teilen. Die Spalten müssen durch Semikolon (\";\") getrennt sein.")
                             .arg(expectedColumns.size())
                             .arg(expectedColumns.join(QStringLiteral("; ")));
        return result;
    }
    CsvRecords records(*text, *separator);
    QStringList fields;
    // The heading's first columns are enough to see whether it names the
    // expected ones elsewhere.
    constexpr qsizetype kHeadingColumnsChecked = 64;
    records.next(fields, kHeadingColumnsChecked);
    if (const QString misplaced = misplacedColumns(fields, expectedColumns); !misplaced.isEmpty()) {
        result.refusal = misplaced;
        return result;
    }
    while (records.next(fields, expectedColumns.size())) {
        if (records.blank())
            continue;
        if (result.lines.size() == kMaxCsvLines) {
            result.lines.clear();
            result.refusal = QStringLiteral("Die Datei enthält mehr als %1 Zeilen; so viele Personen liest das "
                                            "Programm aus einer Datei nicht ein.")
                                 .arg(QLocale(QLocale::German).toString(kMaxCsvLines));
            return result;
        }
        result.lines << fields;
    }
    if (records.unclosedQuote()) {
        result.lines.clear();
        result.refusal = QStringLiteral("Die Datei endet in einem Feld, dessen Anführungszeichen (\") in Zeile %1 "
                                        "geöffnet und nie geschlossen wird. Die Datei ist unvollständig oder keine "
                                        "CSV-Datei.")
                             .arg(records.quoteLine());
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
    const QString shown = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Datei \"%1\" ist nicht vorhanden oder kann nicht gelesen werden. Es wurde nichts eingelesen.")
                    .arg(shown);
        return false;
    }
    const QLocale german(QLocale::German);
    auto tooLarge = [&](qint64 size) {
        error = QStringLiteral("Die Datei \"%1\" ist %2 Bytes groß. Eingelesen werden CSV-Dateien bis %3 Bytes "
                               "(%4 MB); eine Liste von Prüflingen oder Lehrern ist weit kleiner. Es wurde nichts "
                               "eingelesen.")
                    .arg(shown, german.toString(size), german.toString(kMaxCsvBytes),
                         german.toString(kMaxCsvBytes >> 20));
        return false;
    };
    if (file.size() > kMaxCsvBytes)
        return tooLarge(file.size());
    // One byte more than allowed tells a file that grew since its size was read.
    bytes = file.read(kMaxCsvBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden. Es wurde nichts eingelesen.").arg(shown);
        return false;
    }
    if (bytes.size() > kMaxCsvBytes) {
        bytes.clear();
        return tooLarge(file.size());
    }
    return true;
}

} // namespace transfer
