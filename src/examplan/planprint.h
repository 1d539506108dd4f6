// The four printouts of the oral exam plan through the print core: the
// plan list by name and by commission (from the work table of the lists),
// the commissions with their members, and the exam days. Each runs the
// template of the report folder (the shipped one when the folder has none)
// with the variable "Header": "Hauptschulabschlussprüfung " and the exam
// year ("????" without a certificate date).
#pragma once

#include "examplan/worktable.h"
#include "platform/report/rpreport.h"

#include <optional>
#include <vector>

namespace examplan {

inline constexpr char kNameListTemplate[] = "PP_NachName.rpt";
inline constexpr char kCommissionListTemplate[] = "PP_NachPrKom.rpt";
inline constexpr char kCommissionsTemplate[] = "PP_Kommissionen.rpt";
inline constexpr char kDaysTemplate[] = "PP_Tage.rpt";

// "Hauptschulabschlussprüfung " + year; "????" for an empty year.
QString listHeader(const QString &examYear);

// The records of the lists, in print order.
std::vector<report::Record> nameListRecords(const QList<WorkRow> &rows, const QList<Commission> &commissions);
std::vector<report::Record> commissionListRecords(const QList<WorkRow> &rows);
std::vector<report::Record> commissionsRecords(const QList<Commission> &commissions, const QList<Member> &members,
                                               const QList<ExamDay> &days);
std::vector<report::Record> daysRecords(const QList<ExamDay> &days);

// The entries of the print choice and of the commission choice.
QList<QPair<QString, QString>> printChoiceEntries();
QList<QPair<QString, QString>> commissionChoiceEntries(const QList<Commission> &commissions);

// The class filter of the plan lists: asked through print::PrintChoices,
// owned by the window the list is printed from, when more than one class
// exists ("ALLE" or the class chosen); empty, for every class, otherwise;
// nothing when cancelled.
std::optional<QString> planListClass();
// _PRINTLISTENACHNAMEN (commission 0) and _PRINTLISTENACHPRKOM for the
// class filter chosen: the work table of this workstation, the report.
// False when the template cannot be used (its message shown).
bool printPlanList(int commission, const QString &chosenClass);
// Both: the class filter, then the list; false when cancelled too.
bool printPlanList(int commission);
// The commissions list and the exam days list.
bool printCommissions();
bool printDays();

} // namespace examplan
