#include "candidatefile.h"

#include "domain/improvementhints.h"
#include "domain/resultcalculation.h"

#include <QDir>

namespace domain {

DbServerCandidateRecord::DbServerCandidateRecord(dbf::DBSERVER &server)
    : mServer(server)
{
    for (const dbf::FieldSpec &spec : server.DBSTRUCT()) {
        const QString name = spec.name.toUpper();
        mFields.insert(name, Field{spec, server.FIELDPOS(name)});
    }
}

const DbServerCandidateRecord::Field *DbServerCandidateRecord::find(const QString &field) const
{
    auto it = mFields.constFind(field);
    if (it == mFields.constEnd())
        it = mFields.constFind(field.toUpper());
    return it == mFields.constEnd() ? nullptr : &it.value();
}

QVariant DbServerCandidateRecord::get(const QString &field) const
{
    const Field *f = find(field);
    return f ? mServer.FIELDGET(f->position) : mServer.FIELDGET(field);
}

bool DbServerCandidateRecord::put(const QString &field, const QVariant &value)
{
    const Field *f = find(field);
    if (!f)
        return false;
    bool ok = false;
    const QVariant stored = storedFieldValue(f->spec, value, &ok);
    if (!ok)
        return false;
    if (f->spec.type != 'M' && mServer.FIELDGET(f->position) == stored)
        return true;
    mServer.FIELDPUT(f->position, stored);
    return !mServer.lastError();
}

bool recalculateAll(dbf::DBSERVER &server, const IniValues &settings, bool withResult,
                    const std::function<void(int)> &onRecord)
{
    if (!server.GOTOP())
        return false;
    bool ok = true;
    int number = 0;
    DbServerCandidateRecord record(server);
    while (!server.ISEOF()) {
        if (onRecord)
            onRecord(++number);
        ok = runResultCalculation(record, settings, withResult) && ok;
        if (!server.SKIP(1))
            return false;
    }
    return server.GOTOP() && ok;
}

bool VERBESSERUNGEINTRAGEN(const QString &dataFolder, QString *error)
{
    dbf::DBSERVER server(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.DBF")), true);
    auto failed = [&server, error]() {
        if (error && server.lastError())
            *error = server.lastError()->message;
        return false;
    };
    if (!server.USED())
        return failed();
    bool ok = server.GOTOP();
    DbServerCandidateRecord record(server);
    while (ok && !server.ISEOF())
        ok = VERBESSERUNGEINTRAGEN(record) && server.SKIP(1);
    if (!ok) {
        failed();
        server.CLOSE();
        return false;
    }
    if (!server.CLOSE())
        return failed();
    return true;
}

} // namespace domain
