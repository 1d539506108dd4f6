// What a change of the plan tables ends with, for the windows to report.
#pragma once

#include "platform/dbf/dbferror.h"

#include <QStringList>

#include <optional>

namespace examplan {

struct PlanFailure {
    dbf::Error error;     // the refused lock or write
    QStringList remains;  // what a failed undo left behind; empty when the tables are as before
};

// The outcome of an editor's change: done when it was written, failure when
// it was refused; neither when the user declined (nothing to say).
struct PlanOutcome {
    bool done = false;
    std::optional<PlanFailure> failure;
    explicit operator bool() const { return done; }
};

// What a refusal left: "Es wurde nichts geändert.", or what an undo could
// not take back.
QString planOutcomeText(const PlanFailure &failure);
// The whole German text of a refusal: dbf::refusalText (for a table held
// elsewhere "Die Datei X wird gerade an einem anderen Arbeitsplatz
// bearbeitet.", otherwise the engine's message), a line break, and
// planOutcomeText.
QString planFailureText(const PlanFailure &failure);

} // namespace examplan
