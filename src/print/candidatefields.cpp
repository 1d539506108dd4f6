/*
 * Loads chosen columns of the candidates table into memory, one Record a row, through a server
 * that lives only as long as the call. Field names are resolved to column positions once, before
 * the loop, so the rows are then fetched by position. A failed open, index, order or move gives up
 * the whole read. The two lists at the end are field sets that can be passed in.
 */
#include "print/candidatefields.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"

namespace print {

std::optional<std::vector<Record>> readCandidateFields(const QString &dataFolder, const QString &tag,
                                                       const QStringList &fields)
{
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.DBF")), true, true);
    if (!server.USED())
        return std::nullopt;
    if (!tag.isEmpty()) {
        const QString index = pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.CDX"));
        // SETORDER is tried only after SETINDEX succeeded. If either fails nothing is returned, so
        // rows never arrive in an order the caller did not ask for.
        if (!server.SETINDEX(index) || !server.SETORDER(tag.toUpper()))
            return std::nullopt;
    }
    QList<std::pair<QString, int>> positions;
    for (const QString &f : fields) {
        const int pos = server.FIELDPOS(f);
        // Positions count from 1, so 0 or less means an unknown name; the records then simply lack
        // that key.
        if (pos > 0)
            positions.append({f.toUpper(), pos});
    }
    std::vector<Record> out;
    if (!server.GOTOP())
        return std::nullopt;
    while (!server.ISEOF()) {
        Record record;
        record.reserve(positions.size() + 1);
        record.insert(QString::fromLatin1(kRecnoKey), server.RECNO());
        for (const auto &[name, pos] : positions)
            record.insert(name, server.FIELDGET(pos));
        out.push_back(std::move(record));
        // Rows gathered before a failed move are dropped: the caller gets the complete list or
        // nothing.
        if (!server.SKIP(1))
            return std::nullopt;
    }
    return out;
}

const QStringList &examStatisticsFields()
{
    static const QStringList fields{QStringLiteral("KLASSE"),     QStringLiteral("VORNAME_S"),
                                    QStringLiteral("ZUNAME_S"),   QStringLiteral("WRS"),
                                    QStringLiteral("RANGSTATUS"), QStringLiteral("BESTANDEN"),
                                    QStringLiteral("SCHNITT")};
    return fields;
}

const QStringList &stateReportFields()
{
    static const QStringList fields = [] {
        QStringList f;
        for (const char *name : {"KL_NR", "RUECKTRITT", "BESTANDEN", "DEUD", "DEUJ", "DEUS", "PDEU", "DEUM", "DEUPL",
                                 "HDEUTSCH", "MATD", "MATJ", "MATS", "PMAT", "MATM", "MATPL", "HMATHE", "ENGD", "ENGJ",
                                 "ENGS", "DEZ_ENGL", "PENGM2", "ENGM", "ENGPL", "HENGLISCH", "PROD", "HPRO"})
            f << QString::fromLatin1(name);
        return f;
    }();
    return fields;
}

} // namespace print
