// The typed-mark check and the colour rule of the candidate window.
#include "candidate/markcheck.h"

#include <gtest/gtest.h>

using namespace candidate;

namespace {

// One typed text and its answer. The value is compared only for accepted texts, the message only
// for refused ones.
struct TypedCase {
    const char *text;
    bool accepted;
    double value;
    const char *message;  // refused: the status-bar text
};

// Accepted are 0, an empty text read as 0, and 1 to 6, with comma or point and with blanks around.
// The range is tested before rounding: 6,04 is refused although the message shows it as 6,0. An
// accepted value is rounded to one decimal, so 2,55 becomes 2.6. The message repeats a number with
// one decimal and a comma, but text that is no number just as it was typed.
const TypedCase kTyped[] = {
    {"7", false, 0, "Ungültige Note: 7,0     Bitte korrekte Noteneingabe!"},
    {"0,5", false, 0, "Ungültige Note: 0,5     Bitte korrekte Noteneingabe!"},
    {"6,1", false, 0, "Ungültige Note: 6,1     Bitte korrekte Noteneingabe!"},
    {"6,04", false, 0, "Ungültige Note: 6,0     Bitte korrekte Noteneingabe!"},
    {"-1", false, 0, "Ungültige Note: -1,0     Bitte korrekte Noteneingabe!"},
    {"9.9", false, 0, "Ungültige Note: 9,9     Bitte korrekte Noteneingabe!"},
    {"abc", false, 0, "Ungültige Note: abc     Bitte korrekte Noteneingabe!"},
    {"2a", false, 0, "Ungültige Note: 2a     Bitte korrekte Noteneingabe!"},
    {"3,5", true, 3.5, ""},
    {"3.5", true, 3.5, ""},
    {"", true, 0, ""},
    {" 4 ", true, 4, ""},
    {"0", true, 0, ""},
    {"1", true, 1, ""},
    {"6", true, 6, ""},
    {"2,55", true, 2.6, ""},
};

} // namespace

TEST(CandidateMarkCheck, EveryCheckedFieldAnswersEveryTypedText)
{
    // Pages 1 and 3 are the ones with checked marks. Running all texts against all their fields
    // shows that no field has a range of its own.
    for (int page : {1, 3}) {
        for (const QString &field : checkedMarkFields(page)) {
            for (const TypedCase &c : kTyped) {
                SCOPED_TRACE(qPrintable(field + QStringLiteral(" \"") + QString::fromUtf8(c.text) + "\""));
                const MarkCheck check = checkTypedCandidateMark(field, QString::fromUtf8(c.text));
                EXPECT_EQ(check.accepted, c.accepted);
                if (c.accepted) {
                    EXPECT_DOUBLE_EQ(check.value, c.value);
                    EXPECT_TRUE(check.message.isEmpty());
                } else {
                    EXPECT_EQ(check.message, QString::fromUtf8(c.message));
                    // A refused text must not change a second field either.
                    EXPECT_TRUE(check.writes.isEmpty());
                }
            }
        }
    }
}

TEST(CandidateMarkCheck, CheckedFieldsIncludeElectivesProfileAndPracticalMarks)
{
    for (const char *f : {"PROFJ", "FRZ", "WPF_SPORT", "INF", "DEUJ", "SPO"})
        EXPECT_TRUE(isCheckedMark(1, QString::fromLatin1(f))) << f;
    for (const char *f : {"TE_PRAKT", "AES_PRAKT", "SPO_PRAKT", "DEZ_ENGL", "MATM"})
        EXPECT_TRUE(isCheckedMark(3, QString::fromLatin1(f))) << f;
    // PROFFACH is on no list of checked marks for page 1. The two lines after it show that the
    // page matters: DEUJ is checked on page 1 but not on 3 or 4.
    EXPECT_FALSE(isCheckedMark(1, QStringLiteral("PROFFACH")));
    EXPECT_FALSE(isCheckedMark(3, QStringLiteral("DEUJ")));
    EXPECT_FALSE(isCheckedMark(4, QStringLiteral("DEUJ")));
    // The counts catch a field added to or dropped from a list that the samples above would miss.
    EXPECT_EQ(checkedMarkFields(1).size(), 21);
    EXPECT_EQ(checkedMarkFields(3).size(), 9);
}

