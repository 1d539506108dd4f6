#include "masterdata/candidatesearch.h"

#include "base/globalstore.h"
#include "domain/candidateorder.h"

namespace masterdata {

SearchSeek seekCandidateByName(dbf::DBSERVER &server, const QString &text, const QString &datsort)
{
    SearchSeek result;
    if (!server.USED() || !server.ORDERINFO(dbf::DBOI_NAME, QStringLiteral("NAME")).isValid()) {
        result.statusText = QStringLiteral("Suche nicht möglich: dem Index der Prüflingsdatei fehlt die Ordnung NAME.");
        return result;
    }
    const MarkChecksOff seeking;
    server.SUSPENDNOTIFICATION();
    const QString listOrder = domain::candidateOrderTag(datsort);
    server.SETORDER(QStringLiteral("NAME"));
    const quint32 remembered = server.RECNO();
    result.found = server.SEEK(text, false);
    if (!result.found) {
        server.GOTO(remembered);
        result.statusText = QString::fromUtf8(kSearchMiss);
    } else {
        result.statusText = QString::fromLatin1(kSearchHit);
    }
    // The list order is back before the suspension ends, so that the views
    // refresh once, in the order the window moves in, on the hit or on the
    // record they were showing.
    server.SETORDER(listOrder);
    server.RESETNOTIFICATION();
    return result;
}

bool runCandidateSearch(dbf::DBSERVER &server, const std::function<bool()> &showDialog)
{
    const quint32 remembered = server.RECNO();
    const bool found = showDialog();
    if (!found)
        server.GOTO(remembered);
    return found;
}

} // namespace masterdata
