/*
 * Runs byte strings through the candidate reader READCSV and the teacher reader READCSV_L and
 * compares the persons or the German refusal that come back. Most tests walk a table of named
 * cases, building each file in memory from a heading, rows and an encoding. The cases expect
 * either persons with an empty refusal, or a refusal with no persons at all. The step before
 * parsing, readCsvFile, is tested on real paths, and there the growth of the process's memory,
 * read from /proc, shows whether a file was loaded. Those measurements need Linux.
 */
#include "transfer/csvsource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using transfer::CsvCandidate;
using transfer::CsvTeacher;

namespace {

// Ends in a bare LF, so rows appended to it are LF files unless a case writes its own CRLF. It is
// a QByteArray, so raw Windows-1252 bytes such as \xE4 can be appended without being converted.
const QByteArray kHeading = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n";

// Encodes by hand instead of using Qt's converter, so that byte order and mark can be chosen
// separately and files without a mark can be made for the refusal cases.
QByteArray utf16(const QString &text, bool bigEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        // The explicit length of 1 is needed because the high byte of an ASCII letter is 0, which
        // would end a C string. For ü (U+00FC) little endian gives FC 00 and big endian 00 FC.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

} // namespace

TEST(CsvSource, CandidateLines)
{
    const QString umlauts = QString::fromUtf8("Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n9a;Müller;Şahin;w;\r\n");
    // The values are class, surname, first name, sex letter, sex number and e-mail. In the cases
    // below m gives 0, w 1, d 2 and o 3. An unknown sex also gives 0, so only the empty letter
    // tells it from m.
    const QList<CsvCandidate> muellerSahin = {{"9a", QString::fromUtf8("Müller"), QString::fromUtf8("Şahin"), "w", 1, ""}};
    // In the row with doubled quotes, O"Neil keeps its quote because the field does not begin with
    // one. The sex field """m""" decodes to "m" with the quotes still around it; it then starts
    // with a quote instead of a letter, so the sex comes out empty with number 0. A quoted w
    // followed by CR still gives w, since the line break becomes a blank.
    const struct { const char *name; QByteArray bytes; QList<CsvCandidate> expected; } cases[] = {
        {"header only", "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n", {}},
        {"full line", kHeading + "10a;Muster;Anna;w;anna@example.org\n",
         {{"10a", "Muster", "Anna", "w", 1, "anna@example.org"}}},
        {"blanks around separators", kHeading + " 9a ; Meier ; Tom ; M ;  \r\n",
         {{"9a", "Meier", "Tom", "m", 0, ""}}},
        {"sex codes by prefix", kHeading + "9a;A;B;divers\n9a;C;D;x\n9a;E;F;weiblich\n9a;G;H;o\n9a;I;J;\n",
         {{"9a", "A", "B", "d", 2, ""}, {"9a", "C", "D", "", 0, ""}, {"9a", "E", "F", "w", 1, ""},
          {"9a", "G", "H", "o", 3, ""}, {"9a", "I", "J", "", 0, ""}}},
        {"short and empty lines", kHeading + "\n9b;Kurz\n   \n", {{"9b", "Kurz", "", "", 0, ""}}},
        // Quotes as spreadsheet programs write them.
        {"all fields quoted, no sex", QString::fromUtf8("\"Klasse\";\"Zuname\";\"Vorname\";\"Geschlecht\";\"E-Mail\"\r\n"
                                                       "\"9'a\";\"Özdemir\";\"Ayşe\";\"\";\"\"\r\n").toUtf8(),
         {{"9'a", QString::fromUtf8("Özdemir"), QString::fromUtf8("Ayşe"), "", 0, ""}}},
        {"quoted semicolon", kHeading + "9a;\"Ab;c\";X;m;\n", {{"9a", "Ab;c", "X", "m", 0, ""}}},
        {"quoted comma in a comma file", "Klasse,Zuname,Vorname,Geschlecht,E-Mail\n9a,\"Braun, Ida\",Eva,w,\n",
         {{"9a", "Braun, Ida", "Eva", "w", 1, ""}}},
        {"quoted line breaks become blanks", kHeading + "9a;\"Braun\r\nIda\";\"Anna\nLena\";\"w\r\";\n9b;B;C;m;\n",
         {{"9a", "Braun Ida", "Anna Lena", "w", 1, ""}, {"9b", "B", "C", "m", 0, ""}}},
        {"doubled quotes, quotes inside a value, blanks around quotes",
         kHeading + " \"9a\" ; \"O\"\"Neil\" ;O\"Neil;\"\"\"m\"\"\";\n",
         {{"9a", "O\"Neil", "O\"Neil", "", 0, ""}}},
        {"lines without any value", kHeading + ";;;;\n\"\";\" \";;;\n9a;A;B;m;\n", {{"9a", "A", "B", "m", 0, ""}}},
        // A heading of other words is no order to check.
        {"heading with words of its own", "Kl.;Name;Vor;G;Mail\n9a;A;B;m;\n", {{"9a", "A", "B", "m", 0, ""}}},
        {"heading with the other words in place", "klasse ; NACHNAME ;Rufname;Geschlecht; email \n9a;A;B;m;\n",
         {{"9a", "A", "B", "m", 0, ""}}},
        {"heading with more columns than needed", "K;Z;V;G;E;Bemerkung\n9a;A;B;m;;frei\n", {{"9a", "A", "B", "m", 0, ""}}},
        // The office suite's default separator, and its tab-separated text.
        {"comma", "Klasse,Zuname,Vorname,Geschlecht,E-Mail\n9c,Yilmaz,Deniz,m,d@example.org\n",
         {{"9c", "Yilmaz", "Deniz", "m", 0, "d@example.org"}}},
        {"tab", "Klasse\tZuname\tVorname\tGeschlecht\tE-Mail\n9c\tYilmaz\tDeniz, Can\tm\t\n",
         {{"9c", "Yilmaz", "Deniz, Can", "m", 0, ""}}},
        {"semicolon wins over commas in the heading", "Klasse;Zuname, Name;Vorname;Geschlecht;E-Mail\n9c;A,B;C;w;\n",
         {{"9c", "A,B", "C", "w", 1, ""}}},
        // Encodings: a byte-order mark decides, else valid UTF-8, else Windows-1252.
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + umlauts.toUtf8(), muellerSahin},
        {"UTF-8 without mark", kHeading + "9a;J\xC3\xA4ger;\xC3\x96zlem;W\n",
         {{"9a", QString::fromUtf8("Jäger"), QString::fromUtf8("Özlem"), "w", 1, ""}}},
        {"Windows-1252", kHeading + "9a;J\xE4ger;\xD6zlem;W\n",
         {{"9a", QString::fromUtf8("Jäger"), QString::fromUtf8("Özlem"), "w", 1, ""}}},
        {"UTF-16 LE with mark", utf16(umlauts, false, true), muellerSahin},
        {"UTF-16 BE with mark", utf16(umlauts, true, true), muellerSahin},
        // Line ends of old Macs.
        {"CR only", "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r9a;A;B;w;\r9b;C;D;m;\r",
         {{"9a", "A", "B", "w", 1, ""}, {"9b", "C", "D", "m", 0, ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const transfer::CsvPersons<CsvCandidate> read = transfer::READCSV(c.bytes);
        // A null and an empty QString compare equal, so either counts as no refusal. The text is
        // printed on failure because it says why the reader gave up.
        EXPECT_EQ(read.refusal, QString()) << read.refusal.toStdString();
        EXPECT_EQ(read.persons, c.expected);
    }
}

// Files that would otherwise become garbage in the tables: refused with a
// German reason, nothing read.
TEST(CsvSource, RefusedFiles)
{
    const QString text = QString::fromUtf8("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;Müller;Anna;w;\n");
    const struct { const char *name; QByteArray bytes; const char *reason; } cases[] = {
        {"empty file", "", "leer"},
        {"blank file", " \r\n\n", "leer"},
        {"separator splits the heading nowhere", "Klasse|Zuname|Vorname|Geschlecht|E-Mail\n9a|A|B|w|\n",
         "Semikolon (\";\")"},
        {"too few columns", "Klasse;Zuname\n9a;A\n", "5 Spalten (Klasse; Zuname; Vorname; Geschlecht; E-Mail)"},
        {"comma and tab both split the heading", "K,Z,V,G,E\tK\tZ\tV\tG\n9a,A\n", "Semikolon"},
        {"UTF-16 LE without mark", utf16(text, false, false), "Null-Zeichen"},
        {"UTF-16 BE without mark", utf16(text, true, false), "Null-Zeichen"},
        {"NUL in a UTF-8 file", QByteArray("Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;A\0B;C;w;\n", 52), "Null-Zeichen"},
        {"UTF-16 with an odd byte", utf16(text, false, true) + "x", "beschädigt"},
        {"UTF-8 mark before invalid UTF-8", "\xEF\xBB\xBF" "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n9a;M\xFCller;A;w;\n",
         "beschädigt"},
        {"a quote never closed", kHeading + "9a;A;B;w;\n9a;\"Braun;Ida;w;\n9b;X;Y;m;\n", "in Zeile 3 geöffnet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const transfer::CsvPersons<CsvCandidate> read = transfer::READCSV(c.bytes);
        EXPECT_TRUE(read.persons.isEmpty());
        // Only a telling part of the message is compared, so the wording around it may change
        // without breaking the case.
        EXPECT_TRUE(read.refusal.contains(QString::fromUtf8(c.reason))) << read.refusal.toStdString();
    }
}

TEST(CsvSource, TeacherLines)
{
    // A third column is dropped, blanks around a name are cut, an empty line is skipped, and a
    // line with only a surname still gives a teacher with an empty first name.
    const struct { const char *name; QByteArray bytes; QList<CsvTeacher> expected; } cases[] = {
        {"semicolon", "Zuname;Vorname\nSchmidt;Eva\n\n M\xC3\xBCller ;Jan;extra\nSolo\n",
         {{"Schmidt", "Eva"}, {QString::fromUtf8("Müller"), "Jan"}, {"Solo", ""}}},
        {"comma", "Zuname,Vorname\r\nSchmidt,Eva\r\n", {{"Schmidt", "Eva"}}},
        {"tab", "Zuname\tVorname\nSchmidt\tEva\n", {{"Schmidt", "Eva"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const transfer::CsvPersons<CsvTeacher> read = transfer::READCSV_L(c.bytes);
        EXPECT_EQ(read.refusal, QString());
        EXPECT_EQ(read.persons, c.expected);
    }
    // A blank is no separator, so this heading has one column where two are needed. The refusal
    // must name the teachers' two columns, not the candidates' five.
    const transfer::CsvPersons<CsvTeacher> oneColumn = transfer::READCSV_L("Name\nSchmidt Eva\n");
    EXPECT_TRUE(oneColumn.persons.isEmpty());
    EXPECT_TRUE(oneColumn.refusal.contains(QStringLiteral("2 Spalten (Zuname; Vorname)"))) << oneColumn.refusal.toStdString();
}

TEST(CsvSource, VanishedFileIsAReadingFailure)
{
    QTemporaryDir dir;
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(transfer::readCsvFile(dir.filePath(QStringLiteral("weg.csv")), bytes, error));
    EXPECT_TRUE(error.contains(QStringLiteral("nicht vorhanden"))) << error.toStdString();
    // An empty path and a folder must fail like the missing file above. Their wording is left
    // open; only the return value is fixed.
    EXPECT_FALSE(transfer::readCsvFile(QString(), bytes, error));
    EXPECT_FALSE(transfer::readCsvFile(dir.path(), bytes, error));
}

// A heading that names the expected columns in another order would put the
// surname into the class of every pupil: refused, naming the order.
TEST(CsvSource, HeadingInAnotherOrderIsRefused)
{
    const QString candidateOrder = QStringLiteral("Klasse; Zuname; Vorname; Geschlecht; E-Mail");
    // A heading is refused at the first place holding a word that belongs to another column;
    // unknown words are passed over. In "Nr;Klasse;..." the unknown Nr at place 1 is ignored and
    // Klasse at place 2 is reported. With a known word at place 6, behind the five columns,
    // nothing is expected there, so the sentence ends after the word found.
    const struct {
        const char *name;
        QByteArray heading;
        bool teachers;
        const char *says;
    } cases[] = {
        {"surname first", "Zuname;Vorname;Klasse;Geschlecht;E-Mail", false,
         "an Stelle 1 der Kopfzeile steht \"Zuname\", erwartet wird dort \"Klasse\""},
        {"first name and surname swapped", "Klasse;Vorname;Zuname;Geschlecht;E-Mail", false, "an Stelle 2"},
        {"Nachname for Zuname", "Klasse;Vorname;Nachname;Geschlecht;E-Mail", false, "\"Vorname\""},
        {"Familienname for Zuname", "Familienname;Klasse;Vorname;Geschlecht;E-Mail", false, "\"Familienname\""},
        {"Rufname for Vorname", "Klasse;Zuname;Geschlecht;Rufname;E-Mail", false, "an Stelle 3"},
        {"other case and blanks", " zuname ;KLASSE;vorname;geschlecht;e-mail", false, "an Stelle 1"},
        {"quoted heading", "\"Klasse\";\"Zuname\";\"Vorname\";\"E-Mail\";\"Geschlecht\"", false, "an Stelle 4"},
        {"a number column before the class", "Nr;Klasse;Zuname;Vorname;Geschlecht;E-Mail", false, "an Stelle 2"},
        {"a column named again behind the others", "Klasse;Name;Vorname;Geschlecht;E-Mail;Zuname", false,
         "an Stelle 6 der Kopfzeile steht \"Zuname\". Die Spalten"},
        {"teachers first name first", "Vorname;Zuname", true, "Reihenfolge stehen: Zuname; Vorname."},
        {"teachers Rufname first", "Rufname,Nachname", true, "an Stelle 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One row serves both readers and all the headings, even the comma heading, because the
        // heading alone has to cause the refusal.
        const QByteArray file = c.heading + "\n9a;Braun;Ida;w;\n";
        const QString refusal =
            c.teachers ? transfer::READCSV_L(file).refusal : transfer::READCSV(file).refusal;
        EXPECT_TRUE(refusal.contains(QStringLiteral("nicht in der erwarteten Reihenfolge"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << refusal.toStdString();
        // The teachers' refusal lists its own shorter order, so the candidates' list of columns is
        // looked for only in the candidates' messages.
        if (!c.teachers) {
            EXPECT_TRUE(refusal.contains(candidateOrder)) << refusal.toStdString();
        }
        EXPECT_TRUE(c.teachers ? transfer::READCSV_L(file).persons.isEmpty() : transfer::READCSV(file).persons.isEmpty());
    }
    // The counterpart to the refusals: the same other words, Nachname and Rufname, are accepted
    // when they stand in the right places.
    const transfer::CsvPersons<CsvTeacher> inPlace = transfer::READCSV_L("Nachname;Rufname\nSchmidt;Eva\n");
    EXPECT_EQ(inPlace.refusal, QString());
    EXPECT_EQ(inPlace.persons, (QList<CsvTeacher>{{"Schmidt", "Eva"}}));
}

TEST(CsvSource, AFileOfMoreLinesThanAnySchoolHasIsRefused)
{
    QByteArray lines = kHeading;
    // Four bytes a line are more than the three that "9a" and its LF take, so the loop appends
    // without growing the buffer again.
    lines.reserve(lines.size() + 4 * (transfer::kMaxCsvLines + 1));
    for (qsizetype i = 0; i < transfer::kMaxCsvLines; ++i)
        lines += "9a\n";
    const transfer::CsvPersons<CsvCandidate> most = transfer::READCSV(lines);
    EXPECT_EQ(most.refusal, QString());
    // The heading does not count towards the bound: exactly kMaxCsvLines rows are read, each a
    // person with nothing but a class. One row more refuses the whole file instead of cutting it
    // off.
    EXPECT_EQ(most.persons.size(), transfer::kMaxCsvLines);
    const transfer::CsvPersons<CsvCandidate> more = transfer::READCSV(lines + "9b\n");
    EXPECT_TRUE(more.persons.isEmpty());
    EXPECT_TRUE(more.refusal.contains(QStringLiteral("mehr als 100.000 Zeilen"))) << more.refusal.toStdString();
}

namespace {

// The peak of the process's resident memory in KiB since the last reset.
long peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   12345 kB". Dropping the six characters of the label, trimming
    // and taking the part before the next blank leaves the number. Without such a line the result
    // is -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Gives the memory resident now, not the peak, and serves as the base from which growth is
// counted. It also returns -1 when the value cannot be had.
long residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool resetPeak()
{
    // Writing 5 here makes Linux set the peak back to the memory resident now. The byte is
    // buffered and reaches the kernel when the QFile closes on return, before the caller takes its
    // first measure.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// A file over the bound is refused by its size, naming the file and the
// size, without being read: the memory of the process does not grow by it.
TEST(CsvSource, AFileOverTheBoundIsRefusedWithoutReadingIt)
{
    QTemporaryDir dir;
    // One file exactly at the bound, one a single byte over it and one far over it. The first must
    // be read, which fixes the bound as inclusive.
    const struct { const char *name; qint64 size; } files[] = {
        {"gerade.csv", transfer::kMaxCsvBytes},
        {"knapp.csv", transfer::kMaxCsvBytes + 1},
        {"riesig.csv", qint64(150) << 20},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHeading);
        ASSERT_TRUE(file.resize(f.size)); // sparse: no disk space spent
        file.close();

        // The order matters: reset the peak, note the current memory, read, then take the peak.
        // Without the reset, an earlier test's larger peak would count as growth here.
        ASSERT_TRUE(resetPeak()) << "the kernel lets a process reset its memory peak";
        const long before = residentKib();
        QByteArray bytes;
        QString error;
        const bool read = transfer::readCsvFile(path, bytes, error);
        const long peak = peakResidentKib();
        // Catches the -1 of a failed measurement, which would otherwise enter the subtraction as a
        // number.
        ASSERT_GT(before, 0);
        ASSERT_GE(peak, before);
        const long grown = peak - before;
        if (f.size <= transfer::kMaxCsvBytes) {
            EXPECT_TRUE(read) << error.toStdString();
            EXPECT_EQ(bytes.size(), f.size);
            // The measure sees a file that is read.
            EXPECT_GE(grown, (f.size >> 10) - 64);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(f.name)))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLocale(QLocale::German).toString(f.size) + QStringLiteral(" Bytes groß")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("bis 4.194.304 Bytes (4 MB)"))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("Es wurde nichts eingelesen.")));
        // Even the file one byte over the bound would add about 4096 KiB if it were loaded, so
        // half of that separates a refusal by size from a refusal after reading.
        EXPECT_LT(grown, 2048) << "KiB more resident memory for a refused file of " << f.size << " bytes";
    }
}

// A school's list of 2,000 candidates, with the columns a spreadsheet adds,
// lies far below the bound and is read whole.
TEST(CsvSource, ASchoolsListFitsEasily)
{
    QByteArray file = "Klasse;Zuname;Vorname;Geschlecht;E-Mail;Straße;Ort;Telefon;Bemerkung\r\n";
    for (int i = 0; i < 2000; ++i)
        file += "\"10" + QByteArray(1, char('a' + i % 6)) + "\";\"Familienname" + QByteArray::number(i)
            + "\";\"Vorname Zweitname\";w;vorname.familienname" + QByteArray::number(i)
            + "@schule.example.org;\"Hauptstraße 123\";\"Stuttgart-Bad Cannstatt\";0711 1234567;\"frei, mit Komma\"\r\n";
    // Keeps a factor of ten between a large real list and the bound, so lowering the bound too far
    // fails here.
    EXPECT_LT(file.size() * 10, transfer::kMaxCsvBytes);
    const transfer::CsvPersons<CsvCandidate> read = transfer::READCSV(file);
    EXPECT_EQ(read.refusal, QString());
    ASSERT_EQ(read.persons.size(), 2000);
    EXPECT_EQ(read.persons.last(), (CsvCandidate{"10b", "Familienname1999", "Vorname Zweitname", "w", 1,
                                                "vorname.familienname1999@schule.example.org"}));
}
