/*
 * Runs three printouts, each from the settings to the closed preview without a class or subject
 * dialog. They share one path: runSettings fills the context, readSchoolNames adds to it, the
 * candidates are read and turned into figures in memory, and printOver hands variables and records
 * to the template. The RunResult is filled along the way, and an early return sets the outcome
 * that tells why nothing was printed. ASD_MELDUNG and SCHULINTERN also write to the data folder
 * before they print.
 */
#include "print/statisticsprintouts.h"

#include "data/classlist.h"
#include "domain/inifilevalues.h"
#include "platform/system/userinterface.h"
#include "print/candidatefields.h"
#include "print/statereport.h"
#include "print/weightedaverages.h"

#include <QDir>

namespace print {

namespace {

using Vars = QList<std::pair<QString, QVariant>>;

// Needs c.dataFolder, so it must follow runSettings; that call's result replaces the whole context
// and would wipe names read earlier.
void readSchoolNames(RunContext &c)
{
    const domain::IniFileValues ini(QDir(c.dataFolder).filePath(QStringLiteral("QVPW_HS.INI")));
    c.schoolName1 = domain::iniString(ini, QStringLiteral("Setup"), QStringLiteral("Schulname1"));
    c.schoolName2 = domain::iniString(ini, QStringLiteral("Setup"), QStringLiteral("Schulname2"));
}

// Opens the template, sets the variables and records, previews and closes;
// a broken template gives its message.
void printOver(RunResult &result, const QString &templateFile, const Vars &variables, std::vector<Record> records,
               const report::PreviewRequest &request)
{
    // The context must be filled by now: both template folders come from it.
    const RunContext &c = result.context;
    report::RpReport rpt(c.reportFolder, templateFile, c.shippedFolder);
    result.templatePath = rpt.templatePath();
    // The template path is already in the result here, so a caller can see which template was at
    // fault. Variables, records and request stay empty.
    if (!rpt.IsValid()) {
        UserInterface::current().error(QStringLiteral("Hinweis"), rpt.faultMessage());
        rpt.Close();
        result.outcome = RunResult::Outcome::TemplateFault;
        return;
    }
    for (const auto &[name, value] : variables)
        rpt.SetVariableValue(name, value);
    result.variables = variables;
    // Copied before the move below, so that the result keeps the records the report was given.
    result.records = records;
    rpt.setRecords(std::move(records));
    rpt.SetPrinterToDefault();
    result.request = request;
    rpt.PrintPreview(request.windowTitle, request.printFile, request.caption, request.message, request.form);
    rpt.Close();
    result.outcome = RunResult::Outcome::Printed;
}

Record line(const QString &text)
{
    return Record{{QStringLiteral("ZEILE"), text}};
}

// Takes off one line end at most, so an entry that brings its own does not carry it into the
// record; text without one passes unchanged.
QString withoutLineEnd(QString text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

const char kPrinting[] = "Es wird gedruckt...";

} // namespace

// Builds the page top to bottom, one record per printed line. Empty records make the blank lines,
// and both headings of the candidate lists appear even when their list is empty.
std::vector<Record> statisticsLines(const ExamStatistics &s)
{
    const int w = s.labelWidth;
    std::vector<Record> out;
    out.push_back(line(QStringLiteral("Klasse").leftJustified(w) + QStringLiteral("|bestanden | Note 1 | Note 2 | Note 3 | Note 4 |"
                                                                                 "   Schnitt    | n.b.")));
    // The 69 belongs to the fixed header text above and must change along with it. A label width
    // of 10 gives 79 dashes.
    const QString rule = QString(w + 69, QLatin1Char('-'));
    out.push_back(line(rule));
    for (const StatisticsRow &row : s.rows)
        out.push_back(line(row.text));
    out.push_back(line(rule));
    out.push_back(line(s.totals.text));
    out.push_back(line(QString()));
    out.push_back(line(QStringLiteral("Bestanden (nach Durchschnitt):")));
    for (const QString &l : s.passedLines)
        out.push_back(line(withoutLineEnd(l)));
    out.push_back(line(QString()));
    out.push_back(line(QStringLiteral("Nicht bestanden:")));
    for (const QString &l : s.failedLines)
        out.push_back(line(withoutLineEnd(l)));
    return out;
}

RunResult STATISTIK()
{
    RunResult result;
    RunContext &c = result.context;
    c = runSettings();
    readSchoolNames(c);
    // The class list is read only after this rebuild, so the rows follow the classes that exist
    // now.
    data::GETEXISTKLASSEN();
    const QStringList classes = data::KLASSENLISTE();
    const auto candidates = readCandidateFields(c.dataFolder, c.orderName, examStatisticsFields());
    if (!candidates) {
        // No value means the read failed. An empty list of candidates is a value and goes on to
        // the print.
        result.outcome = RunResult::Outcome::ReadFailed;
        return result;
    }
    const ExamStatistics s = computeExamStatistics(*candidates, classes);
    Vars vars{{QStringLiteral("Gesamtzahl"), s.gesamtzahl},
              {QStringLiteral("WRS"), s.wrs},
              {QStringLiteral("Bestanden"), s.bestanden},
              {QStringLiteral("AnzahlKlassen"), static_cast<int>(s.rows.size())},
              {QStringLiteral("Schulname1"), c.schoolName1},
              {QStringLiteral("Schulname2"), c.schoolName2},
              {QStringLiteral("Zeile1"), s.totals.text}};
    // Zeile1 is taken by the totals, so class rows start at Zeile2: three classes fill Zeile2 to
    // Zeile4, and AnzahlKlassen says 3.
    for (qsizetype i = 0; i < s.rows.size(); ++i)
        vars.append({QStringLiteral("Zeile%1").arg(i + 2), s.rows[i].text});
    vars.append({QStringLiteral("Bester"), s.bester()});
    vars.append({QStringLiteral("Fail"), s.fail()});
    printOver(result, QStringLiteral("Statist.rpt"), vars, statisticsLines(s),
              {QStringLiteral("Prüfungsstatistik drucken "), QStringLiteral("Statist.PRN"),
               QStringLiteral("Prüfungsstatistik"), QString::fromUtf8(kPrinting), 1});
    return result;
}

RunResult ASD_MELDUNG()
{
    RunResult result;
    RunContext &c = result.context;
    c = runSettings();
    readSchoolNames(c);
    // The empty order name asks for no sorting; computeStateReport expects the natural record
    // order.
    const auto candidates = readCandidateFields(c.dataFolder, QString(), stateReportFields());
    if (!candidates) {
        result.outcome = RunResult::Outcome::ReadFailed;
        return result;
    }
    const std::vector<AsdRow> rows = computeStateReport(*candidates);
    UserInterface &ui = UserInterface::current();
    // Written before the check for empty rows, so a run without figures also replaces an older
    // table, by one without records.
    const AsdWriteResult written = writeAsdTable(c.dataFolder, rows);
    if (rows.empty()) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Es sind noch keine Daten vorhanden."));
        result.outcome = RunResult::Outcome::NoCandidates;
        return result;
    }
    // The user is told, but the list still prints, because its records come from rows in memory
    // and not from the table.
    if (!written.written)
        ui.error(QStringLiteral("Hinweis"), written.message);
    printOver(result, QStringLiteral("ASD_Meld.rpt"),
              {{QStringLiteral("Schulname1"), c.schoolName1}, {QStringLiteral("Schulname2"), c.schoolName2}},
              asdPrintRecords(rows),
              {QStringLiteral("ASD_BW Prüfungsmeldung drucken "), QStringLiteral("Statist.PRN"),
               QStringLiteral("ASD-BW Meldung"), QString::fromUtf8(kPrinting), 2});
    return result;
}

RunResult SCHULINTERN()
{
    RunResult result;
    RunContext &c = result.context;
    c = runSettings();
    readSchoolNames(c);
    UserInterface &ui = UserInterface::current();
    const Weights weights = readWeights(QDir(c.dataFolder).filePath(QStringLiteral("qvpw_hs.ini")));
    // Checked before any candidate is read, so with all weights at 0 the averages stored in
    // SCHNITT_2 stay untouched.
    if (noWeights(weights)) {
        ui.warning(QString::fromUtf8(kWeightsWarningTitle), weightsWarningText());
        result.outcome = RunResult::Outcome::NoCandidates;
        return result;
    }
    QStringList fields = weightedFields();
    fields << QStringLiteral("ZUNAME_S") << QStringLiteral("VORNAME_S") << QStringLiteral("KLASSE");
    // Loaded here only to learn which fields the template reads, so that they are fetched with the
    // candidates. printOver opens the template again for the print and reports a broken one.
    const report::LoadedTemplate list =
        report::loadTemplate(c.reportFolder, QStringLiteral("Schulintern.rpt"), c.shippedFolder);
    if (list.report)
        fields << report::fieldsRead(*list.report);
    // Read without an order, since weightedOrder sorts the list afterwards.
    const auto candidates = readCandidateFields(c.dataFolder, QString(), fields);
    if (!candidates) {
        result.outcome = RunResult::Outcome::ReadFailed;
        return result;
    }
    // The list prints what was read here, whatever another workstation
    // writes into SCHNITT_2 meanwhile; a failed write has been reported by
    // the table engine and does not stop the list.
    writeWeightedAverages(c.dataFolder, *candidates, weights);

    std::vector<Record> records;
    // Counts the printed candidates. Equal averages share a rank and the next one skips ahead:
    // 1.8, 2.0, 2.0 and 2.3 get 1, 2, 2 and 4.
    int rank = 0;
    std::optional<double> previous;
    for (const WeightedEntry &e : weightedOrder(*candidates, weights)) {
        // A copy, because index refers to the candidates as read and they must stay in place while
        // the loop runs.
        Record r = (*candidates)[e.index];
        // Skipped before the counter moves, so these candidates leave no gap in the ranks.
        if (flagOf(r, QStringLiteral("WRS")))
            continue;
        ++rank;
        if (e.average) {
            // previous is set only together with a pushed record, so records.back() exists
            // whenever this is a tie.
            const bool tie = previous && *previous == *e.average;
            r.insert(QStringLiteral("RANG"), tie ? records.back().value(QStringLiteral("RANG")) : QVariant(QString::number(rank)));
            r.insert(QStringLiteral("GEWICHTET"),
                     QString::number(*e.average, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
            // Replaces the value read from the file, so a template that prints SCHNITT_2 shows the
            // new average.
            r.insert(QStringLiteral("SCHNITT_2"), *e.average);
        } else {
            // Candidates without an average come last in the order, so their blank rank does not
            // interrupt the numbering.
            r.insert(QStringLiteral("RANG"), QString());
            r.insert(QStringLiteral("GEWICHTET"), QString());
            r.insert(QStringLiteral("SCHNITT_2"), 0.0);
        }
        previous = e.average;
        records.push_back(std::move(r));
    }
    // Names the weights that took part, in table order, for instance "Deutsch 2, Sport 1";
    // subjects with weight 0 are left out.
    QStringList used;
    for (int i = 0; i < kWeightedSubjects; ++i)
        if (weights[static_cast<std::size_t>(i)] > 0)
            used << QStringLiteral("%1 %2").arg(QString::fromLatin1(weightedSubjects()[static_cast<std::size_t>(i)].key))
                        .arg(weights[static_cast<std::size_t>(i)]);
    printOver(result, QStringLiteral("Schulintern.rpt"),
              {{QStringLiteral("PruefJahr"), c.examYear},
               {QStringLiteral("Schulname1"), c.schoolName1},
               {QStringLiteral("Schulname2"), c.schoolName2},
               {QStringLiteral("Gewichtung"), used.join(QStringLiteral(", "))}},
              std::move(records),
              {QStringLiteral("Teilnehmerliste drucken "), QStringLiteral("Teilnehm.PRN"),
               QStringLiteral("Teilnehmerliste"), QString::fromUtf8(kPrinting), 1});
    return result;
}

} // namespace print
