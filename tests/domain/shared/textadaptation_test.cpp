#include "domain/textadaptation.h"

#include <gtest/gtest.h>

using domain::TEXTPARSE;

namespace {

struct AdaptationCase {
    const char *text;
    const char *sex;
    const char *expected;
};

TEST(TextAdaptation, FemaleCandidateTable)
{
    const AdaptationCase cases[] = {
        // The sentence-initial "Er" becomes "Sie" as well.
        {"Er war ein guter Schüler, weil er seine Aufgaben und seinen Zeitplan kannte.", "w",
         "Sie war eine gute Schülerin, weil sie ihre Aufgaben und ihren Zeitplan kannte."},
        {"Man sah ihm an, dass er, wie ihn alle kannten, sein Bestes gab.", "w",
         "Man sah ihr an, dass sie, wie sie alle kannten, ihr Bestes gab."},
        {"Seine Mappe war gut.", "w", "Ihre Mappe war gut."},
        {"Sein Vortrag gefiel.", "w", "Ihr Vortrag gefiel."},
        {"Ihm gelang alles.", "w", "Ihr gelang alles."},
        {"Das Thema seines Projekts war neu.", "w", "Das Thema ihres Projekts war neu."},
        // The article goes with the noun.
        {"Heute stellte der Schüler sein Projekt vor.", "w", "Heute stellte die Schülerin ihr Projekt vor."},
        {"Der Schüler arbeitete sorgfältig.", "w", "Die Schülerin arbeitete sorgfältig."},
        {"Man gab dem Schüler Zeit.", "w", "Man gab der Schülerin Zeit."},
        {"Die Mappe des Schülers war vollständig.", "w", "Die Mappe der Schülerin war vollständig."},
        {"Jeder Schüler bekam eine Note.", "w", "Jede Schülerin bekam eine Note."},
        {"Den Schülern gefiel es.", "w", "Den Schülern gefiel es."},
        // "Er" opening a later sentence; other capitalised "Er..." words stay.
        {"Das Projekt gelang. Er zeigte Ausdauer! Er war stolz? Er lachte.", "w",
         "Das Projekt gelang. Sie zeigte Ausdauer! Sie war stolz? Sie lachte."},
        {"Erfolg hatte er.", "w", "Erfolg hatte er."},
        // Only the first of two "er" with single blanks: the blank between belongs to the first.
        {"weil er er selbst war", "w", "weil sie er selbst war"},
        {"So war er. ER blieb.", "w", "So war er. ER blieb."},
        // Other codes leave the text as it is.
        {"Er war ein guter Schüler.", "m", "Er war ein guter Schüler."},
        {"Er war ein guter Schüler.", "", "Er war ein guter Schüler."},
        {"Er war ein guter Schüler.", "W", "Er war ein guter Schüler."},
        {"   ", "w", ""},
        {"   ", "m", ""},
        {" \t\r\n", "w", ""},
        {"", "w", ""},
    };
    for (const AdaptationCase &c : cases)
        EXPECT_EQ(TEXTPARSE(QString::fromUtf8(c.text), QString::fromUtf8(c.sex)), QString::fromUtf8(c.expected))
            << c.text << " / " << c.sex;
}

} // namespace
