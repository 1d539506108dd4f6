/*
 * Turns the chosen candidates into a control file for the word processor and reads such files
 * back. MSWORD_PRUEF drives the writing side: it refills the merge table from the candidates, puts
 * the same school values into every record and hands the open table to writeControlFile, which
 * formats each field with controlFileValue. The table must be filled and committed before the
 * export starts, because the export walks that table and not the candidates. readControlFile
 * undoes the quoting with a small character scanner and leaves all values as text.
 */
#include "mergedata.h"

#include "data/mergedatalayout.h"
#include "domain/classlookups.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/cp1252.h"
#include "platform/system/decimalrounding.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"
#include "settings/inifile.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace domain {

namespace {

const QString kCandidateTable = QStringLiteral("QVPW_HS.dbf");
constexpr int kTextLimit = 255;

QString quoted(const QString &text)
{
    QString value = text;
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The school fields and the keys of section Setup they come from, in the
// order in which they are written.
struct SchoolField {
    const char *field;
    const char *key;
};
// MSWORD_PRUEF reads the values in this order and pairs them with the fields by index, so both of
// its loops depend on this one array.
const SchoolField kSchoolFields[] = {
    {"SCHULNAME1", "Schulname1"}, {"SCHULNAME2", "Schulname2"}, {"PR_VORSITZ", "Vorsitz"},
    {"SCHULLEIT", "Schulleiter"}, {"ZEUG_DATUM", "Zeugnisdatum"}, {"ORT_DATUM", "OrtDatum"},
    {"SCHULJAHR", "Schuljahr"},
};

// Opens the mail-merge data file for our sole use, creating it from its
// layout when it is missing.
std::unique_ptr<dbf::DBSERVER> openMergeData(const QString &userFolder)
{
    if (userFolder.isEmpty())
        return nullptr;
    const QString path = pathresolver::resolveIn(userFolder, QString::fromLatin1(kMergeDataFile));
    if (!pathresolver::exists(path)) {
        if (dbf::DBCREATE(path, data::GETSTRUCTURE(QString::fromLatin1(data::kMergeDataName))))
            return nullptr;
    }
    auto server = std::make_unique<dbf::DBSERVER>(path, false, false);
    if (!server->USED())
        return nullptr;
    return server;
}

} // namespace

dbf::RecordPredicate markedCandidates()
{
    return [](const dbf::DBSERVER &server) {
        return server.FIELDGET(QStringLiteral("MERKER")).toString().trimmed() == QLatin1String("X");
    };
}

QString controlFileValue(QChar type, int decimals, const QVariant &value)
{
    switch (type.toUpper().unicode()) {
    case u'C':
        // The cut to 255 characters comes before the trimming, so blanks that end up last through
        // the cut are removed as well.
        return quoted(dbf::xbase::rtrim(value.toString().left(kTextLimit)).toString());
    case u'M':
        return quoted(dbf::xbase::rtrim(value.toString()).toString());
    case u'N':
    case u'F': {
        const double number = value.isValid() ? value.toDouble() : 0.0;
        // The digits the field holds, never "-0,0".
        const std::optional<decimalrounding::Digits> digits = decimalrounding::round(number, decimals);
        if (!digits)
            return QString::number(number, 'f', decimals);
        // Sign and digits are put together by hand to get the decimal comma: -2.7 with one decimal
        // becomes -2,7, and with no decimals the comma is left out.
        QString text = (digits->negative ? QStringLiteral("-") : QString()) + digits->integerPart;
        if (decimals > 0)
            text += QLatin1Char(',') + digits->decimalPart;
        return text;
    }
    case u'D':
        return quoted(dateText(value.toDate()));
    case u'L':
        return quoted(value.isValid() && value.toBool() ? QStringLiteral("wahr") : QStringLiteral("falsch"));
    default:
        // An empty value still takes its place between the separators, so later columns stay under
        // their names.
        return QString();
    }
}

bool writeControlFile(dbf::DBSERVER &server, const QString &path, const std::function<void(int)> &progress,
                      QString *error)
{
    auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // QSaveFile writes to a temporary file and replaces path in commit(), so each early return
    // below drops the partial output.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("Die Steuerdatei %1 kann nicht angelegt werden: %2").arg(path, systemerror::text(file)));
    const int count = server.FCOUNT();
    QStringList names;
    QList<QChar> types;
    QList<int> decimals;
    for (int i = 1; i <= count; ++i) {
        names.append(server.FIELDNAME(i));
        const QString type = server.FIELDINFO(dbf::DBS_TYPE, i).toString();
        types.append(type.isEmpty() ? QChar() : type.at(0));
        decimals.append(server.FIELDINFO(dbf::DBS_DEC, i).toInt());
    }
    auto writeLine = [&](const QStringList &values) {
        const QByteArray bytes = cp1252::encode(values.join(QLatin1Char(';'))) + "\r\n";
        return file.write(bytes) == bytes.size();
    };
    if (!writeLine(names))
        return failed(QStringLiteral("Die Steuerdatei %1 kann nicht geschrieben werden: %2").arg(path, systemerror::text(file)));
    int k = 0;
    // ok holds the result of the latest move, so it is tested at the top of the body, before a
    // field is read.
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return failed(QStringLiteral("Die Daten für die Steuerdatei können nicht gelesen werden."));
        ++k;
        if (progress)
            progress(k);
        QStringList values;
        values.reserve(count);
        for (int i = 1; i <= count; ++i)
            values.append(controlFileValue(types.at(i - 1), decimals.at(i - 1), server.FIELDGET(i)));
        if (!writeLine(values))
            return failed(
                QStringLiteral("Die Steuerdatei %1 kann nicht geschrieben werden: %2").arg(path, systemerror::text(file)));
    }
    // Errors that show up late, when buffered data is flushed, surface here, so the result of
    // commit() has to be checked.
    if (!file.commit())
        return failed(QStringLiteral("Die Steuerdatei %1 kann nicht gespeichert werden: %2").arg(path, systemerror::text(file)));
    return true;
}

