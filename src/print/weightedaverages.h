// The school-internal weighted averages (print group 4, "Schulinterne
// Gewichtung: Durchschnitte"): each candidate's weighted mean of the whole
// final marks with the nineteen weights of section "Notengewichtung" of
// QVPW_HS.INI, and the list ordered by it.
//
// The order is computed in memory: ascending average, equal averages in
// record order, candidates without a weighted mark last. A negative weight
// counts as 0. The averages are kept in SCHNITT_2 of the candidates file,
// written only where the value changes, through the engine's locked write.
#pragma once

#include "print/candidatesource.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace print {

inline constexpr int kWeightedSubjects = 19;

// The INI key and the whole-mark field of each position, in table order.
struct WeightedSubject {
    const char *key;
    const char *field;
};
const std::array<WeightedSubject, kWeightedSubjects> &weightedSubjects();

using Weights = std::array<int, kWeightedSubjects>;

// The weights of the INI file iniPath (missing file, key or a value that is
// no number: 0; negative: 0).
Weights readWeights(const QString &iniPath);

// True when no weight is above 0: the warning is shown and nothing happens.
bool noWeights(const Weights &weights);

// The warning of all weights at 0.
inline constexpr const char kWeightsWarningTitle[] = "Bitte beachten";
QString weightsWarningText();

// The weighted mean of one candidate through GETSCHNITT (cut to hundredths),
// 0 when no weighted mark exists.
double weightedAverage(const Record &candidate, const Weights &weights);

struct WeightedEntry {
    std::size_t index = 0;          // position in the candidates given
    std::optional<double> average;  // none: no weighted mark
};

// Every candidate's average, in print order.
std::vector<WeightedEntry> weightedOrder(const std::vector<Record> &candidates, const Weights &weights);

// The fields the weighted averages read: the nineteen whole marks, SCHNITT_2
// and WRS.
QStringList weightedFields();

// Writes each candidate's average into SCHNITT_2 of the candidates file of
// dataFolder where it differs from the value read (record by record through
// the engine's locked write of the changed field). candidates are records of
// readCandidateFields with weightedFields(). Returns false when the file could
// not be opened or a write failed (the engine has reported it; the records
// before it keep their new value); *written counts the records changed.
bool writeWeightedAverages(const QString &dataFolder, const std::vector<Record> &candidates, const Weights &weights,
                           int *written = nullptr);

} // namespace print
