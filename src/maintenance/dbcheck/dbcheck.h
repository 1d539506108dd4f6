// The database check: every permanent table of the data folder is brought
// in line with its server class. A missing table is created with its
// indexes, a table whose stored fields differ from the class is migrated
// (every record and memo kept, see tablemigration.h), and a production
// index that lacks a tag of the class, holds it differently or holds
// entries that disagree with the records (compared key by key) is rebuilt.
//
// The check runs without windows; it shows its messages, its one question
// and its progress through UserInterface::current(). Nothing it does is
// done while another workstation uses the table: such a table is left as
// it is and the message asks for the check to be repeated later.
//
// While a table is checked, the table engine's errors go to the check
// itself; the central error handler hears only of those the check cannot
// handle (a table that cannot be created, a missing data folder).
#pragma once

#include <QString>

namespace dbcheck {

// What a check did.
struct CheckReport {
    bool created = false;   // the table was missing and has been created
    bool migrated = false;  // the table got the class's structure
    bool reindexed = false; // the production index was built anew
    bool inUse = false;     // something was left undone because others use the table
    bool failed = false;    // something could not be done (the user has been told where it matters)
    bool damaged = false;   // a table is shorter than its header says (the user has been told)
    bool endProgram = false; // the user chose to end the program (missing memo file)

    bool changed() const { return created || migrated || reindexed; }
    void merge(const CheckReport &other);
};

// Checks the table fileName (the data folder's file, for FIXEDFILES and as
// the table's name in messages) against the thin server class className
// ("DBKLASSEN"); the table checked is always the class's own in the data
// folder. callerProgress: the caller shows a progress window, which the
// check then uses for its messages instead of opening one of its own.
// Does nothing for a blank file name or an unknown class. Appends the upper-
// case base name of a table whose structure differed to the global list
// FIXEDFILES when that list exists.
CheckReport DBCHECK(const QString &fileName, const QString &className, bool callerProgress = false);

// Checks every table of the schema registry in its order, in the data
// folder (global value CDATPFAD), after emptying FIXEDFILES and taking back
// the changes cut short (settleCutShortChanges). Stops early when the user
// chose to end the program.
CheckReport checkAllTables(bool callerProgress = false);

// Takes back every change of several records that a kill, a crash or a
// power cut left unfinished in folder (see platform/dbf/changejournal.h), as
// the start does before anything else uses the data and the check does
// first. The user hears of each change taken back, and of one that cannot
// be taken back now (failed) or whose journal is damaged (failed; the
// journal stays). A change still running elsewhere counts as inUse.
CheckReport settleCutShortChanges(const QString &folder);

} // namespace dbcheck
