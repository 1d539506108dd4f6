#include "examplan/worktable.h"

#include "data/serverclasses.h"
#include "examplan/autoassign.h"
#include "platform/dbf/worktable.h"
#include "platform/system/germancollation.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace examplan {

namespace {

QString timeOf(const QList<ExamDay> &days, const PlanRow &row)
{
    for (const ExamDay &d : days)
        if (d.date == row.date)
            return slotStartTime(d, keyNumber(row.key, 2));
    return QStringLiteral("??");
}

QString classOf(const QList<Candidate> &candidates, const QString &barcode)
{
    for (const Candidate &c : candidates)
        if (c.barcode.trimmed() == barcode.trimmed())
            return c.className;
    return QString();
}

} // namespace

QList<WorkRow> workTableRows(int commission, const QList<PlanRow> &rows, const QList<Candidate> &candidates,
                             const QList<ExamDay> &days)
{
    QList<WorkRow> work;
    auto passes = [commission](const PlanRow &row) {
        return commission == 0 || keyNumber(row.key, 4) == commission;
    };
    for (const PlanRow &row : rows) {
        if (row.subject != kGerman || !passes(row))
            continue;
        WorkRow w;
        w.barcode = row.barcode.trimmed();
        w.firstName = row.firstName.trimmed();
        w.surname = row.surname.trimmed();
        w.dDate = row.date;
        w.dTime = timeOf(days, row);
        w.dKey = row.key;
        w.dCommission = keyNumber(row.key, 4);
        w.klasse = classOf(candidates, row.barcode);
        work << w;
    }
    for (const PlanRow &row : rows) {
        if (row.subject != kMaths || !passes(row))
            continue;
        WorkRow *target = nullptr;
        for (WorkRow &w : work)
            if (w.barcode == row.barcode.trimmed() && !w.barcode.startsWith(QStringLiteral("PAUSE"))) {
                target = &w;
                break;
            }
        if (!target) {
            WorkRow w;
            w.barcode = row.barcode.trimmed();
            w.firstName = row.firstName.trimmed();
            w.surname = row.surname.trimmed();
            work << w;
            target = &work.last();
        }
        target->mDate = row.date;
        target->mTime = timeOf(days, row);
        target->mKey = row.key;
        target->mCommission = keyNumber(row.key, 4);
        if (commission > 0) {
            target->dDate = target->mDate;
            target->dTime = target->mTime;
            target->dKey = target->mKey;
            target->dCommission = target->mCommission;
        }
        target->klasse = classOf(candidates, row.barcode);
    }
    if (commission > 0) {
        for (const ExamDay &day : days) {
            bool examines = false;
            for (const WorkRow &w : work)
                examines = examines || (w.dDate == day.date && day.date.isValid());
            if (!examines)
                continue;
            for (int b = 0; b < 3; ++b) {
                const QString &text = day.breaks[b];
                if (!CHECKZEITFORMAT(text.left(5)) || text.left(2).toInt() <= 0)
                    continue;
                WorkRow pause;
                pause.barcode = QStringLiteral("PAUSE%1").arg(b + 1);
                pause.surname = text.trimmed();
                pause.dDate = day.date;
                pause.dTime = text.left(5);
                pause.dCommission = commission;
                work << pause;
            }
        }
    }
    return work;
}

QList<WorkRow> filterByClass(const QList<WorkRow> &rows, const QString &klasse)
{
    const QString wanted = klasse.trimmed();
    if (wanted.isEmpty() || wanted == QLatin1String("ALLE"))
        return rows;
    QList<WorkRow> kept;
    for (const WorkRow &row : rows)
        if (row.klasse.trimmed() == wanted)
            kept << row;
    return kept;
}

QList<WorkRow> sortedForList(const QList<WorkRow> &rows, const QString &datsort)
{
    QList<WorkRow> sorted = rows;
    const bool alpha = datsort.trimmed() == QLatin1String("2");
    auto key = [alpha](const WorkRow &row) {
        QString k = row.klasse.leftJustified(14, u' ', true);
        if (alpha)
            k += row.surname.leftJustified(30, u' ', true) + row.firstName.leftJustified(30, u' ', true);
        return k;
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&key](const WorkRow &a, const WorkRow &b) {
        return germancollation::lessText(key(a), key(b));
    });
    return sorted;
}

QList<std::pair<QString, QVariant>> workTableValues(const WorkRow &row)
{
    return {{QStringLiteral("KLASSE"), row.klasse},       {QStringLiteral("BARCODE"), row.barcode},
            {QStringLiteral("VORNAME"), row.firstName},   {QStringLiteral("ZUNAME"), row.surname},
            {QStringLiteral("D_PRFPLID"), row.dKey},      {QStringLiteral("D_DATUM"), row.dDate},
            {QStringLiteral("D_ZEIT"), row.dTime},        {QStringLiteral("D_PRKOMM"), row.dCommission},
            {QStringLiteral("M_PRFPLID"), row.mKey},      {QStringLiteral("M_DATUM"), row.mDate},
            {QStringLiteral("M_ZEIT"), row.mTime},        {QStringLiteral("M_PRKOMM"), row.mCommission}};
}

bool writeWorkTable(const QString &folder, const QList<WorkRow> &rows, QString *error)
{
    const data::TableSchema &schema = data::pruefTmpSchuelerSchema();
    const QString path = QDir(folder).filePath(schema.openedName);
    // Each build starts from an empty table of the current layout.
    if (const dbf::Status failed = dbf::recreateWorkTable(path, schema.structure()); failed.failed()) {
        if (error)
            *error = QStringLiteral("Die Arbeitstabelle %1 kann nicht angelegt werden.\r\n%2").arg(path, failed.error().message);
        return false;
    }
    data::DBPRUEFTMPSCHUELER_VO table(path, false);
    if (!table.USED()) {
        if (error)
            *error = QStringLiteral("Die Arbeitstabelle %1 kann nicht geöffnet werden.").arg(path);
        return false;
    }
    bool ok = true;
    for (const WorkRow &row : rows) {
        ok = table.APPEND() && ok;
        for (const auto &[field, value] : workTableValues(row))
            table.setValue(field, value);
    }
    ok = table.COMMIT() && ok;
    table.CLOSE();
    if (!ok && error)
        *error = QStringLiteral("Die Arbeitstabelle %1 konnte nicht geschrieben werden.").arg(path);
    return ok;
}

QList<WorkRow> prepareWorkRows(int commission)
{
    return workTableRows(commission, readPlanRows(), readCandidates(0), readDays());
}

} // namespace examplan
