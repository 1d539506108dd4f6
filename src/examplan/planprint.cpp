/*
 * Turns exam plan data into flat report records and runs them through a template into a print
 * preview. The record builders work on the values passed in and open no table; the print functions
 * read the plan, call a builder and hand the result to one shared runner that answers with a bool.
 * The plan list takes the longest way: class choice, building the rows, writing the work table,
 * filtering and sorting, then one of two templates. Paths, exam year and sort setting are global
 * texts read anew at each print.
 */
#include "examplan/planprint.h"

#include "base/globalstore.h"
#include "data/classlist.h"
#include "examplan/plantrace.h"
#include "print/printchoices.h"
#include "platform/system/userinterface.h"

#include <QDir>

#include <algorithm>

namespace examplan {

namespace {

QString commissionName(const QList<Commission> &commissions, int number)
{
    if (number <= 0)
        return QString();
    for (const Commission &c : commissions)
        if (c.number == number)
            return c.name;
    return QStringLiteral("??");
}

QString shippedFolder()
{
    const QString program = globalText(QStringLiteral("CPRGPFAD"));
    // QDir takes an empty path as the current directory, so without this test the folder would
    // depend on the working directory.
    return program.isEmpty() ? QString() : QDir(program).filePath(QStringLiteral("000/Report"));
}

bool runReport(const QString &templateFile, const std::vector<report::Record> &records,
               const QList<QPair<QString, QVariant>> &variables)
{
    report::RpReport rpt(globalText(QStringLiteral("CREPPFAD")), templateFile, shippedFolder());
    if (!rpt.IsValid()) {
        // The report may be invalid without a message; the user then sees nothing and only the
        // false result tells the caller.
        if (!rpt.faultMessage().isEmpty())
            UserInterface::current().error(QStringLiteral("Hinweis"), rpt.faultMessage());
        rpt.Close();
        return false;
    }
    rpt.SetVariableValue(QStringLiteral("Header"), listHeader(globalText(QStringLiteral("CPRUEFJAHR"))));
    for (const auto &variable : variables)
        rpt.SetVariableValue(variable.first, variable.second);
    rpt.setRecords(records);
    rpt.SetPrinterToDefault();
    rpt.PrintPreview(QStringLiteral("Prüfungsliste drucken "), QStringLiteral("Pruefungsliste.PRN"),
                     QStringLiteral("Prüfungsliste"), QStringLiteral("Es wird gedruckt..."));
    rpt.Close();
    // True means that the template was usable and the preview was called; what the user did in the
    // preview is not part of the result.
    return true;
}

report::Record workRecord(const WorkRow &w)
{
    report::Record r;
    for (const auto &[field, value] : workTableValues(w))
        r.insert(field, value);
    return r;
}

} // namespace

QString listHeader(const QString &examYear)
{
    // A year of blanks counts as empty, and " 2024 " loses its blanks before it joins the header.
    const QString year = examYear.trimmed().isEmpty() ? QStringLiteral("????") : examYear.trimmed();
    return QStringLiteral("Hauptschulabschlussprüfung ") + year;
}

std::vector<report::Record> nameListRecords(const QList<WorkRow> &rows, const QList<Commission> &commissions)
{
    std::vector<report::Record> records;
    for (const WorkRow &w : rows) {
        report::Record r = workRecord(w);
        r.insert(QStringLiteral("D_KOMNAME"), commissionName(commissions, w.dCommission));
        r.insert(QStringLiteral("M_KOMNAME"), commissionName(commissions, w.mCommission));
        records.push_back(r);
    }
    return records;
}

std::vector<report::Record> commissionListRecords(const QList<WorkRow> &rows)
{
    // The sort needs a copy because the rows come in as const. It looks at day and time of the D
    // side only; rows equal in both keep the order in which they arrived.
    QList<WorkRow> sorted = rows;
    // Per day in time order; a break before the slot that starts when it ends.
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorkRow &a, const WorkRow &b) {
        if (a.dDate != b.dDate)
            return a.dDate < b.dDate;
        return a.dTime < b.dTime;
    });
    std::vector<report::Record> records;
    for (const WorkRow &w : sorted) {
        report::Record r = workRecord(w);
        // The barcode prefix alone marks a break row, and the comparison is case-sensitive.
        const bool pause = w.barcode.startsWith(QStringLiteral("PAUSE"));
        r.insert(QStringLiteral("ART"), pause ? QStringLiteral("Pause") : QString());
        r.insert(QStringLiteral("D_TAG"), WOCHENTAG(w.dDate));
        records.push_back(r);
    }
    return records;
}