// INF carries a second field with it: HINF gets the whole mark as text, a half rounded up, so 2,5
// gives "3" and 2,4 gives "2". An empty text writes "0", not a blank.
TEST(CandidateMarkCheck, AcceptedInformaticsMarkWritesItsWholeMark)
{
    const struct {
        const char *text;
        const char *whole;
    } cases[] = {{"2,5", "3"}, {"2,4", "2"}, {"0", "0"}, {"", "0"}, {"6", "6"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const MarkCheck check = checkTypedCandidateMark(QStringLiteral("INF"), QString::fromLatin1(c.text));
        ASSERT_TRUE(check.accepted);
        EXPECT_EQ(check.writes, (FieldWrites{{QStringLiteral("HINF"), QString::fromLatin1(c.whole)}}));
    }
    // Another mark brings no further write, and neither does INF itself when the text is refused.
    EXPECT_TRUE(checkTypedCandidateMark(QStringLiteral("DEUJ"), QStringLiteral("3")).writes.isEmpty());
    EXPECT_TRUE(checkTypedCandidateMark(QStringLiteral("INF"), QStringLiteral("7")).writes.isEmpty());
}

// Red means strictly above the threshold: with 4.5, the mark 4,5 stays black and 4,6 turns red. No
// range is checked, so 9 is red, while an empty or unreadable text is black.
TEST(CandidateMarkColours, ThresholdDecidesRedOrBlack)
{
    const struct {
        const char *text;
        double threshold;
        bool red;
    } cases[] = {
        {"5", 4.5, true},   {"4", 4.5, false},  {"4,5", 4.5, false}, {"4,6", 4.5, true}, {"6", 4.5, true},
        {"4,2", 4.1, true}, {"4.2", 4.1, true}, {"4,1", 4.1, false}, {"", 4.5, false},   {"x", 4.5, false},
        {"9", 4.5, true},   {" 5,0", 4.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isRedMark(QString::fromLatin1(c.text), c.threshold), c.red);
    }
}

TEST(CandidateMarkColours, EachPageColoursItsListOnlyAndNothingWhenOff)
{
    // The texts of several pages are mixed, so that each page has to pick its own. GES is left out
    // on page 1 although 6,0 is above the threshold, because it is not on the page's colour list.
    std::map<QString, QString> texts = {{"DEUJ", "5,0"}, {"ENGJ", "4,0"}, {"GES", "6,0"},
                                        {"HDEUTSCH", "5"}, {"HMATHE", "4"},  {"HINF", "6"}};
    const auto page1 = markColours(1, texts, true, 4.5);
    ASSERT_TRUE(page1);
    EXPECT_EQ(*page1, (std::map<QString, bool>{{"DEUJ", true}, {"ENGJ", false}}));
    const auto page4 = markColours(4, texts, true, 4.5);
    ASSERT_TRUE(page4);
    EXPECT_EQ(*page4, (std::map<QString, bool>{{"HDEUTSCH", true}, {"HMATHE", false}, {"HINF", true}}));
    // Switched off, the result is no map at all, not a map with everything black, so a caller has
    // to test it before use.
    EXPECT_FALSE(markColours(1, texts, false, 4.5));
    EXPECT_EQ(colouredFields(3), (QStringList{"DEUS", "ENGS", "MATS", "DEUM", "MATM"}));
    EXPECT_EQ(colouredFields(4).size(), 17);
    // A page without coloured fields gives an empty list.
    EXPECT_TRUE(colouredFields(2).isEmpty());
}
