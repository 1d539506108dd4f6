// Pages, search modes and the jump to the next class.
#include "candidate/pagetable.h"

#include <gtest/gtest.h>

using namespace candidate;

// Pins the page table, the search modes and the jump to the next class to literal expected values.
// Lookups are followed in both directions: a page number to its row and back through the row's
// name, a caption to its search mode and back through the mode's label. Unknown pages and
// captions, and positions outside the class list, must give an empty optional, so callers have to
// test the result before using it.
TEST(CandidatePageTable, ButtonsRefreshAndHelpPerPage)
{
    const struct {
        int page;
        bool recalc, decide, check, print, music;
        const char *help;
    } cases[] = {
        {1, false, false, true, true, false, "Jahresnoten"}, {2, false, false, true, true, false, "Prüfungsfächer"},
        {3, true, false, true, true, false, "Noteneingabe"}, {4, true, true, false, true, false, "Übersicht"},
        {5, true, true, false, true, true, "Zeugnis"},       {7, false, false, false, false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const std::optional<PageRow> row = pageRow(c.page);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->recalculate, c.recalc);
        EXPECT_EQ(row->decide, c.decide);
        EXPECT_EQ(row->checkEnabled, c.check);
        EXPECT_EQ(row->printEnabled, c.print);
        EXPECT_EQ(row->musicShown, c.music);
        EXPECT_EQ(row->helpKeyword, QString::fromUtf8(c.help));
        EXPECT_EQ(pageNumber(row->name), c.page);
    }
    EXPECT_FALSE(pageRow(8));
    EXPECT_EQ(pageNumber(QStringLiteral("tab1_page7")), 7);
    // A name without a page suffix gives 0, which therefore can't serve as the number of a real
    // page.
    EXPECT_EQ(pageNumber(QStringLiteral("TAB1")), 0);
    QStringList captions;
    for (const PageRow &row : pageTable())
        captions << row.caption;
    // Comparing the whole list also fixes the number and order of the rows. Caption and help
    // keyword are separate texts: page 3 has the help keyword "Noteneingabe", while
    // "Prüfungsnoten" stands among the captions.
    EXPECT_EQ(captions, (QStringList{"Jahresnoten", "Prüfungsfächer", "Prüfungsnoten", "Übersicht", "Ergebnis / Zeugnis",
                                     "Projektbeurteilung", "Zertifikat Profilfach (GMS)"}));
}

TEST(CandidateSearch, ModesByCaptionAndLabel)
{
    const struct {
        const char *caption;
        const char *label;
        const char *order;
        bool numeric;
    } cases[] = {
        {"Zuname", "Suchfeld (Zuname)", "Zuname", false},
        {"Vorname", "Suchfeld (Vorname)", "Vorname", false},
        {"Klasse", "Suchfeld (Klasse)", "KLASSE", false},
        {"PrNr", "Suchfeld (Prüfungs-Nr)", "PRNR", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const std::optional<SearchMode> mode = searchModeForCaption(QString::fromLatin1(c.caption));
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->label, QString::fromUtf8(c.label));
        EXPECT_EQ(mode->order, QString::fromLatin1(c.order));
        EXPECT_EQ(mode->numeric, c.numeric);
        EXPECT_EQ(searchModeForLabel(mode->label)->captionKey, mode->captionKey);
    }
    EXPECT_FALSE(searchModeForCaption(QStringLiteral("Geschlecht")));
    EXPECT_EQ(defaultSearchLabel(), QStringLiteral("Suchfeld (Zuname)"));
}

TEST(CandidateSearch, SeekValues)
{
    EXPECT_EQ(seekValue(true, QStringLiteral("12")), QVariant(12.0));
    // Numeric seeks take the leading number and drop the rest, so "12x" seeks 12.0; text without a
    // leading number, or none, seeks 0.0.
    EXPECT_EQ(seekValue(true, QStringLiteral("12x")), QVariant(12.0));
    EXPECT_EQ(seekValue(true, QStringLiteral("abc")), QVariant(0.0));
    EXPECT_EQ(seekValue(true, QString()), QVariant(0.0));
    EXPECT_EQ(seekValue(false, QStringLiteral("Mü")), QVariant(QStringLiteral("Mü")));
    EXPECT_EQ(seekValue(false, QStringLiteral(" a ")), QVariant(QStringLiteral(" a ")));
    const QString sixty(60, QLatin1Char('z'));
    // Text is sought as typed: neither trimmed, as " a " shows, nor cut at 60 characters.
    EXPECT_EQ(seekValue(false, sixty), QVariant(sixty));
}

TEST(CandidateSearch, FocusSwitchesToSurnamesOnlyWhileNoModeIsChosen)
{
    EXPECT_EQ(focusOrder(QStringLiteral("ALPHA"), false), QStringLiteral("ZUNAME"));
    EXPECT_EQ(focusOrder(QStringLiteral("klasse"), false), QStringLiteral("ZUNAME"));
    // A chosen mode keeps its order; without one, ZUNAME and PRNR also stay as they are.
    EXPECT_FALSE(focusOrder(QStringLiteral("KLASSE"), true));
    EXPECT_FALSE(focusOrder(QStringLiteral("ZUNAME"), false));
    EXPECT_FALSE(focusOrder(QStringLiteral("PRNR"), false));
}

TEST(CandidateNextClass, TargetWrapsAndComparesWholeNames)
{
    // "9a" and "9a " count as one class, so position 0 skips entry 1 and lands on 7. "10a" and
    // "10ab" differ despite the shared prefix, and position 5 wraps round to 4.
    const QList<std::pair<quint32, QString>> list = {
        {4, "9a"}, {1, "9a "}, {7, "9b"}, {3, "9b"}, {2, "10a"}, {9, "10ab"}};
    const struct {
        int position;
        quint32 target;
    } cases[] = {{0, 7}, {1, 7}, {2, 2}, {3, 2}, {4, 9}, {5, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(nextClassTarget(list, c.position), c.target);
    }
    const QList<std::pair<quint32, QString>> oneClass = {{5, "9a"}, {2, "9a"}, {8, "9a"}};
    // With a single class the search wraps to the first entry, 5, not to the one after the current
    // position.
    EXPECT_EQ(nextClassTarget(oneClass, 1), 5u);
    EXPECT_FALSE(nextClassTarget({}, 0));
    EXPECT_FALSE(nextClassTarget(list, 6));
    EXPECT_FALSE(nextClassTarget(list, -1));
}
