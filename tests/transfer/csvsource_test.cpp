#include "transfer/csvsource.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using transfer::CsvCandidate;
using transfer::CsvTeacher;

namespace {

const QByteArray kHeading = "Klasse;Zuname;Vorname;Geschlecht;E-Mail\n";

QByteArray utf16(const QString &text, bool bigEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

} // namespace

TEST(CsvSource, CandidateLines)
{
    const QString umlauts = QString::fromUtf8("Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n9a;Müller;Şahin;w;\r\n");
    const QList<CsvCandidate> muellerSahin = {{"9a", QString::fromUtf8("Müller"), QString::fromUtf8("Şahin"), "w", 1, ""}};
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
        {"quotes stay literal, no quoting of separators", kHeading + "\"9a\";\"Ab;c\";X;m;\n",
         {{"\"9a\"", "\"Ab", "c\"", "", 0, "m"}}},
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const transfer::CsvPersons<CsvCandidate> read = transfer::READCSV(c.bytes);
        EXPECT_TRUE(read.persons.isEmpty());
        EXPECT_TRUE(read.refusal.contains(QString::fromUtf8(c.reason))) << read.refusal.toStdString();
    }
}

TEST(CsvSource, TeacherLines)
{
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
    EXPECT_FALSE(transfer::readCsvFile(QString(), bytes, error));
    EXPECT_FALSE(transfer::readCsvFile(dir.path(), bytes, error));
}
