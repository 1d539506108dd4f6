/*
 * Loads whole candidate rows into memory and filters them with a C++ predicate while the table is
 * walked. classSelection builds such a predicate, both joins two of them, and an empty one stands
 * for no restriction throughout. The typed readers at the end take values back out of the records
 * under the same upper-case keys that the read stored.
 */
#include "print/candidatesource.h"

#include "data/classlist.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/pathresolver.h"

#include <QDir>

namespace print {

std::optional<std::vector<Record>> readCandidates(const QString &dataFolder, const QString &tag,
                                                  const Selection &select)
{
    const QString table = pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.DBF"));
    dbf::DBSERVER server(table, true, true);
    if (!server.USED())
        return std::nullopt;
    if (!tag.isEmpty()) {
        const QString index = pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.CDX"));
        if (!server.SETINDEX(index) || !server.SETORDER(tag.toUpper()))
            return std::nullopt;
    }
    const int count = server.FCOUNT();
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(server.FIELDNAME(i).toUpper());
    std::vector<Record> out;
    if (!server.GOTOP())
        return std::nullopt;
    while (!server.ISEOF()) {
        if (!server.DELETED()) {
            Record record;
            record.reserve(count);
            for (int i = 1; i <= count; ++i)
                record.insert(names[i - 1], server.FIELDGET(i));
            // An empty predicate is tested first, because calling an empty std::function throws.
            // The record is moved only after the predicate has read it.
            if (!select || select(record))
                out.push_back(std::move(record));
        }
        if (!server.SKIP(1))
            return std::nullopt;
    }
    return out;
}

Selection classSelection(const QString &chosenClass)
{
    if (chosenClass.isEmpty() || chosenClass == QLatin1String(data::kAllClasses))
        return {};
    return [chosenClass](const Record &r) {
        return data::sameClassName(r.value(QStringLiteral("KLASSE")).toString(), chosenClass);
    };
}

Selection both(Selection a, Selection b)
{
    // Returning the other side alone keeps emptiness visible: two empty selections give an empty
    // one, which a caller can still test for.
    if (!a)
        return b;
    if (!b)
        return a;
    return [a, b](const Record &r) { return a(r) && b(r); };
}

QString textOf(const Record &record, const QString &field)
{
    // A field missing from the record reads as empty text here, and as 0 and false in the two
    // readers below.
    return dbf::xbase::rtrim(record.value(field.toUpper()).toString()).toString();
}

double numberOf(const Record &record, const QString &field)
{
    return record.value(field.toUpper()).toDouble();
}

bool flagOf(const Record &record, const QString &field)
{
    return record.value(field.toUpper()).toBool();
}

} // namespace print
