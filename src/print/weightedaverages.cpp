/*
 * Computes one weighted average per candidate from the whole marks, ranks the candidates by it and
 * stores it in SCHNITT_2. The subject table ties the rest together: its order is the index of
 * Weights, its keys name the INI entries and its field names pick the marks. Ranking and storing
 * both go through averageOf, so a printed average and a stored one come from the same calculation.
 * readWeights comes first, and noWeights lets the caller stop before anything is computed.
 */
#include "print/weightedaverages.h"

#include "domain/markvalues.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/decimalrounding.h"
#include "platform/system/pathresolver.h"
#include "print/candidatefields.h"
#include "print/printselection.h"
#include "print/statereport.h"
#include "settings/inifile.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace print {

namespace {

// Raises negative weights to 0, so a Weights not filled by readWeights is handled the same way.
// Positions stay those of weightedSubjects.
QList<int> weightList(const Weights &weights)
{
    QList<int> list;
    list.reserve(kWeightedSubjects);
    for (int w : weights)
        list.append(std::max(0, w));
    return list;
}

// The whole mark of a field as a number; anything outside 1 to 6 is none.
double wholeMark(const QVariant &value)
{
    return domain::usableMark(leadingNumber(value.toString()));
}

// The accessor is asked only for subjects with a weight; the others pass 0 as their mark. Both
// lists must keep the same length and order, as GETSCHNITT gets them side by side.
double averageOf(const std::function<QVariant(const char *)> &field, const QList<int> &weights)
{
    QList<QVariant> marks;
    marks.reserve(kWeightedSubjects);
    for (int i = 0; i < kWeightedSubjects; ++i)
        marks.append(weights[i] > 0 ? wholeMark(field(weightedSubjects()[static_cast<std::size_t>(i)].field)) : 0.0);
    return GETSCHNITT(marks, weights);
}

} // namespace

// A new subject also needs kWeightedSubjects raised. The key is printed in the Gewichtung line as
// well, so it is more than an INI name.
const std::array<WeightedSubject, kWeightedSubjects> &weightedSubjects()
{
    static const std::array<WeightedSubject, kWeightedSubjects> table = {{
        {"Religion", "HRELIGION"}, {"Ethik", "HETHIK"},   {"Deutsch", "HDEUTSCH"}, {"Englisch", "HENGLISCH"},
        {"Mathematik", "HMATHE"},  {"Geschichte", "HGES"}, {"Geographie", "HGEO"}, {"GK", "HGK"},
        {"WBS", "HWBS"},           {"Physik", "HPHY"},     {"Chemie", "HCH"},      {"Biologie", "HBIO"},
        {"Musik", "HMUS"},         {"BK", "HBK"},          {"Sport", "HSPO"},      {"Wahlpflichtfach", "HWP"},
        {"Profilfach", "HPROF"},   {"Projekt", "HPRO"},    {"Informatik", "HINF"},
    }};
    return table;
}

Weights readWeights(const QString &iniPath)
{
    Weights weights{};
    const INIFILE ini(iniPath);
    for (int i = 0; i < kWeightedSubjects; ++i) {
        // GETINT reads a value starting with "-" as 0, so a negative weight counts as 0.
        const quint32 w = ini.GETINT(QStringLiteral("Notengewichtung"),
                                     QString::fromLatin1(weightedSubjects()[static_cast<std::size_t>(i)].key));
        // Capped before the cast: 3000000000 does not fit an int and becomes 2147483647 instead of
        // turning negative.
        weights[static_cast<std::size_t>(i)] =
            static_cast<int>(std::min<quint32>(w, static_cast<quint32>(std::numeric_limits<int>::max())));
    }
    return weights;
}

// Tests for above 0, the same limit averageOf uses, so negative weights count as none here too.
bool noWeights(const Weights &weights)
{
    return std::none_of(weights.begin(), weights.end(), [](int w) { return w > 0; });
}

QString weightsWarningText()
{
    return QStringLiteral("Die Gewichtung der Noten steht noch auf 0.\r\n\r\n"
                          "Bitte geben Sie die gewünschte Gewichtung unter dem\r\n"
                          "Menü DATEN - SETUP (Notengewichtung) ein.");
}

double weightedAverage(const Record &candidate, const Weights &weights)
{
    return averageOf([&candidate](const char *f) { return candidate.value(QString::fromLatin1(f)); },
                     weightList(weights));
}

std::vector<WeightedEntry> weightedOrder(const std::vector<Record> &candidates, const Weights &weights)
{
    std::vector<WeightedEntry> entries;
    entries.reserve(candidates.size());
    const QList<int> list = weightList(weights);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Record &c = candidates[i];
        const double v = averageOf([&c](const char *f) { return c.value(QString::fromLatin1(f)); }, list);
        // An average of 0 means there was nothing to average and becomes an empty value, which
        // keeps it from ranking ahead of a 1.0.
        entries.push_back({i, v > 0 ? std::optional<double>(v) : std::nullopt});
    }
    // Lowest average first, those without one last: 2.3, none and 1.8 give the indexes 2, 0, 1.
    // The stable sort keeps equal averages in the order of the candidates.
    std::stable_sort(entries.begin(), entries.end(), [](const WeightedEntry &a, const WeightedEntry &b) {
        if (a.average.has_value() != b.average.has_value())
            return a.average.has_value();
        return a.average && *a.average < *b.average;
    });
    return entries;
}

QStringList weightedFields()
{
    QStringList fields;
    for (const WeightedSubject &subject : weightedSubjects())
        fields << QString::fromLatin1(subject.field);
    // SCHNITT_2 is read so that writeWeightedAverages can compare the stored value with the new
    // one.
    fields << QStringLiteral("SCHNITT_2") << QStringLiteral("WRS");
    return fields;
}

bool writeWeightedAverages(const QString &dataFolder, const std::vector<Record> &candidates, const Weights &weights,
                           int *written)
{
    if (written)
        *written = 0;
    std::vector<std::pair<quint32, double>> changes;
    for (const Record &r : candidates) {
        const double v = weightedAverage(r, weights);
        // Compared at two decimals, so a stored 2.33 and a computed 2.333 cause no write. The
        // record must carry its record number under kRecnoKey, since the write finds it by that.
        if (decimalrounding::roundedValue(numberOf(r, QStringLiteral("SCHNITT_2")), 2) != decimalrounding::roundedValue(v, 2))
            changes.emplace_back(r.value(QString::fromLatin1(kRecnoKey)).toUInt(), v);
    }
    // With nothing to change the table is not even opened, and that counts as success.
    if (changes.empty())
        return true;
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.DBF")), true);
    if (!server.USED())
        return false;
    bool ok = true;
    for (const auto &[recno, value] : changes) {
        // Moving to the record writes the one before, locked, changed field only.
        ok = server.GOTO(recno) && server.FIELDPUT(QStringLiteral("SCHNITT_2"), value).isValid();
        // Ends at the first failure; written then holds the number of values put before it.
        if (!ok)
            break;
        if (written)
            ++*written;
    }
    // COMMIT stands first so that it runs after a failure too; it also covers the last changed
    // record, which no further GOTO follows.
    ok = server.COMMIT() && ok;
    return server.CLOSE() && ok;
}

} // namespace print
