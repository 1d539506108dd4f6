/*
 * Tests the check of typed marks and the averaging of two corrector marks into a subject's written
 * mark. The RecordingUserInterface is never passed to the calls, yet it counts their tones and
 * messages, so it has to exist before them.
 */
#include "domain/markentry.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

using namespace domain;

namespace {

TEST(MarkEntry, TypedMarkShowsWhatTheCellKeeps)
{
    EXPECT_EQ(checkTypedMark("0").cellText, "-");
    EXPECT_EQ(checkTypedMark("2,55").cellText, "2,6");
    EXPECT_EQ(checkTypedMark("3").cellText, "3,0");
    RecordingUserInterface ui;
    EXPECT_EQ(checkTypedMark("x").kind, TypedMark::Kind::Refused);
    EXPECT_EQ(ui.errorTones, 0);  // the plain check plays no tone
    EXPECT_EQ(checkTypedMarkWithTone(" 7,5 ").kind, TypedMark::Kind::Refused);
    EXPECT_EQ(ui.errorTones, 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).kind, "status");
    // The message quotes the input without the blanks typed around it.
    EXPECT_EQ(ui.messages.at(0).text, "Ungültige Note: 7,5");
}

TEST(MarkEntry, CorrectorAverageIsWrittenIntoTheSubjectsWrittenMark)
{
    // The average is cut to tenths, not rounded: 2.0 and 2.5 give 2.25 and store 2.2. With a
    // corrector mark of 0.0 nothing is written and the earlier mark stays.
    const struct { int subject; double first, second; QVariant before; bool written; QVariant after; } cases[] = {
        {1, 2.0, 2.5, 4.0, true, 2.2},
        {2, 3.3, 2.8, QVariant(), true, 3.0},
        {3, 4.0, 0.0, 4.0, false, 4.0},
        {1, 0.0, 0.0, 1.5, false, 1.5},
        {4, 2.0, 2.0, 1.5, false, 1.5},
    };
    for (const auto &c : cases) {
        MemoryCandidateRecord record;
        // Subject 4 borrows the fields of subject 1, to show that the call with 4 leaves them
        // alone.
        const std::optional<CorrectorSubject> fields = correctorSubject(c.subject == 4 ? 1 : c.subject);
        ASSERT_TRUE(fields.has_value());
        record.put(fields->firstField, c.first);
        record.put(fields->secondField, c.second);
        record.put(fields->writtenField, c.before);
        EXPECT_EQ(applyCorrectorAverage(record, c.subject), c.written) << c.subject;
        EXPECT_EQ(record.get(fields->writtenField), c.after) << c.subject;
    }
}

TEST(MarkEntry, CorrectorSubjects)
{
    EXPECT_EQ(correctorSubject(2)->writtenField, "ENGS");
    EXPECT_EQ(correctorSubject(3)->caption, "Korrekturnoten MATHEMATIK");
    EXPECT_FALSE(correctorSubject(0).has_value());
    EXPECT_EQ(correctorAverageMessage(*correctorSubject(1)),
              "Die schriftlichen Durchschnittsnoten im Fach DEUTSCH wurden eingetragen.");
}

} // namespace
