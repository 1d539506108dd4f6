/*
 * Puts a candidates server into the listing order chosen by the setting, first by asking for the
 * index tag and, when the server refuses it, by building the same order in memory. For the second
 * way the tag's key expression comes from the table schema, is compiled against the open table and
 * evaluated record by record. The sorted record numbers then go to the server as its order.
 */
#include "candidateorder.h"

#include "data/schemaregistry.h"
#include "platform/dbf/expression.h"
#include "platform/dbf/recordcontext.h"
#include "platform/dbf/snapshotorder.h"
#include "platform/system/germancollation.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace domain {

namespace {

QString tagKey(const QString &tag)
{
    for (const data::IndexFile &file : data::qvpwHsSchema().indexFiles) {
        for (const dbf::TagSpec &spec : file.tags) {
            if (spec.name.compare(tag, Qt::CaseInsensitive) == 0)
                return spec.key;
        }
    }
    return QString();
}

} // namespace

QString candidateOrderTag(const QString &datsort)
{
    return datsort.trimmed() == QLatin1String("2") ? QStringLiteral("ALPHA") : QStringLiteral("KLASSE");
}

bool selectCandidateOrder(dbf::DBSERVER &server, const QString &datsort, QString *error)
{
    if (!server.USED() || !server.tableFile()) {
        if (error)
            *error = QStringLiteral("Die Schülerdatei ist nicht geöffnet.");
        return false;
    }
    const QString tag = candidateOrderTag(datsort);
    if (server.SETORDER(tag))
        return server.GOTOP();
    // The refused tag is expected here, so its error is cleared and cannot be mistaken for a
    // failure of the fallback.
    server.clearError();
    const QString key = tagKey(tag);
    QString message;
    const std::optional<dbf::Expression> expression = dbf::Expression::compile(key, server.DBSTRUCT(), &message);
    if (!expression) {
        if (error)
            *error = message;
        return false;
    }
    // Evaluate the key of every record in record order.
    server.SETORDER(0);
    struct Entry {
        QString key;
        quint32 recno;
    };
    std::vector<Entry> entries;
    const quint32 count = server.RECCOUNT();
    entries.reserve(count);
    // Record numbers start at 1, so the loop includes count itself.
    for (quint32 recno = 1; recno <= count; ++recno) {
        if (!server.GOTO(recno))
            return false;
        const dbf::BufferRecordContext record(server.tableFile()->fields(), server.recordBytes(), recno,
                                              server.tableFile()->memo());
        entries.push_back({expression->evaluate(record).toString(), recno});
    }
    // Entries were added by rising record number, and the stable sort keeps that sequence among
    // equal keys.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return germancollation::compareText(a.key, b.key) < 0;
    });
    std::vector<quint32> records;
    records.reserve(entries.size());
    for (const Entry &entry : entries)
        records.push_back(entry.recno);
    server.setOrder(std::make_unique<dbf::SnapshotOrder>(std::move(records)));
    return server.GOTOP();
}

} // namespace domain
