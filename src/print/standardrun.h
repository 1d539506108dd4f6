// The standard report run shared by the list printouts: read the paths and
// the list order, ask for a class or a subject, open the template, hand it
// variables and the selected candidates in order, show the preview, close.
//
//   1  settings: exam year CPRUEFJAHR, report folder CREPPFAD, data folder
//      CDATPFAD, order "Alpha" when DATSORT is "2", else "Klasse"
//   2  school names of QVPW_HS.INI [Setup] (where the list prints them)
//   3  class choice: the class list is rebuilt first (always: a class added
//      since the last rebuild must be offered), the pick dialog shows when
//      the list has more than one entry; "Abbruch" ends the list
//   4  subject choice, 5 the empty-subject check with its message
//   6  template lookup; a broken template of the report folder ends the
//      list with a message naming it (the shipped one stands in for a
//      missing one)
//   8  variables in the list's order, 9/10 order and selection, 11 preview,
//   12 close.
//
// Hooks let a list do its own work between the steps (ask a return date,
// count, write the improvement hints, rank in memory). Nothing is written
// before the last dialog has been answered.
#pragma once

#include "platform/report/rpreport.h"
#include "print/candidatesource.h"
#include "print/printchoices.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace print {

// One row of a list's subject table.
struct SubjectRow {
    QString name;        // as printed (blanks trimmed)
    Selection selection;
};

// The working values of one run.
struct RunContext {
    QString examYear;
    QString reportFolder;
    QString dataFolder;
    QString shippedFolder;  // the program folder's 000/Report
    QString orderName;      // "Alpha" or "Klasse"
    QString schoolName1, schoolName2;
    bool classAsked = false;
    QString chosenClass;    // as listed ("ALLE" included), empty without a dialog
    QString subjectName;    // trimmed
    int subjectPosition = 0;
    QString subjectEntry;   // the entry exactly as listed
    QString coreSubject;    // "1".."3"
    QString returnDate;
    QList<std::pair<QString, QVariant>> extraVariables;  // set by hooks, in order
    Selection hookSelection;  // set by hooks, joined to the list's selection
};

enum class Choice { None, Class, Subject };

struct ListSpec {
    QString templateFile;
    Choice choice = Choice::Class;
    ChoiceOwner owner = ChoiceOwner::WindowOwner;
    bool schoolNames = false;
    int subjectKind = 0;
    QList<SubjectRow> subjects;  // indexed by the position the subject choice returns
    // The variables in the order they are set.
    std::function<QList<std::pair<QString, QVariant>>(const RunContext &)> variables;
    QString tag;                 // fixed tag; empty: the order name
    Selection extraSelection;    // joined to the class or subject selection
    QString printFile;
    QString caption;
    std::function<QString(const RunContext &)> windowTitle;
    std::function<int(const RunContext &)> previewForm;  // default 1
    // Before the class choice (the core subject of the correction list);
    // false ends the list.
    std::function<bool(RunContext &)> beforeClassChoice;
    // After every choice, before the report exists; false ends the list.
    std::function<bool(RunContext &)> afterChoice;
    // The records as read, in order; may reorder them or add fields.
    std::function<void(const RunContext &, std::vector<Record> &)> transform;
};

// What a run did, for its callers and tests.
struct RunResult {
    enum class Outcome { Printed, Cancelled, NoCandidates, TemplateFault, ReadFailed };
    Outcome outcome = Outcome::Cancelled;
    RunContext context;
    QString templatePath;
    QList<std::pair<QString, QVariant>> variables;
    std::vector<Record> records;
    report::PreviewRequest request;
};

// The settings of step 1 from the global value store.
RunContext runSettings();

// Runs the list. Messages go through UserInterface, dialogs through
// PrintChoices, the preview through report::ReportOutput.
RunResult runStandardReport(const ListSpec &spec);

// The message of the empty-subject check.
QString noCandidatesText(const QString &subjectName);

} // namespace print
