// Runs every case table (see casetable.h) through the result calculation and
// the domain functions, and checks the decision's explanation against its
// verdict for every record case.
#include "casetable.h"

#include "recordinguserinterface.h"

#include "data/schemaregistry.h"
#include "platform/dbf/tablefile.h"
#include "domain/candidatefile.h"
#include "domain/improvementhints.h"
#include "domain/markentry.h"
#include "domain/markvalues.h"
#include "domain/resultcalculation.h"
#include "platform/system/decimalrounding.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace domain;

namespace {

// Serves both as the column name in a case table and as the key in the Setup section of the
// settings.
const QString kSetting = QStringLiteral("CheckVollstaendigkeit");

// Gives the table's file, the row's line and the case name in the form file:12 "name", so that a
// failure message leads straight to the row.
QString where(const qvtest::CaseTable &table, const qvtest::CaseRow &row)
{
    return QStringLiteral("%1:%2 \"%3\"").arg(table.file).arg(row.line).arg(table.cell(row, QStringLiteral("case")));
}

// The value a cell gives a field; sets *error when it is not one.
QVariant cellValue(const dbf::FieldSpec &spec, const QString &cell, QString *error)
{
    // An empty cell means a blank field for any type and is no error. *error is written only on
    // failure, so the caller must pass in an empty string and look at it before using the value.
    if (cell.isEmpty())
        return QVariant();
    switch (spec.type) {
    case 'N':
    case 'F': {
        bool ok = false;
        // Numbers are written with a decimal point. For text that is no number the function still
        // returns 0, and only *error tells the two apart.
        const double v = cell.trimmed().toDouble(&ok);
        if (!ok)
            *error = QStringLiteral("\"%1\" is no number").arg(cell);
        return v;
    }
    case 'L': {
        const QString t = cell.trimmed().toUpper();
        if (t == QLatin1String("T") || t == QLatin1String(".T."))
            return true;
        if (t == QLatin1String("F") || t == QLatin1String(".F."))
            return false;
        *error = QStringLiteral("\"%1\" is no logical (T or F)").arg(cell);
        return QVariant();
    }
    case 'D': {
        // Dates may be written as 2024-05-31 or in the table's own form 20240531; the second is
        // tried only when the first doesn't parse.
        QDate d = QDate::fromString(cell.trimmed(), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(cell.trimmed(), QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            *error = QStringLiteral("\"%1\" is no date").arg(cell);
        return d;
    }
    // Text is passed on untrimmed, so leading and trailing spaces in a cell count.
    default:
        return cell;
    }
}

QString shown(const QVariant &v)
{
    // A blank is shown apart from 0, F and an empty text, and text is put in quotes so that
    // padding is visible in a failure message.
    if (!v.isValid())
        return QStringLiteral("<blank>");
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    return v.toString();
}

// Compares a field's stored value with the expectation of a cell.
bool matches(const dbf::FieldSpec &spec, const QVariant &actual, const QVariant &expected)
{
    // The record holds text in its stored form, so the expectation is brought to the same form by
    // storedFieldValue before the two are compared. An expectation that the field cannot store
    // never matches.
    if (spec.type == 'C') {
        bool ok = false;
        const QVariant padded = storedFieldValue(spec, expected, &ok);
        return ok && actual == padded;
    }
    // A blank matches only a blank; an expected 0 is not met by an empty field, nor the reverse.
    if (!expected.isValid() || !actual.isValid())
        return expected.isValid() == actual.isValid();
    // The expectation is first rounded by the rule the fields use, then both are compared as text
    // with the field's decimals. For one decimal a cell of 2.55 becomes 2.6 and matches a stored
    // 2.6, whatever binary remainder the doubles carry.
    if (spec.type == 'N' || spec.type == 'F')
        return QString::number(actual.toDouble(), 'f', spec.decimals)
            == QString::number(decimalrounding::roundedValue(expected.toDouble(), spec.decimals), 'f', spec.decimals);
    return actual == expected;
}

// A row made ready to run. When ok is false at least one column could not be used, the failure is
// already reported, and the callers skip the row.
struct PreparedCase {
    MemoryCandidateRecord record;
    MemoryIniValues settings;
    bool ok = true;
};

// Fills a record and the settings from a row's input columns.
void prepare(const qvtest::CaseTable &table, const qvtest::CaseRow &row, PreparedCase &c)
{
    // Columns are matched to cells by position, so a row needs at least as many cells as the
    // header. Columns starting with "=" hold expectations and must not reach the record as input.
    for (int i = 0; i < table.header.size(); ++i) {
        const QString &name = table.header.at(i);
        const QString &cell = row.cells.at(i);
        if (name == QLatin1String("case") || name.startsWith(QLatin1Char('=')))
            continue;
        // The setting is no field of the record, so it has to be caught before the field lookup.
        // An empty cell leaves it unset, which lets the calculation use its default.
        if (name == kSetting) {
            if (!cell.isEmpty())
                c.settings.set(QStringLiteral("Setup"), kSetting, cell);
            continue;
        }
        // An unknown column marks the case as unusable, but the loop goes on so that further wrong
        // columns are reported in the same run.
        const dbf::FieldSpec *spec = c.record.fieldSpec(name);
        if (!spec) {
            ADD_FAILURE() << qPrintable(where(table, row)) << ": unknown field " << qPrintable(name);
            c.ok = false;
            continue;
        }
        QString error;
        const QVariant value = cellValue(*spec, cell, &error);
        // The error is tested first, so a value that didn't parse is never put into the record. An
        // empty cell puts an explicit blank.
        if (!error.isEmpty() || !c.record.put(name, value)) {
            ADD_FAILURE() << qPrintable(where(table, row)) << ": " << qPrintable(name) << " cannot take "
                          << qPrintable(cell) << " " << qPrintable(error);
            c.ok = false;
        }
    }
}

void runRecordCase(const qvtest::CaseTable &table, const qvtest::CaseRow &row)
{
    PreparedCase c;
    prepare(table, row, c);
    if (!c.ok)
        return;
    // A refused write fails the case, but the expected fields are still compared to show how far
    // the calculation got.
    EXPECT_TRUE(runResultCalculation(c.record, c.settings, true)) << qPrintable(where(table, row))
                                                                   << ": a write was refused";
    for (int i = 0; i < table.header.size(); ++i) {
        const QString &name = table.header.at(i);
        if (!name.startsWith(QLatin1Char('=')))
            continue;
        // Drops the "=" to get the field name: "=BESTANDEN" is checked against BESTANDEN.
        const QString field = name.mid(1);
        const dbf::FieldSpec *spec = c.record.fieldSpec(field);
        if (!spec) {
            ADD_FAILURE() << qPrintable(where(table, row)) << ": unknown field " << qPrintable(field);
            continue;
        }
        QString error;
        const QVariant expected = cellValue(*spec, row.cells.at(i), &error);
        // A failed ASSERT leaves only this function, so an unreadable expectation ends its row
        // while the rows after it still run.
        ASSERT_TRUE(error.isEmpty()) << qPrintable(where(table, row)) << ": " << qPrintable(error);
        const QVariant actual = c.record.get(field);
        EXPECT_TRUE(matches(*spec, actual, expected))
            << qPrintable(where(table, row)) << ": " << qPrintable(field) << " is " << qPrintable(shown(actual))
            << ", expected " << qPrintable(shown(expected));
    }
}

double argNumber(const QString &cell)
{
    // An empty cell is an argument of 0, so a function that takes fewer arguments can leave the
    // other columns empty.
    return cell.trimmed().isEmpty() ? 0.0 : cell.trimmed().toDouble();
}

QString formatNumber(double v, const QString &expected)
{
    // The expectation sets the precision: "2.5" has its point at 1 and size 3, so 3 - 1 - 1 = 1
    // decimal, while "3" has no point and gives none. To check more digits, write more digits in
    // the table.
    const int dot = expected.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(expected.size() - dot - 1);
    return QString::number(v, 'f', decimals);
}

void runFunctionCase(const qvtest::CaseTable &table, const qvtest::CaseRow &row)
{
    // None of the functions is handed the recorder, yet its tone counts are read at the end, so it
    // has to exist before the call. A new one for each row keeps the tones of one case out of the
    // next.
    RecordingUserInterface ui;
    const QString function = table.cell(row, QStringLiteral("function"));
    const QString a1 = table.cell(row, QStringLiteral("arg1"));
    const QString a2 = table.cell(row, QStringLiteral("arg2"));
    const QString a3 = table.cell(row, QStringLiteral("arg3"));
    const QString expected = table.cell(row, QStringLiteral("=result"));
    QString actual;
    if (function == QLatin1String("KORREKT")) {
        actual = formatNumber(KORREKT(argNumber(a1)), expected);
    } else if (function == QLatin1String("KORREKT2")) {
        actual = formatNumber(KORREKT2(argNumber(a1)), expected);
    } else if (function == QLatin1String("N_CHECK")) {
        actual = N_CHECK(argNumber(a1)) ? QStringLiteral("T") : QStringLiteral("F");
    } else if (function == QLatin1String("NOTE")) {
        actual = NOTE(argNumber(a1)) ? QStringLiteral("T") : QStringLiteral("F");
    } else if (function == QLatin1String("VERBESSERUNG")) {
        actual = VERBESSERUNG(argNumber(a1), argNumber(a2), argNumber(a3));
    } else if (function == QLatin1String("SCHNITT")) {
        // The marks of an average stand in arg1 separated by spaces: "2 3 4" gives three marks,
        // and repeated spaces add none.
        QList<double> marks;
        for (const QString &m : a1.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            marks.append(m.toDouble());
        actual = formatNumber(SCHNITT(marks), expected);
    } else if (function == QLatin1String("KORREKTURSCHNITT")) {
        // No value from correctorAverage becomes an empty text, so an empty =result cell expects
        // that nothing is written.
        const auto written = correctorAverage(argNumber(a1), argNumber(a2));
        actual = written ? formatNumber(*written, expected) : QString();
    } else if (function == QLatin1String("NOTENEINGABE")) {
        // The three outcomes share one result column: "-" for a cleared mark, the value with one
        // decimal for an accepted one and "abgelehnt" for a refused one.
        const TypedMark mark = checkTypedMarkWithTone(a1);
        switch (mark.kind) {
        case TypedMark::Kind::Cleared: actual = QStringLiteral("-"); break;
        case TypedMark::Kind::Accepted: actual = QString::number(mark.value, 'f', 1); break;
        case TypedMark::Kind::Refused: actual = QStringLiteral("abgelehnt"); break;
        }
    } else {
        // Returns before the comparison, so a misspelt function name is reported once and not also
        // as a wrong result.
        ADD_FAILURE() << qPrintable(where(table, row)) << ": unknown function " << qPrintable(function);
        return;
    }
    EXPECT_EQ(actual, expected) << qPrintable(where(table, row));
    // An empty cell leaves the tones unchecked, while a 0 demands silence. When they are checked,
    // the other kind of tone must not have sounded at all.
    const QString tone = table.cell(row, QStringLiteral("=tone"));
    if (!tone.isEmpty()) {
        // N_CHECK sounds the system's error sound, the others the grids' tone.
        const bool system = function == QLatin1String("N_CHECK");
        EXPECT_EQ(system ? ui.systemErrorTones : ui.errorTones, tone.toInt())
            << qPrintable(where(table, row)) << ": error tones";
        EXPECT_EQ(system ? ui.errorTones : ui.systemErrorTones, 0) << qPrintable(where(table, row)) << ": other tone";
    }
}

QList<qvtest::CaseTable> loadTables()
{
    QStringList errors;
    QList<qvtest::CaseTable> tables = qvtest::allCaseTables(&errors);
    // A table that cannot be read fails the calling test, but the tables that were loaded are
    // still run.
    for (const QString &e : errors)
        ADD_FAILURE() << qPrintable(e);
    return tables;
}

TEST(ResultCases, EveryRecordCaseGivesTheExpectedFields)
{
    int cases = 0;
    for (const qvtest::CaseTable &table : loadTables()) {
        if (table.isFunctionTable())
            continue;
        for (const qvtest::CaseRow &row : table.rows) {
            runRecordCase(table, row);
            ++cases;
        }
    }
    // Without this lower limit the test would pass when no table is found or all rows are skipped.
    EXPECT_GT(cases, 50);
}

TEST(ResultCases, EveryFunctionCaseGivesTheExpectedResult)
{
    int cases = 0;
    for (const qvtest::CaseTable &table : loadTables()) {
        if (!table.isFunctionTable())
            continue;
        for (const qvtest::CaseRow &row : table.rows) {
            runFunctionCase(table, row);
            ++cases;
        }
    }
    // Guards the function tables in the same way; they are counted apart from the record cases, so
    // neither kind can hide the loss of the other.
    EXPECT_GT(cases, 30);
}

// The verdict that the explanation alone tells, as the result page shows it.
std::optional<Verdict> verdictShown(const PassFailExplanation &e)
{
    // Works from verdictText, since finalText may also name a kept status. An unknown text gives
    // no value, which then differs from any verdict.
    if (e.verdictText == resulttexts::withdrawn)
        return Verdict::Withdrawn;
    if (e.verdictText == resulttexts::open)
        return Verdict::Open;
    if (e.verdictText == resulttexts::passed)
        return Verdict::Passed;
    if (e.verdictText == resulttexts::failed)
        return Verdict::Failed;
    return std::nullopt;
}

// Checks that every part of the explanation agrees with the verdict.
void expectExplanationAgrees(const PassFailDecision &d, const PassFailInput &in, const QString &where)
{
    const PassFailExplanation &e = d.explanation;
    SCOPED_TRACE(where.toStdString());
    // Stops here when text and verdict differ, because the checks below are chosen by the verdict
    // and would only add misleading failures.
    ASSERT_EQ(verdictShown(e), d.verdict);
    EXPECT_EQ(d.passed, d.verdict == Verdict::Passed);
    // A kept status of 3 or more is named on the final line beside the
    // result so far; otherwise the line is the verdict.
    if (in.storedStatus >= 3 && d.verdict != Verdict::Withdrawn)
        EXPECT_EQ(e.finalText, resulttexts::statusLine(in.storedStatus, d.verdict));
    else
        EXPECT_EQ(e.finalText, e.verdictText);

    // The rows stand in the order in which the steps decide: average, exam subjects, all subjects.
    const QList<ResultRow> rows{e.average, e.examSubjects, e.compensation};
    const bool anyRed = std::any_of(rows.begin(), rows.end(), [](const ResultRow &r) { return r.lamp == Lamp::Red; });
    switch (d.verdict) {
    case Verdict::Withdrawn:
        EXPECT_FALSE(d.status.has_value());
        for (const ResultRow &r : rows)
            EXPECT_EQ(r.lamp, Lamp::Hidden);
        EXPECT_EQ(e.english.lamp, Lamp::Hidden);
        EXPECT_EQ(e.french.lamp, Lamp::Hidden);
        break;
    case Verdict::Open:
        // Open, passed and failed carry the status values 0, 1 and 2; a withdrawn candidate has
        // none, so nothing would be stored.
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(e.average.lamp, Lamp::Yellow);
        EXPECT_EQ(e.examSubjects.lamp, Lamp::Hidden);
        EXPECT_EQ(e.compensation.lamp, Lamp::Hidden);
        EXPECT_EQ(in.averageTenths, 0);
        break;
    case Verdict::Passed:
        EXPECT_EQ(d.status, 1);
        EXPECT_FALSE(anyRed);
        EXPECT_EQ(e.average.lamp, Lamp::Green);
        EXPECT_EQ(e.examSubjects.lamp, Lamp::Green);
        EXPECT_EQ(e.compensation.lamp, Lamp::Green);
        // The average is compared in whole tenths: 44, that is 4,4, still passes and 45 fails.
        EXPECT_LE(in.averageTenths, 44);
        EXPECT_LE(d.exam.failing, 2);
        EXPECT_NE(d.exam.compensation, ExamCompensation::NotPossible);
        // The stage-two arithmetic that the page shows must add up.
        EXPECT_TRUE(d.all.reached);
        EXPECT_NE(d.all.sixCompensation, SixCompensation::NotPossible);
        EXPECT_TRUE(d.all.fivesCompensated);
        EXPECT_GE(d.all.onesLeft, 0);
        EXPECT_GE(d.all.twosLeft, 0);
        // The text follows what is left for the second stage. Two exam 5s already made good by two
        // 3s leave 0 + 0 to compensate, so the row says that none was needed.
        EXPECT_EQ(e.compensation.text, d.all.sixesToCompensate + d.all.fivesToCompensate == 0
                                           ? resulttexts::noCompensationNeeded
                                           : resulttexts::compensated);
        break;
    case Verdict::Failed:
        EXPECT_EQ(d.status, 2);
        EXPECT_TRUE(anyRed);
        // Exactly the deciding row is red, and nothing after it is shown.
        if (d.decidedAt == DecidingStep::AverageLimit) {
            EXPECT_EQ(e.average.lamp, Lamp::Red);
            EXPECT_GT(in.averageTenths, 44);
            EXPECT_EQ(e.examSubjects.lamp, Lamp::Hidden);
            EXPECT_EQ(e.compensation.lamp, Lamp::Hidden);
        } else if (d.decidedAt == DecidingStep::ExamSubjects) {
            EXPECT_EQ(e.examSubjects.lamp, Lamp::Red);
            EXPECT_EQ(e.compensation.lamp, Lamp::Hidden);
            // The exam stage can fail in two ways: three or more failing marks, or fewer that
            // cannot be compensated.
            EXPECT_TRUE(d.exam.failing >= 3 || d.exam.compensation == ExamCompensation::NotPossible);
        } else {
            ASSERT_EQ(d.decidedAt, DecidingStep::AllSubjects);
            EXPECT_EQ(e.examSubjects.lamp, Lamp::Green);
            EXPECT_EQ(e.compensation.lamp, Lamp::Red);
            EXPECT_TRUE(d.all.sixCompensation == SixCompensation::NotPossible || !d.all.fivesCompensated);
        }
        break;
    }
    // The language rows are filled only once there is a result. English is red just for a failed
    // candidate with a 5 or 6 in it, and French is shown for profile 9211 alone.
    if (d.verdict == Verdict::Passed || d.verdict == Verdict::Failed) {
        EXPECT_NE(e.english.lamp, Lamp::Hidden);
        EXPECT_EQ(e.english.lamp == Lamp::Red, !d.passed && in.englishMark >= 5);
        EXPECT_EQ(e.french.lamp != Lamp::Hidden, in.profileId == 9211);
    }
}

TEST(ResultCases, ExplanationAgreesWithVerdictAndStoredResult)
{
    int cases = 0;
    for (const qvtest::CaseTable &table : loadTables()) {
        if (table.isFunctionTable())
            continue;
        for (const qvtest::CaseRow &row : table.rows) {
            PreparedCase c;
            prepare(table, row, c);
            if (!c.ok)
                continue;
            // Has to be read before anything is calculated, since the check at the end needs to
            // know whether a status of 3 or more was there to be kept.
            const QVariant statusBefore = c.record.get(QStringLiteral("RANGSTATUS"));
            // The result is left out here so that the input can be read from finished averages
            // before PRUEFUNGSERGEBNIS writes the verdict to the record.
            runResultCalculation(c.record, c.settings, false);
            const PassFailInput input = passFailInputFrom(c.record, c.settings);
            const PassFailDecision decided = decidePassFail(input);
            const PassFailDecision stored = PRUEFUNGSERGEBNIS(c.record, c.settings);
            const QString at = where(table, row);
            expectExplanationAgrees(decided, input, at);
            // The same decision is what the calculation stored.
            EXPECT_EQ(stored.verdict, decided.verdict) << qPrintable(at);
            EXPECT_EQ(c.record.logical(QStringLiteral("BESTANDEN")), decided.passed) << qPrintable(at);
            EXPECT_EQ(c.record.text(QStringLiteral("R")), decided.passed ? QStringLiteral("0") : QStringLiteral("1"))
                << qPrintable(at);
            // A blank status converts to 0 and so counts as below 3. With 3 or more, or with no
            // status from the decision, the field must be exactly what it was, blank included.
            if (decided.status && statusBefore.toDouble() < 3) {
                EXPECT_EQ(c.record.number(QStringLiteral("RANGSTATUS")), *decided.status) << qPrintable(at);
            } else {
                EXPECT_EQ(c.record.get(QStringLiteral("RANGSTATUS")), statusBefore) << qPrintable(at);
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, 50);
}

// The calculation over a record of the candidates file itself reads back what
// the file stores; every case must end with the same fields as over a record
// in memory.
TEST(ResultCases, EveryRecordCaseGivesTheSameFieldsInTheCandidatesFile)
{
    // Declared before the server, so it is destroyed after it and the directory is removed only
    // when the table is no longer in use.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("QVPW_HS.DBF"));
    // create() returns a value only when it fails, hence the ASSERT_FALSE.
    ASSERT_FALSE(dbf::TableFile::create(path, data::qvpwHsSchema().structure()).has_value());
    dbf::DBSERVER server(path);
    ASSERT_TRUE(server.USED());
    // One record object serves all cases: it works on the server's current record, which each
    // APPEND moves to a new one.
    DbServerCandidateRecord onFile(server);
    int cases = 0;
    for (const qvtest::CaseTable &table : loadTables()) {
        if (table.isFunctionTable())
            continue;
        for (const qvtest::CaseRow &row : table.rows) {
            PreparedCase c;
            prepare(table, row, c);
            if (!c.ok)
                continue;
            const QString at = where(table, row);
            ASSERT_TRUE(server.APPEND()) << qPrintable(at);
            const dbf::Structure &fields = server.DBSTRUCT();
            for (const dbf::FieldSpec &spec : fields) {
                // Only fields with a value are copied; the others stay as APPEND left them.
                const QVariant v = c.record.get(spec.name);
                if (v.isValid())
                    ASSERT_TRUE(onFile.put(spec.name, v)) << qPrintable(at) << " " << qPrintable(spec.name);
            }
            // Both runs start from the same input and settings, so a difference afterwards can
            // only come from the way the values are stored and read back.
            EXPECT_TRUE(runResultCalculation(onFile, c.settings, true)) << qPrintable(at);
            runResultCalculation(c.record, c.settings, true);
            for (const dbf::FieldSpec &spec : fields) {
                // The file's structure may hold fields that the record in memory doesn't know;
                // there is nothing to compare them with.
                if (!c.record.fieldSpec(spec.name))
                    continue;
                switch (spec.type) {
                case 'N':
                case 'F':
                    // Numbers are compared without tolerance. A sum built from an unrounded value
                    // in memory but from a rounded one in the file would show here.
                    EXPECT_EQ(onFile.number(spec.name), c.record.number(spec.name))
                        << qPrintable(at) << " " << qPrintable(spec.name);
                    break;
                case 'L':
                    EXPECT_EQ(onFile.logical(spec.name), c.record.logical(spec.name))
                        << qPrintable(at) << " " << qPrintable(spec.name);
                    break;
                case 'C':
                    EXPECT_EQ(onFile.text(spec.name), c.record.text(spec.name))
                        << qPrintable(at) << " " << qPrintable(spec.name);
                    break;
                // Types other than N, F, L and C, dates among them, are not compared.
                default:
                    break;
                }
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, 50);
    // Closed by hand so that a failure to finish the file is reported and not lost in the
    // destructor.
    EXPECT_TRUE(server.CLOSE());
}

} // namespace
