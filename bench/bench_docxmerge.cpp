// The mail merge of a one-page letter with 20 merge fields for 300
// candidates into one document (the goal is well under a second).
#include "platform/office/docxmerge.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_MergeLetterFor300Candidates(benchmark::State &state)
{
    QTemporaryDir dir;
    office::MergeData data;
    for (int f = 0; f < 20; ++f)
        data.fields << QStringLiteral("FELD%1").arg(f);
    const QString letter = dir.filePath(QStringLiteral("brief.docx"));
    office::writeFieldListDocument(data, letter);
    for (int r = 0; r < 300; ++r) {
        QStringList values;
        for (int f = 0; f < 20; ++f)
            values << QStringLiteral("Wert %1/%2 & <Text>").arg(r).arg(f);
        data.records << values;
    }
    const QString target = dir.filePath(QStringLiteral("serienbrief.docx"));
    for (auto _ : state) {
        const office::MergeOutcome o = office::mergeDocument(letter, data, target);
        if (!o.ok || o.sections != 300)
            state.SkipWithError("merge failed");
    }
}
BENCHMARK(BM_MergeLetterFor300Candidates)->Unit(benchmark::kMillisecond);