// Gives one record per member with the commission's fields repeated in each. Commission 1 with
// three members and commission 2 with none give four records.
std::vector<report::Record> commissionsRecords(const QList<Commission> &commissions, const QList<Member> &members,
                                               const QList<ExamDay> &days)
{
    std::vector<report::Record> records;
    for (const Commission &c : commissions) {
        QStringList dayTexts;
        // The loop runs over the exam days, not over the commission's own text, so the days print
        // in the order of that list and a date that is no exam day is left out.
        for (const ExamDay &d : days)
            if (daysContain(c.days, d.date))
                dayTexts << WOCHENTAGKURZ(d.date) + u' ' + dateText(d.date);
        report::Record base;
        base.insert(QStringLiteral("PRKOM"), c.number);
        base.insert(QStringLiteral("BEZEICH"), c.name);
        base.insert(QStringLiteral("FACHNAME"), c.subject == kGerman ? QStringLiteral("Deutsch")
                                                : c.subject == kMaths ? QStringLiteral("Mathematik")
                                                                      : QString());
        base.insert(QStringLiteral("TAGETEXT"), dayTexts.join(QStringLiteral(", ")));
        bool any = false;
        for (const Member &m : members) {
            if (m.commission != c.number)
                continue;
            report::Record r = base;
            r.insert(QStringLiteral("LEHRER"), m.name);
            r.insert(QStringLiteral("FUNKTION"), m.role);
            records.push_back(r);
            any = true;
        }
        // Without this record a commission that has no members yet would vanish from the printout.
        if (!any)
            records.push_back(base);
    }
    return records;
}

std::vector<report::Record> daysRecords(const QList<ExamDay> &days)
{
    std::vector<report::Record> records;
    for (const ExamDay &d : days) {
        report::Record r;
        r.insert(QStringLiteral("DATUM"), d.date);
        r.insert(QStringLiteral("WOCHENTAG"), WOCHENTAG(d.date));
        r.insert(QStringLiteral("START_ZEIT"), d.startTime.trimmed());
        r.insert(QStringLiteral("DAUER_MIN"), d.slotMinutes);
        r.insert(QStringLiteral("ANZ_SLOTS"), d.slotCount);
        // The array counts from 0 and the fields from 1: breaks[0] fills PAUSE1 and breaks[2]
        // fills PAUSE3.
        for (int b = 0; b < 3; ++b)
            r.insert(QStringLiteral("PAUSE%1").arg(b + 1), d.breaks[b].trimmed());
        records.push_back(r);
    }
    return records;
}

QList<QPair<QString, QString>> printChoiceEntries()
{
    return {{QStringLiteral("Liste: Prüflinge (Gesamtliste / Klassenliste)"), QString::fromLatin1(kNameListTemplate)},
            {QStringLiteral("Liste: Prüfungskommission (Gesamtliste / Klassenliste)"),
             QString::fromLatin1(kCommissionListTemplate)}};
}

QList<QPair<QString, QString>> commissionChoiceEntries(const QList<Commission> &commissions)
{
    QList<QPair<QString, QString>> entries;
    for (const Commission &c : commissions)
        entries.append({c.name.trimmed(), QString::number(c.number)});
    return entries;
}

std::optional<QString> planListClass()
{
    data::GETEXISTKLASSEN();
    const QStringList classes = data::KLASSENLISTE();
    // This is a set optional holding an empty text, not nullopt: the caller goes on printing,
    // whereas nullopt stops it.
    if (classes.size() <= 1)
        return QString();
    // Owned by the plan window: it is a window of its own beside the shell,
    // which a dialog of the shell's would bring in front of it.
    return print::PrintChoices::current().chooseClass(classes, print::ChoiceOwner::Window);
}

bool printPlanList(int commission)
{
    const std::optional<QString> chosen = planListClass();
    // A cancelled choice ends here, before the work table is written.
    return chosen && printPlanList(commission, *chosen);
}

bool printPlanList(int commission, const QString &chosen)
{
    const QList<WorkRow> built = prepareWorkRows(commission);
    QString error;
    // The work table of this workstation; the report reads the rows as built.
    if (!writeWorkTable(globalText(QStringLiteral("CINIPFAD")), built, &error))
        planTrace(error);
    // The class filter comes after the write, so the work table receives the rows of every class
    // and only the report is narrowed. A failed write is just traced, because printing goes on
    // from the rows in memory.
    const QList<WorkRow> rows =
        sortedForList(filterByClass(built, chosen), globalText(QStringLiteral("DATSORT")));
    if (commission == 0)
        return runReport(QString::fromLatin1(kNameListTemplate), nameListRecords(rows, readCommissions()), {});
    QString name;
    for (const Commission &c : readCommissions())
        if (c.number == commission)
            name = c.name;
    return runReport(QString::fromLatin1(kCommissionListTemplate), commissionListRecords(rows),
                     {{QStringLiteral("Kommission"), name}});
}

bool printCommissions()
{
    return runReport(QString::fromLatin1(kCommissionsTemplate),
                     commissionsRecords(readCommissions(), readMembers(), readDays()), {});
}

bool printDays()
{
    return runReport(QString::fromLatin1(kDaysTemplate), daysRecords(readDays()), {});
}

} // namespace examplan
