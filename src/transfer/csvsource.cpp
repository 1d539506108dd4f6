#include "transfer/csvsource.h"

#include "platform/system/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

QList<QStringList> csvDataLines(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = cp1252::decode(bytes);
    }
    QList<QStringList> lines;
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 1; i < raw.size(); ++i) {
        QString line = raw[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(u';');
        for (QString &f : fields)
            f = f.trimmed();
        lines << fields;
    }
    return lines;
}

namespace {
QString field(const QStringList &fields, int index)
{
    return index < fields.size() ? fields[index] : QString();
}
} // namespace

QList<CsvCandidate> READCSV(const QByteArray &bytes)
{
    QList<CsvCandidate> result;
    for (const QStringList &f : csvDataLines(bytes)) {
        CsvCandidate c;
        c.klasse = field(f, 0);
        c.zuname = field(f, 1);
        c.vorname = field(f, 2);
        sexFromCode(field(f, 3), c.geschlecht, c.sex);
        c.email = field(f, 4);
        result << c;
    }
    return result;
}

QList<CsvTeacher> READCSV_L(const QByteArray &bytes)
{
    QList<CsvTeacher> result;
    for (const QStringList &f : csvDataLines(bytes))
        result << CsvTeacher{field(f, 0), field(f, 1)};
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
