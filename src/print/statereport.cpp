/*
 * Condenses the candidate records into the figures of levels 9 and 10, stores them as a dBase
 * table and turns them into records for printing. computeStateReport feeds each record through add
 * into one of two Level accumulators, and appendRows makes four AsdRow from an accumulator that
 * has final marks. writeAsdTable and asdPrintRecords both start from those rows and not from each
 * other, so a list can be printed even when the table could not be written. A 0 stands for "no
 * mark" on the whole way from the reading helpers to addIf.
 */
#include "print/statereport.h"

#include "domain/markvalues.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/temporaryfiles.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace print {

namespace {

// The position here is the subject index of the arrays in Level and of the loop in appendRows, so
// a new order means changing add as well.
const char *const kSubjects[4] = {"Deutsch", "Mathematik", "Englisch", "Projektarbeit"};

// Running totals of one level. The lists hold usable marks only, because addIf drops zeros, so
// their lengths may differ from one another and from finals.
struct Level {
    // Per subject (Deutsch, Mathematik, Englisch, Projektarbeit).
    std::array<int, 4> finals{};
    std::array<int, 4> orals{};
    int notPassed = 0;
    std::array<QList<double>, 4> year, written, oral, performance, whole;
    QList<double> communication;  // English only
    QList<double> project;        // the project marks
};

double mark(const Record &r, const char *field)
{
    return domain::usableMark(numberOf(r, QString::fromLatin1(field)));
}

// Whole marks are read as text, so a mark with something behind the number still counts: "2-"
// gives 2, since leadingNumber stops at the minus.
double wholeMark(const Record &r, const char *field)
{
    return domain::usableMark(leadingNumber(r.value(QString::fromLatin1(field)).toString()));
}

// Keeps a missing mark from pulling an average down: 2, 0 and 3 leave 2 and 3 in the list, a mean
// of 2.5.
void addIf(QList<double> &list, double value)
{
    if (value != 0)
        list.append(value);
}

// Adds one candidate. For Deutsch, Mathematik and Englisch the field ending in D is only counted;
// their averages draw on the other fields.
void add(Level &l, const Record &r, bool levelTen)
{
    // Deutsch
    if (mark(r, "DEUD") != 0)
        ++l.finals[0];
    addIf(l.year[0], mark(r, "DEUJ"));
    addIf(l.written[0], mark(r, "DEUS"));
    // Counts the flag, not a mark: a candidate flagged here without a usable DEUM raises S5 but
    // leaves the average in S6 alone.
    if (flagOf(r, QStringLiteral("PDEU")))
        ++l.orals[0];
    addIf(l.oral[0], mark(r, "DEUM"));
    addIf(l.performance[0], mark(r, "DEUPL"));
    addIf(l.whole[0], wholeMark(r, "HDEUTSCH"));
    // Not tied to Deutsch: counts each candidate of the level whose BESTANDEN flag is unset, with
    // or without marks.
    if (!flagOf(r, QStringLiteral("BESTANDEN")))
        ++l.notPassed;
    // Mathematik
    if (mark(r, "MATD") != 0)
        ++l.finals[1];
    addIf(l.year[1], mark(r, "MATJ"));
    addIf(l.written[1], mark(r, "MATS"));
    if (flagOf(r, QStringLiteral("PMAT")))
        ++l.orals[1];
    addIf(l.oral[1], mark(r, "MATM"));
    addIf(l.performance[1], mark(r, "MATPL"));
    addIf(l.whole[1], wholeMark(r, "HMATHE"));
    // Englisch: the oral examination is a level-10 matter only.
    if (mark(r, "ENGD") != 0)
        ++l.finals[2];
    addIf(l.year[2], mark(r, "ENGJ"));
    addIf(l.written[2], mark(r, "ENGS"));
    addIf(l.communication, mark(r, "DEZ_ENGL"));
    // At level 9 S5 of Englisch therefore stays 0, even where PENGM2 is set.
    if (levelTen) {
        if (flagOf(r, QStringLiteral("PENGM2")))
            ++l.orals[2];
        addIf(l.oral[2], mark(r, "ENGM"));
    }
    addIf(l.performance[2], mark(r, "ENGPL"));
    addIf(l.whole[2], wholeMark(r, "HENGLISCH"));
    // Projektarbeit
    if (const double pro = mark(r, "PROD"); pro != 0) {
        // One mark serves twice here: counted for S1 and kept for the average in S7.
        ++l.finals[3];
        l.project.append(pro);
    }
    addIf(l.whole[3], wholeMark(r, "HPRO"));
}

void appendRows(std::vector<AsdRow> &rows, const Level &l, int stufe)
{
    // One final mark in one subject is enough for all four rows. Without one the level is left out
    // as a whole, its notPassed count included.
    if (l.finals[0] + l.finals[1] + l.finals[2] + l.finals[3] <= 0)
        return;
    for (int subject = 0; subject < 4; ++subject) {
        AsdRow row;
        row.schulart = QStringLiteral("Hauptschulabschluss");
        row.stufe = stufe;
        row.fach = QString::fromLatin1(kSubjects[subject]);
        auto &s = row.s;
        s[0] = l.finals[subject];
        if (subject < 3) {
            s[1] = domain::SCHNITT(l.year[subject]);
            s[2] = domain::SCHNITT(l.written[subject]);
            // For the other subjects S4 keeps no value and comes out blank, not 0.
            if (subject == 2)
                s[3] = domain::SCHNITT(l.communication);
            s[4] = l.orals[subject];
            s[5] = domain::SCHNITT(l.oral[subject]);
            s[6] = domain::SCHNITT(l.performance[subject]);
        } else {
            // Projektarbeit gets a real 0 in S2, printed as "0,0", while S3 to S6 stay unset and
            // print blank.
            s[1] = 0;
            s[6] = domain::SCHNITT(l.project);
        }
        s[7] = domain::SCHNITT(l.whole[subject]);
        // The figure belongs to the level, so it stands in the Deutsch row alone; adding up S9
        // over the four rows gives it once.
        s[8] = subject == 0 ? l.notPassed : 0;
        rows.push_back(row);
    }
}

// N 3,0 takes counts up to 999; N 3,1 spends its three places on digit, point and digit, as in
// 2.5. The S names must match asdFieldName, and the S fields without decimals must match isCount.
const dbf::Structure &asdStructure()
{
    static const dbf::Structure structure = {
        {QStringLiteral("SCHULART"), 'C', 20, 0}, {QStringLiteral("STUFE"), 'N', 2, 0},
        {QStringLiteral("FACH"), 'C', 20, 0},     {QStringLiteral("S1"), 'N', 3, 0},
        {QStringLiteral("S2"), 'N', 3, 1},        {QStringLiteral("S3"), 'N', 3, 1},
        {QStringLiteral("S4"), 'N', 3, 1},        {QStringLiteral("S5"), 'N', 3, 0},
        {QStringLiteral("S6"), 'N', 3, 1},        {QStringLiteral("S7"), 'N', 3, 1},
        {QStringLiteral("S8"), 'N', 3, 1},        {QStringLiteral("S9"), 'N', 3, 0},
    };
    return structure;
}

// Positions are 0-based, so these are S1, S5 and S9. The range check and the print format both
// rely on this choice.
bool isCount(int index)
{
    return index == 0 || index == 4 || index == 8;
}

} // namespace

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    QString number;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        number.append(text.at(i++));
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number.append(c);
            digits = true;
        } else if (!point && (c == QLatin1Char('.') || c == QLatin1Char(','))) {
            number.append(QLatin1Char('.'));
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point alone is no number and gives 0.
    return digits ? number.toDouble() : 0;
}

