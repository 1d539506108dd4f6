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

// The columns a file must have, in order, as the heading names them.
QStringList candidateCsvColumns(); // Klasse, Zuname, Vorname, Geschlecht, E-Mail
QStringList teacherCsvColumns();   // Zuname, Vorname

// The data lines of an import file, or the German reason it is refused
// (refusal empty when the file was read).
struct CsvLines {
    QList<QStringList> lines;
    QString refusal;
};

// The most data lines a file may hold: as many rows as a workbook of the
// ASV-BW import may have, far more persons than any school has.
inline constexpr qsizetype kMaxCsvLines = 100000;

// Reads the file once: decodes it, splits it into records and the records
// into fields. Text comes from office suites of every age: a byte-order mark
// says UTF-8 or UTF-16 (LE or BE); without one, valid UTF-8 is UTF-8 and
// anything else Windows-1252. A file that still holds a NUL after decoding
// (UTF-16 without a mark, a binary file) is refused, as is one whose marked
// encoding is damaged. Lines end in CR LF, LF or a lone CR.
//
// Fields are read as spreadsheet programs write them: a field may stand in
// double quotes, which are not part of the value; a doubled quote inside
// stands for one, a separator inside belongs to the value, and a line break
// inside becomes a blank. A quote that opens a field and is never closed
// makes the file refused (naming the line), never read as one long value. A
// quote inside an unquoted field is an ordinary character. Each field is
// trimmed; only the first expectedColumns.size() fields of a line are kept.
// Lines with no value in any field are skipped; more than kMaxCsvLines data
// lines are refused.
//
// The first line is the heading: it is not imported, but it tells the
// separator: the semicolon when it splits the heading into the expected
// columns, else a comma or a tab when only that one does; a heading that
// splits no way is refused with a message naming the semicolon. A heading
// that names an expected column (by its name or a usual other word for it:
// Nachname or Familienname for Zuname, Rufname for Vorname, Email for E-Mail;
// case and surrounding blanks do not count) at another place than its own is
// refused with a message naming the expected order; a heading of other words
// is skipped whatever it says.
CsvLines csvDataLines(const QByteArray &bytes, const QStringList &expectedColumns);

// The persons of a file, or the refusal of csvDataLines; missing trailing
// fields count as empty.
template <typename Person>
struct CsvPersons {
    QList<Person> persons;
    QString refusal;
};
CsvPersons<CsvCandidate> READCSV(const QByteArray &bytes);
CsvPersons<CsvTeacher> READCSV_L(const QByteArray &bytes);

// The largest CSV file read (4 MiB): a school's list of 2,000 candidates
// with a few dozen columns is well below 1 MiB.
inline constexpr qint64 kMaxCsvBytes = qint64(4) << 20;

// Reads the whole file; false with a German text when it is gone, unreadable
// or larger than kMaxCsvBytes (the text then names the file and its size; such
// a file is refused by its size, not read), so the run can say so instead of
// importing nothing silently.
bool readCsvFile(const QString &fileName, QByteArray &bytes, QString &error);

} // namespace transfer
