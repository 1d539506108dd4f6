/*
 * Checks two ways of cutting up a text. TOKENIZER splits at a delimiter string and offers a walk
 * with TOKENNEXT until TOKENEND, access by number with TOKEN, and the whole list with ASARRAY; the
 * table holds all three to the same pieces. GETTOKEN works the other way round: it is given the
 * wanted characters and returns the n-th run made of them.
 */
#include "settings/tokenizer.h"

#include <gtest/gtest.h>

namespace {

TEST(Tokenizer, WalksThePiecesAndEnds)
{
    const struct {
        const char *text;
        const char *delimiter;
        // A delimiter at the very end opens no further piece, so "a,b," gives two, while a leading
        // or doubled one gives an empty piece. An empty text has no pieces, and an empty delimiter
        // leaves the text whole.
        QStringList pieces;
    } cases[] = {{"a,b,c", ",", {"a", "b", "c"}},
                 {"a,,b", ",", {"a", "", "b"}},
                 {"a,b,", ",", {"a", "b"}},
                 {",a", ",", {"", "a"}},
                 {"", ",", {}},
                 {"ohne", ",", {"ohne"}},
                 {" a ; b ", ";", {" a ", " b "}},
                 {"x--y--z", "--", {"x", "y", "z"}},
                 {"a,b", "", {"a,b"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TOKENIZER tokens(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter));
        EXPECT_EQ(tokens.ASARRAY(), c.pieces);
        QStringList walked;
        // TOKENEND has to be true right after the last piece, and at once for the empty text.
        while (!tokens.TOKENEND())
            walked.append(tokens.TOKENNEXT());
        EXPECT_EQ(walked, c.pieces);
        // At the end it gives empty pieces and stays at the end.
        EXPECT_EQ(tokens.TOKENNEXT(), QString());
        EXPECT_TRUE(tokens.TOKENEND());
        // TOKEN counts from 1, so piece n stands at index n - 1.
        for (int n = 1; n <= c.pieces.size(); ++n)
            EXPECT_EQ(tokens.TOKEN(n), c.pieces.at(n - 1)) << n;
        EXPECT_EQ(tokens.TOKEN(int(c.pieces.size()) + 1), QString());
        EXPECT_EQ(tokens.TOKEN(0), QString());
        EXPECT_EQ(tokens.TOKEN(-1), QString());
        // RESET starts again.
        tokens.RESET();
        EXPECT_EQ(tokens.TOKENEND(), c.pieces.isEmpty());
        if (!c.pieces.isEmpty()) {
            EXPECT_EQ(tokens.TOKENNEXT(), c.pieces.first());
        }
    }
}

TEST(Tokenizer, DefaultDelimiterIsTheComma)
{
    TOKENIZER tokens(QStringLiteral("1;2,3"));
    EXPECT_EQ(tokens.TOKENNEXT(), QStringLiteral("1;2"));
    // TOKEN and ASARRAY leave the position where it is.
    EXPECT_EQ(tokens.TOKEN(1), QStringLiteral("1;2"));
    EXPECT_EQ(tokens.ASARRAY().size(), 2);
    EXPECT_EQ(tokens.TOKENNEXT(), QStringLiteral("3"));
}

TEST(GetToken, RunsOfTheGivenCharacters)
{
    const QString digits = QStringLiteral("0123456789");
    const struct {
        const char *text;
        int n;
        const QString &set;
        const char *expected;
    } cases[] = {{"12.03.2026", 1, digits, "12"},  {"12.03.2026", 2, digits, "03"},
                 {"12.03.2026", 3, digits, "2026"}, {"12.03.2026", 4, digits, ""},
                 {"..12..", 1, digits, "12"},       {"abc", 1, digits, ""},
                 {"12", 0, digits, ""},             {"12", -1, digits, ""},
                 {"", 1, digits, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(GETTOKEN(QString::fromLatin1(c.text), c.n, c.set), QString::fromLatin1(c.expected))
            << c.text << " " << c.n;
    // The two blanks before "c" form one gap, so no empty run is counted between them.
    EXPECT_EQ(GETTOKEN(QStringLiteral("a b  c"), 3, QStringLiteral("abc")), QStringLiteral("c"));
    // With no wanted characters there can be no run.
    EXPECT_EQ(GETTOKEN(QStringLiteral("a b"), 1, QString()), QString());
    EXPECT_EQ(GETTOKEN(QStringLiteral("Grün-Weiß"), 2, QStringLiteral("GrünWeiß")), QStringLiteral("Weiß"));
}

} // namespace
