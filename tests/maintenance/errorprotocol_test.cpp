/*
 * Checks the printed error protocol: the header lines with their fonts and positions, the stack
 * list below them, the wrapping of long text and the memory figures. LISTENKOPF appends the header
 * to a vector and returns the y from which DRUCKERROR continues with the stack, so the stack test
 * builds the header on its own first to learn where the list begins. Positions shrink down the
 * page.
 */
#include "maintenance/errorprotocol.h"
#include "qstringprinter.h"

#include <gtest/gtest.h>

namespace {

ErrorProtocolInfo info()
{
    ErrorProtocolInfo i;
    i.programName = QStringLiteral("QV-Prüf-HS");
    i.version = QStringLiteral("13.1.001");
    i.buildDate = QStringLiteral("(23.11.2025)");
    i.printedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7));
    i.totalMemoryMb = 16001;
    i.availableMemoryMb = 8001;
    return i;
}

ProtocolPage page(int top)
{
    return ProtocolPage{top, 0, 10, 5000};
}

} // namespace

TEST(ErrorProtocol, HeaderLinesAndTheirSteps)
{
    std::vector<ProtocolLine> lines;
    const int y = LISTENKOPF(lines, page(3000), QStringLiteral("Systemprotokoll"), QStringLiteral("Fehlermeldung: X\r\n"), info());
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Systemprotokoll  QV-Prüf-HS 13.1.001"));
    EXPECT_EQ(lines[0].font, ProtocolFont::Title);
    EXPECT_EQ(lines[0].y, 3000);
    EXPECT_EQ(lines[1].font, ProtocolFont::Date);
    EXPECT_EQ(lines[1].y, 3000 - 2 * 30);                       // two steps of 20
    EXPECT_EQ(lines[2].text, QStringLiteral("Datum    : 04.03.2026"));
    EXPECT_EQ(lines[2].y, lines[1].y - 50);                     // step 40
    EXPECT_EQ(lines[3].text, QStringLiteral("Uhrzeit  : 09:08:07"));
    EXPECT_EQ(lines[12].text, QStringLiteral("Arbeitsspeicher: 16001 MB / 8001 MB"));
    EXPECT_EQ(lines[13].text, QStringLiteral("Fehlermeldung: X"));
    // Three advances lie between these two printed lines: y falls by 130 while the vector gains a
    // single entry, so spacing leaves no empty line behind.
    EXPECT_EQ(lines[13].y, lines[12].y - 30 - 50 - 50);
    EXPECT_EQ(lines[14].text, QStringLiteral("Protokoll: "));
    EXPECT_EQ(lines[14].y, lines[13].y - 50 - 50);
    EXPECT_EQ(lines[15].text, QString(70, QLatin1Char('=')));
    EXPECT_EQ(y, lines[15].y - 70);
    for (const ProtocolLine &line : lines)
        EXPECT_EQ(line.x, 200);
}

TEST(ErrorProtocol, EmptyStackEndsAfterTheRule)
{
    const auto lines = DRUCKERROR({}, page(3000), QStringLiteral("Fehler"), info());
    EXPECT_EQ(lines.back().text, QString(70, QLatin1Char('=')));
}

TEST(ErrorProtocol, StackStopsAtTheBottomButPrintsTheTextThatCrossedIt)
{
    std::vector<ProtocolLine> header;
    const int afterHeader = LISTENKOPF(header, page(2000), QStringLiteral("Systemprotokoll"), QStringLiteral("E"), info());
    QStringList stack;
    // At 13 units a line, 500 lines need 6500, far more than a page starting at 2000 holds, so the
    // list has to stop early.
    for (int i = 0; i < 500; ++i)
        stack.append(QStringLiteral("R%1 (Zeile: 1)").arg(i));
    const auto lines = DRUCKERROR(stack, page(2000), QStringLiteral("E"), info());
    const int printed = int(lines.size() - header.size());
    ASSERT_GT(printed, 0);
    EXPECT_LT(printed, 500);
    EXPECT_EQ(lines.back().font, ProtocolFont::List);
    EXPECT_EQ(lines[header.size()].y, afterHeader - 13);
    EXPECT_LT(lines.back().y, 13);  // the last one printed is the one that fell under a line height
}

TEST(ErrorProtocol, WrapsAtEightyCharactersAtBlanks)
{
    const QString word = QString(50, QLatin1Char('a'));
    // 50 + 1 + 50 characters exceed 80, so the text breaks at the blank, which is dropped; the
    // CRLF then forces a break of its own.
    const QStringList lines = wrapProtocolText(word + QLatin1Char(' ') + word + QStringLiteral("\r\nzwei"));
    EXPECT_EQ(lines, (QStringList{word, word, QStringLiteral("zwei")}));
    // A run without blanks is cut hard: 170 gives 80, 80 and 10.
    EXPECT_EQ(wrapProtocolText(QString(170, QLatin1Char('b'))).size(), 3);
}

TEST(ErrorProtocol, MemoryFigures)
{
    EXPECT_GT(MEMORYEX(0), 0);
    EXPECT_GE(MEMORYEX(0), MEMORYEX(1));
    EXPECT_EQ(MEMORYEX(7), 0);
    EXPECT_EQ(protocolMegabytes(0), 1);
    // Whole megabytes plus one: 3145733 / 1048576 is 3, which gives 4. The 1 for zero bytes tells
    // this from plain rounding up.
    EXPECT_EQ(protocolMegabytes(3 * 1024 * 1024 + 5), 4);
}
