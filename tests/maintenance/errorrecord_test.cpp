/*
 * Checks how ERRORMESSAGE turns an ErrorRecord into text: a heading, then CRLF-terminated lines in
 * a fixed order for the fields that apply. record() sets the generic code and the description, and
 * a test fills further fields before the call. Most comparisons take the whole string, so blanks,
 * order and line ends are part of the contract.
 */
#include "maintenance/errorrecord.h"

#include <gtest/gtest.h>

namespace {

ErrorRecord record(int genCode, const QString &description)
{
    ErrorRecord e;
    e.GENCODE = genCode;
    e.DESCRIPTION = description;
    return e;
}

} // namespace

TEST(ErrorMessage, GenericCodeZeroPutsTheDescriptionIntoTheHeading)
{
    // With code 0 the description serves as the heading and returns in the closing line; the
    // separate description line that other codes print is absent.
    const QString text = ERRORMESSAGE(record(0, QStringLiteral("Etwas ging schief")));
    EXPECT_EQ(text, QStringLiteral("Fehlermeldung: Etwas ging schief\r\nErläuterung: Etwas ging schief\r\n"));
}

TEST(ErrorMessage, GenericCodeTextInUpperCaseThenDescriptionOnItsOwnLine)
{
    const QString text = ERRORMESSAGE(record(GenCode::Open, QStringLiteral("Zugriff verweigert")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Fehlermeldung: FEHLER BEIM ÖFFNEN\r\nZugriff verweigert\r\n")));
}

TEST(ErrorMessage, WarningHeadingHasTwoBlanks)
{
    ErrorRecord e = record(GenCode::Write, QString());
    e.SEVERITY = 1;
    // The empty description yields neither a line of its own nor a closing Erläuterung, so the
    // heading is the whole text.
    EXPECT_EQ(ERRORMESSAGE(e), QStringLiteral("Warnung :  SCHREIBFEHLER\r\n"));
}

TEST(ErrorMessage, AllLinesInOrder)
{
    ErrorRecord e = record(GenCode::DataType, QStringLiteral("Falscher Wert"));
    e.SUBSYSTEM = QStringLiteral("DBFCDX");
    e.SUBCODE = 1020;
    e.SUBCODETEXT = QStringLiteral("Typfehler");
    e.OPERATION = QStringLiteral("FIELDPUT");
    // Printed in upper case, unlike the file name and the argument, which keep their letters.
    e.FUNCSYM = QStringLiteral("fieldPut");
    // Longer than the 80 characters the Datei line holds, so 20 are cut; equal letters leave open
    // which end is kept.
    e.FILENAME = QString(100, QLatin1Char('x'));
    e.ARG = QStringLiteral("abc");
    e.ARGTYPE = ValueType::Text;
    // Printed as an ordinal on its own line, with a blank before the line end.
    e.ARGNUM = 2;
    e.ARGTYPEREQ = ValueType::Float;
    const QString expected = QStringLiteral("Fehlermeldung: FALSCHER DATENTYP\r\nFalscher Wert\r\n"
                                            "Subsystem: DBFCDX\r\n"
                                            "Error Subcode: 1020 (Typfehler)\r\n"
                                            "Operation: FIELDPUT\r\n"
                                            "Funktion: FIELDPUT\r\n"
                                            "Datei: ") +
                             QString(80, QLatin1Char('x')) +
                             QStringLiteral("\r\nArgument: abc\r\n"
                                            "Typ: Text\r\n"
                                            "2. Argument \r\n"
                                            "Erwarteter Typ: Gleitkommazahl\r\n"
                                            "Erläuterung: Falscher Wert\r\n");
    EXPECT_EQ(ERRORMESSAGE(e), expected);
}

TEST(ErrorMessage, ConditionalLinesAreLeftOut)
{
    ErrorRecord e = record(GenCode::Read, QString());
    e.SUBCODE = 7;                 // without text: no brackets
    e.ARGTYPE = ValueType::Text;   // without argument: no type line
    e.ARGTYPEREQ = ValueType::Text;  // same as the argument's: no expected type
    EXPECT_EQ(ERRORMESSAGE(e), QStringLiteral("Fehlermeldung: LESEFEHLER\r\nError Subcode: 7\r\n"));
}