bool MSWORD_PRUEF(const QString &controlFile, const dbf::RecordPredicate &filter, const QString &dataFolder,
                  const QString &userFolder)
{
    if (!data::usableDataFolder(dataFolder, QStringLiteral("MSWORD_PRUEF"), kCandidateTable))
        return false;
    std::unique_ptr<dbf::DBSERVER> merge = openMergeData(userFolder);
    if (!merge)
        return false;
    {
        dbf::DBSERVER candidates(pathresolver::resolveIn(dataFolder, kCandidateTable), true, true);
        // The filter has to be in place before the merge table is emptied and filled, since it
        // decides which records are copied; if it is refused, the old merge records stay.
        if (!candidates.USED() || !candidates.SETFILTER(filter))
            return false;
        if (!merge->ZAP() || !merge->APPENDDB(candidates) || !merge->COMMIT())
            return false;
    }

    const INIFILE settings(pathresolver::resolveIn(dataFolder, QStringLiteral("qvpw_hs.ini")));
    QStringList header;
    for (const SchoolField &field : kSchoolFields)
        header.append(settings.GETSTRING(QStringLiteral("Setup"), QString::fromLatin1(field.key)));

    // This pass also counts the records, which the progress window needs for its percentage.
    int count = 0;
    for (bool ok = merge->GOTOP(); !merge->ISEOF(); ok = merge->SKIP()) {
        if (!ok)
            return false;
        for (int i = 0; i < header.size(); ++i) {
            if (!merge->FIELDPUT(QString::fromLatin1(kSchoolFields[i].field), header.at(i)).isValid())
                return false;
        }
        ++count;
    }
    if (!merge->COMMIT())
        return false;

    UserInterface &ui = UserInterface::current();
    ui.progressStart(QStringLiteral("Steuerdatei für den Serienbrief"), QString(), false);
    const bool written = writeControlFile(*merge, controlFile, [&](int k) {
        // With 8 records, record 3 shows 3 * 100 / 8 = 37 percent; the test on count avoids a
        // division by zero.
        ui.progressUpdate(count > 0 ? std::min(100, k * 100 / count) : 100,
                          QStringLiteral("Aktueller Datensatz : ") + QString::number(k));
    });
    ui.progressFinish();
    // The table is closed even after a failed export, hence the two separate results; a failed
    // close makes the whole call fail.
    const bool closed = merge->CLOSE();
    return written && closed;
}

bool readControlFile(const QString &path, ControlFileData &data, QString *error, qint64 maxBytes)
{
    data = ControlFileData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Seriendruckdaten %1 können nicht gelesen werden.").arg(path);
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("Die Seriendruckdaten %1 sind zu groß.").arg(path);
        return false;
    }
    const QString text = cp1252::decode(file.readAll());
    QList<QStringList> lines;
    QStringList line;
    QString value;
    bool quoted = false;
    bool lineHasContent = false;
    // Two states: inside quotes separators and line breaks are plain text, outside them they end a
    // value or a line. The input "a;b";c gives the two values a;b and c.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote and both characters are consumed, so "a""b"
                // gives a"b; a single one ends the quoted part.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    value += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                value += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            lineHasContent = true;
        } else if (c == u';') {
            line.append(value);
            value.clear();
            lineHasContent = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            // Blank lines are skipped, but a line holding just "" is kept as one empty value, and
            // a; gives two values, the second one empty.
            if (lineHasContent || !value.isEmpty()) {
                line.append(value);
                lines.append(line);
            }
            line.clear();
            value.clear();
            lineHasContent = false;
        } else {
            value += c;
            lineHasContent = true;
        }
    }
    // The last line may lack its line break. An unclosed quote also ends here, with the rest of
    // the text as one value.
    if (lineHasContent || !value.isEmpty()) {
        line.append(value);
        lines.append(line);
    }
    // An empty file is no error: fields and records both stay empty.
    if (lines.isEmpty())
        return true;
    for (const QString &name : lines.takeFirst())
        data.fields.append(name.trimmed());
    // Each record keeps the number of values its line had, which may differ from the number of
    // fields, so check the length before indexing.
    data.records = lines;
    return true;
}

} // namespace domain
