// Speed of compiled expressions over records held in memory: an index key
// as built for every record of a large table, and a typical list filter.
#include "platform/dbf/expression.h"
#include "platform/system/germancollation.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace {

// Times compiled expressions without any file access. Records builds its rows in memory and
// presents one of them at a time as the record context, and runOverRecords compiles a text once
// and applies it to every row, either as a key or as a filter. The order of the fields here is a
// contract with Records, because fieldValue finds a value by its position alone. Two further
// benchmarks time the compiling itself and the German comparison of two keys.
const dbf::Structure kStructure{
    {"KLASSE", 'C', 14, 0},   {"GESCHLECHT", 'C', 1, 0}, {"ZUNAME_S", 'C', 30, 0}, {"VORNAME_S", 'C', 30, 0},
    {"SCHNITT", 'N', 3, 1},   {"RANGSTATUS", 'N', 1, 0}, {"PDEU", 'L', 1, 0},      {"PMAT", 'L', 1, 0},
    {"RUECKTRITT", 'L', 1, 0}, {"PROFIL_ID", 'N', 8, 0},
};

class Records : public dbf::RecordContext {
public:
    explicit Records(int count)
    {
        const QStringList surnames{"Müller", "Özdemir", "Schmidt", "Weiß", "Becker", "Zander"};
        const QStringList firstNames{"Anna", "Elif", "Jonas", "Lea", "Paul"};
        for (int i = 0; i < count; ++i) {
            // Same order as kStructure. Text is padded to the field width, as in a table file, so
            // keys have a fixed length. For i = 8 the class is 5 + 2 and 'a', thus 7a.
            QVector<QVariant> row{
                QString("%1%2").arg(5 + i % 6).arg(QChar('a' + i % 4)).leftJustified(14),
                QString(i % 2 ? "w" : "m"),
                surnames[i % surnames.size()].leftJustified(30),
                firstNames[i % firstNames.size()].leftJustified(30),
                1.0 + (i % 40) / 10.0,
                double(i % 4),
                i % 3 == 0,
                i % 5 == 0,
                i % 17 == 0,
                i % 7 == 0 ? 26585.0 : 9793.0,
            };
            mRows.push_back(std::move(row));
        }
    }
    // Has to be called with an index below size() before a field is read; fieldValue does not
    // check the range.
    void select(int index) { mCurrent = index; }
    int size() const { return int(mRows.size()); }
    QVariant fieldValue(int index) const override { return mRows[mCurrent][index]; }
    int recordNumber() const override { return mCurrent + 1; }
    bool isDeleted() const override { return false; }

private:
    QVector<QVector<QVariant>> mRows;
    int mCurrent = 0;
};

void runOverRecords(benchmark::State &state, const char *text, bool filter)
{
    Records records(int(state.range(0)));
    const std::optional<dbf::Expression> expression = dbf::Expression::compile(text, kStructure);
    // The loop dereferences the expression, so an empty result must leave here.
    if (!expression) {
        state.SkipWithError("compile failed");
        return;
    }
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < records.size(); ++i) {
            records.select(i);
            if (filter) {
                hits += expression->isTrue(records);
            } else {
                const QVariant key = expression->evaluate(records);
                // A key is not used further, so this keeps the compiler from dropping its
                // evaluation.
                benchmark::DoNotOptimize(key);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    // Counts records rather than rounds, so the report shows records per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IndexKey(benchmark::State &state)
{
    // Joins 14 + 1 + 30 + 30 = 75 characters per record.
    runOverRecords(state, "KLASSE+GESCHLECHT+ZUNAME_S+VORNAME_S", false);
}
BENCHMARK(BM_IndexKey)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_IndexKeyWithStr(benchmark::State &state)
{
    // Adds number formatting to the key. The names differ in case from kStructure, so compiling
    // has to ignore case.
    runOverRecords(state, "Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S", false);
}
BENCHMARK(BM_IndexKeyWithStr)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State &state)
{
    // The rows hold no profile 210001, so the second half of the .or. decides. The first row that
    // meets all conditions is i = 56: class 7a, divisible by 7 but not by 17.
    runOverRecords(state, "Klasse='7a'.and.(Profil_ID=210001 .or. Profil_ID=26585) .and. Ruecktritt=.F.", true);
}
BENCHMARK(BM_Filter)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Compile(benchmark::State &state)
{
    for (auto _ : state) {
        auto expression = dbf::Expression::compile("Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S",
                                                   kStructure);
        benchmark::DoNotOptimize(expression);
    }
}
BENCHMARK(BM_Compile);

void BM_GermanCompareKeys(benchmark::State &state)
{
    // The keys differ only at the third letter of the first name, so a comparison has to get past
    // the long common start.
    const QString a = QString::fromUtf8("9a            mMüller                        Anna");
    const QString b = QString::fromUtf8("9a            mMüller                        Anton");
    for (auto _ : state)
        benchmark::DoNotOptimize(germancollation::compareText(a, b));
}
BENCHMARK(BM_GermanCompareKeys);

} // namespace