std::vector<AsdRow> computeStateReport(const std::vector<Record> &candidates)
{
    Level nine, ten;
    for (const Record &r : candidates) {
        // Skipped before anything is counted, so a withdrawn candidate is not among the not passed
        // either.
        if (flagOf(r, QStringLiteral("RUECKTRITT")))
            continue;
        const double level = numberOf(r, QStringLiteral("KL_NR"));
        if (level == 9)
            add(nine, r, false);
        else if (level == 10)
            add(ten, r, true);
    }
    std::vector<AsdRow> rows;
    appendRows(rows, nine, 9);
    appendRows(rows, ten, 10);
    return rows;
}

QString asdFieldName(int index)
{
    return QStringLiteral("S%1").arg(index + 1);
}

// Checks, builds, removes old companion files and renames, in that order, so a failed check or
// build leaves the live table as it was. Empty rows are no error: a table without records then
// replaces the old one.
AsdWriteResult writeAsdTable(const QString &dataFolder, const std::vector<AsdRow> &rows)
{
    AsdWriteResult result;
    // Runs before any file is touched. A count of 999 passes, 1000 ends the call; averages are not
    // checked, as marks from 1 to 6 fit their fields.
    for (const AsdRow &row : rows) {
        for (int i = 0; i < 9; ++i) {
            if (row.s[static_cast<std::size_t>(i)] && isCount(i) && *row.s[static_cast<std::size_t>(i)] > 999) {
                result.message = QStringLiteral("Die Zahl %1 im Feld %2 (%3, Stufe %4) passt nicht in die Tabelle "
                                                "ASDBW_Meld.dbf (höchstens 999). Die Tabelle wurde nicht geschrieben.")
                                     .arg(*row.s[static_cast<std::size_t>(i)])
                                     .arg(asdFieldName(i), row.fach)
                                     .arg(row.stufe);
                return result;
            }
        }
    }

    // Files of runs that died while building: of this program's earlier
    // builds (a run takes well under a minute, so one older than a day is
    // nobody's any more), and of sets whose run holds them no more.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo &left : QDir(dataFolder).entryInfoList({QStringLiteral("ASDBW_Meld-*.tmp")}, QDir::Files))
        if (left.lastModified().toUTC() < stale)
            QFile::remove(left.filePath());
    dbf::removeAbandoned(dataFolder);

    QString target = pathresolver::resolveIn(dataFolder, QStringLiteral("ASDBW_Meld.dbf"));
    if (!QFileInfo::exists(target))
        target = QDir(dataFolder).filePath(QStringLiteral("ASDBW_Meld.dbf"));
    // Returns result with written still false; a reason, if there is one, goes on a line of its
    // own.
    const auto notWritten = [&result](const QString &reason) {
        result.message = QStringLiteral("Die Tabelle ASDBW_Meld.dbf konnte nicht geschrieben werden.");
        if (!reason.isEmpty())
            result.message += QStringLiteral("\r\n") + reason;
        return result;
    };
    // A set of its own per run, so two workstations never build into one
    // file, held while it lives so that no clean-up takes it away.
    const std::unique_ptr<dbf::TemporarySet> set = dbf::TemporarySet::claim(target);
    if (!set)
        return notWritten(QStringLiteral("Im Datenverzeichnis kann keine Arbeitsdatei angelegt werden: %1.")
                              .arg(systemerror::text(errno)));
    const QString building = set->path(QStringLiteral(".dbf"));
    if (const dbf::Status failed = dbf::DBCREATE(building, asdStructure()); failed.failed())
        return notWritten(failed.error().message);
    bool ok = true;
    QString reason;
    {
        // The inner block ends the table object before the file is renamed.
        dbf::DBSERVER table(building, false);
        ok = table.USED();
        for (const AsdRow &row : rows) {
            if (!ok)
                break;
            // ok chains the calls: after the first failure nothing more is put and the loop ends.
            ok = table.APPEND();
            ok = ok && table.FIELDPUT(QStringLiteral("SCHULART"), row.schulart).isValid();
            ok = ok && table.FIELDPUT(QStringLiteral("STUFE"), row.stufe).isValid();
            ok = ok && table.FIELDPUT(QStringLiteral("FACH"), row.fach).isValid();
            for (int i = 0; ok && i < 9; ++i) {
                if (const auto &v = row.s[static_cast<std::size_t>(i)])
                    ok = table.FIELDPUT(asdFieldName(i), *v).isValid();
            }
        }
        // CLOSE stands before ok so that it also runs after a failed put; lastError is read
        // afterwards, so it can explain a failed close too.
        if (table.USED())
            ok = table.CLOSE() && ok;
        if (!ok && table.lastError())
            reason = table.lastError()->message;
    }
    if (!ok)
        return notWritten(reason);
    // An index or memo file of an earlier table would be taken for the new
    // one's; the new table has neither.
    for (const QString &companion : {QStringLiteral(".cdx"), QStringLiteral(".fpt")}) {
        // Removed before the rename, so the new table does not appear beside them; a companion
        // that does not exist is passed over.
        const QString old = pathresolver::resolveIn(dataFolder, QStringLiteral("ASDBW_Meld") + companion);
        if (QFileInfo::exists(old) && ::unlink(QFile::encodeName(old).constData()) != 0)
            return notWritten(QStringLiteral("Die Datei %1 kann nicht gelöscht werden: %2.")
                                  .arg(QDir::toNativeSeparators(old), systemerror::text(errno)));
    }
    // POSIX rename replaces the old table in one step.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0)
        return notWritten(QStringLiteral("Die Tabelle kann nicht an ihren Platz gebracht werden: %1.")
                              .arg(systemerror::text(errno)));
    result.written = true;
    return result;
}

std::vector<Record> asdPrintRecords(const std::vector<AsdRow> &rows)
{
    std::vector<Record> out;
    out.reserve(rows.size());
    for (const AsdRow &row : rows) {
        Record r;
        r.insert(QStringLiteral("SCHULART"), row.schulart);
        r.insert(QStringLiteral("STUFE"), QString::number(row.stufe));
        r.insert(QStringLiteral("FACH"), row.fach);
        for (int i = 0; i < 9; ++i) {
            const auto &v = row.s[static_cast<std::size_t>(i)];
            QString text;
            // Counts print whole and averages with one decimal and a comma: 12 gives "12", 2.5
            // gives "2,5".
            if (v)
                text = isCount(i) ? QString::number(static_cast<qint64>(*v))
                                  : QString::number(*v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
            r.insert(asdFieldName(i), text);
        }
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace print
