#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace transfer {

// One person line of an import file, as the readers put it into the tables.
struct CsvCandidate {
    QString klasse;
    QString zuname;
    QString vorname;
    QString geschlecht; // "w", "m", "d", "o" or empty
    int sex = 0;        // 1, 0, 2, 3; 0 for an unknown code
    QString email;
    bool operator==(const CsvCandidate &) const = default;
};

struct CsvTeacher {
    QString zuname;
    QString vorname;
    bool operator==(const CsvTeacher &) const = default;
};

// Sex code by its first letter, case ignored ("weiblich" is W, "divers" D).
void sexFromCode(const QString &code, QString &geschlecht, int &sex);

// The data lines of a semicolon-separated file: the header line dropped,
// empty lines skipped, each field trimmed; quotes stay part of the value.
// Spreadsheet programs on Linux write UTF-8, older ones Windows-1252: a
// byte-order mark or valid UTF-8 is read as UTF-8, anything else as 1252.
QList<QStringList> csvDataLines(const QByteArray &bytes);

// The persons of a file; missing trailing fields count as empty.
QList<CsvCandidate> READCSV(const QByteArray &bytes);
QList<CsvTeacher> READCSV_L(const QByteArray &bytes);

// Reads the whole file; false with a German text when it is gone or
// unreadable, so the run can say so instead of importing nothing silently.
bool readCsvFile(const QString &fileName, QByteArray &bytes, QString &error);

} // namespace transfer
