// Whether the results stored with a candidate are the ones its stored marks
// give: the result calculation run once more on a copy of the record held in
// memory must change nothing. For tests that link the domain library.
#pragma once

#include "domain/candidaterecord.h"
#include "domain/inivalues.h"
#include "domain/resultcalculation.h"
#include "platform/dbf/dbserver.h"

#include <QStringList>

#include <string>

namespace storedresults {

// The fields of record recno of table whose stored value differs from what
// the calculation (with the pass/fail step when withResult) computes from
// the record's stored marks, as "FIELD stored/computed" joined by "; ";
// empty when they agree. "<not read>" when the record cannot be read.
inline std::string disagreeing(const QString &table, quint32 recno, const domain::IniValues &settings,
                               bool withResult = false)
{
    dbf::DBSERVER server(table, true, true);
    if (!server.USED() || !server.GOTO(recno) || server.ISEOF())
        return "<not read>";
    const dbf::Structure structure = server.DBSTRUCT();
    domain::MemoryCandidateRecord copy(structure);
    for (int i = 1; i <= server.FCOUNT(); ++i)
        copy.put(server.FIELDNAME(i), server.FIELDGET(i));
    const domain::MemoryCandidateRecord before = copy;
    domain::runResultCalculation(copy, settings, withResult);
    QStringList differing;
    for (const dbf::FieldSpec &spec : structure) {
        if (copy.get(spec.name) != before.get(spec.name))
            differing << QStringLiteral("%1 %2/%3").arg(spec.name, before.get(spec.name).toString(),
                                                         copy.get(spec.name).toString());
    }
    return differing.join(QStringLiteral("; ")).toStdString();
}

} // namespace storedresults
