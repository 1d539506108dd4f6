// The print command of the candidate window ("&Drucken") for the tab pages
// 1 "Jahresnoten" to 4 "Übersicht": the print selection, then the printout
// the dispatch table names.
//
// A cancel (button, Escape or close box) prints, writes and recalculates
// nothing. Otherwise the window's current record is committed (not flushed
// by moving away), for pages 3 and 4 every candidate is recalculated on a
// cursor of its own behind the progress window "Notenberechnung" ("Prüfling
// Nr. " and the number), the window's server reloads the record it stood on,
// the rank list is preceded by its warning, and the printout runs. Printouts
// of later versions say that they are not available yet; the exam forms go
// to the candidate window's form methods.
#pragma once

#include "print/printselection.h"

#include <functional>
#include <optional>

class QWidget;

namespace dbf {
class DBSERVER;
}

namespace print {

// What happened, for tests.
struct PrintCommandOutcome {
    bool cancelled = true;
    int entry = 0;
    bool recalculated = false;
    std::optional<RunResult> run;
    bool formSent = false; // an exam form went to the candidate window
};

// Sends an exam-form entry's method with its number to the candidate window.
using FormSender = std::function<void(const QString &method, int argument)>;

// Runs the print command of page for the window's server. owner is the
// selection dialog's owner (the shell window). The exam forms go through
// formSender (without one they run here with owner as the class choice's
// owner).
PrintCommandOutcome PSHDRUCKEN(QWidget *owner, dbf::DBSERVER &server, int page, const FormSender &formSender = {});

// For tests: replaces the modal print selection; answers the entry chosen,
// or nothing for a cancel.
// Recalculates every candidate of file on a cursor of its own, with the
// progress "Notenberechnung"; false when the file could not be read or written.
bool recalculateEveryCandidate(const QString &file);

void setPrintSelectionHook(std::function<std::optional<int>(int page)> hook);

} // namespace print
