#include "transfer/csvsource.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using transfer::CsvCandidate;
using transfer::CsvTeacher;

TEST(CsvSource, CandidateLines)
{
    const struct { const char *name; QByteArray bytes; QList<CsvCandidate> expected; } cases[] = {
        {"header only", "Klasse;Zuname;Vorname;Geschlecht;E-Mail\r\n", {}},
        {"full line", "h\n10a;Muster;Anna;w;anna@example.org\n",
         {{"10a", "Muster", "Anna", "w", 1, "anna@example.org"}}},
        {"blanks around separators", "h\r\n 9a ; Meier ; Tom ; M ;  \r\n",
         {{"9a", "Meier", "Tom", "m", 0, ""}}},
        {"sex codes by prefix", "h\n9a;A;B;divers\n9a;C;D;x\n9a;E;F;weiblich\n9a;G;H;o\n9a;I;J;\n",
         {{"9a", "A", "B", "d", 2, ""}, {"9a", "C", "D", "", 0, ""}, {"9a", "E", "F", "w", 1, ""},
          {"9a", "G", "H", "o", 3, ""}, {"9a", "I", "J", "", 0, ""}}},
        {"short and empty lines", "h\n\n9b;Kurz\n   \n", {{"9b", "Kurz", "", "", 0, ""}}},
        {"quotes stay literal, no quoting of separators", "h\n\"9a\";\"Ab;c\";X;m;\n",
         {{"\"9a\"", "\"Ab", "c\"", "", 0, "m"}}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBFh\n9a;M\xC3\xBCller;\xC5\x9E" "ahin;w;\n",
         {{"9a", QString::fromUtf8("Müller"), QString::fromUtf8("Şahin"), "w", 1, ""}}},
        {"UTF-8 without mark", "h\n9a;J\xC3\xA4ger;\xC3\x96zlem;W\n",
         {{"9a", QString::fromUtf8("Jäger"), QString::fromUtf8("Özlem"), "w", 1, ""}}},
        {"Windows-1252", "h\n9a;J\xE4ger;\xD6zlem;W\n",
         {{"9a", QString::fromUtf8("Jäger"), QString::fromUtf8("Özlem"), "w", 1, ""}}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transfer::READCSV(c.bytes), c.expected) << c.name;
}

TEST(CsvSource, TeacherLines)
{
    EXPECT_EQ(transfer::READCSV_L("Zuname;Vorname\nSchmidt;Eva\n\n M\xC3\xBCller ;Jan;extra\nSolo\n"),
              QList<CsvTeacher>({{"Schmidt", "Eva"}, {QString::fromUtf8("Müller"), "Jan"}, {"Solo", ""}}));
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
