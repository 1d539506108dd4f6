/*
 * Turns the pass/fail explanation into control states for the result page. Both views fill a
 * ControlStates map through setRow for the lamp rows and hint for the single lines.
 */
#include "candidate/resultpageview.h"

namespace candidate {

namespace {

// Lights at most one of the three lamps. The text needs both a lamp that is not Hidden and a text
// of its own, so a hidden row shows nothing even if it carries text.
void setRow(ControlStates &s, const LampRow &row, const domain::ResultRow &result)
{
    using domain::Lamp;
    s[row.green] = {true, result.lamp == Lamp::Green, std::nullopt};
    s[row.yellow] = {true, result.lamp == Lamp::Yellow, std::nullopt};
    s[row.red] = {true, result.lamp == Lamp::Red, std::nullopt};
    const bool shown = result.lamp != Lamp::Hidden && !result.text.isEmpty();
    s[row.text] = {true, shown, shown ? std::optional<QString>(result.text) : std::nullopt};
}

void hint(ControlStates &s, const QString &name, const QString &text)
{
    s[name] = {true, !text.isEmpty(), text.isEmpty() ? std::nullopt : std::optional<QString>(text)};
}

} // namespace

const QList<LampRow> &lampRows()
{
    static const QList<LampRow> rows = {
        {"GREEN1", "YELLOW1", "RED1", "TXT1"}, {"GREEN2", "YELLOW2", "RED2", "TXT2"},
        {"GREEN3", "YELLOW3", "RED3", "TXT3"}, {"GREEN5", "YELLOW5", "RED5", "TXT5"},
        {"GREEN6", "YELLOW6", "RED6", "TXT6"},
    };
    return rows;
}

ControlStates resultPageView(const domain::PassFailDecision &decision)
{
    const domain::PassFailExplanation &e = decision.explanation;
    ControlStates s;
    // The order must match lampRows, as the two are paired by index: the fourth entry, English,
    // goes to GREEN5 to TXT5.
    const domain::ResultRow rows[] = {e.average, e.examSubjects, e.compensation, e.english, e.french};
    for (int i = 0; i < lampRows().size(); ++i)
        setRow(s, lampRows().at(i), rows[i]);
    hint(s, QStringLiteral("TXTENDERGEBNIS"), e.finalText);
    hint(s, QStringLiteral("TXTMUSISCH"), e.musicHint);
    hint(s, QStringLiteral("TXTCOMPLETE"), e.completenessHint);
    return s;
}

// TXTMUSISCH and TXTCOMPLETE get no entry in the map, which is how their state is left alone.
ControlStates notTakenPartView(bool makeUpDate)
{
    ControlStates s;
    for (const LampRow &row : lampRows())
        setRow(s, row, domain::ResultRow{});
    hint(s, QStringLiteral("TXTENDERGEBNIS"),
         makeUpDate ? domain::resulttexts::makeUpPending + QStringLiteral(" !") : domain::resulttexts::withdrawn);
    return s;
}

} // namespace candidate
