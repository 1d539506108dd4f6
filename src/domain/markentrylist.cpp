/*
 * Selects the candidates listed for mark entry, counts and recalculates them, and supplies
 * captions, fields and column moves for the entry grids. setListedFilter compiles the condition
 * texts and installs them as one filter on a server. countListedCandidates does this on a server
 * it opens itself, while recalculateListed walks whatever its server currently shows, so the
 * caller must set the filter beforehand.
 */
#include "markentrylist.h"

#include "domain/candidatefile.h"
#include "domain/resultcalculation.h"
#include "platform/dbf/expression.h"
#include "platform/dbf/recordcontext.h"
#include "platform/system/userinterface.h"

#include <QDir>

namespace domain {

namespace {

// An expression that compiles but does not yield the logical type 'L' is dropped, so callers see a
// single kind of failure. The message is handed over only on failure, and error may be null.
std::optional<dbf::Expression> compileCondition(const dbf::DBSERVER &server, const QString &text, QString *error)
{
    QString message;
    std::optional<dbf::Expression> expression = dbf::Expression::compile(text, server.DBSTRUCT(), &message);
    if (expression && expression->resultType() != 'L') {
        message = QStringLiteral("Der Ausdruck \"%1\" ist keine Bedingung.").arg(text);
        expression.reset();
    }
    if (!expression && error)
        *error = message;
    return expression;
}

} // namespace

bool setListedFilter(dbf::DBSERVER &server, const QString &subjectFilter, QString *error)
{
    if (!server.USED() || !server.tableFile()) {
        if (error)
            *error = QStringLiteral("Die Schülerdatei ist nicht geöffnet.");
        return false;
    }
    const std::optional<dbf::Expression> status =
        compileCondition(server, QString::fromLatin1(kListedStatusFilter), error);
    if (!status)
        return false;
    // Stays empty when the filter text is blank; the status condition then decides alone.
    std::optional<dbf::Expression> subject;
    if (!subjectFilter.trimmed().isEmpty()) {
        subject = compileCondition(server, subjectFilter, error);
        if (!subject)
            return false;
    }
    // The conditions are captured by value, because the filter is used after this function's
    // locals are gone. SETFILTER comes last, so a text that does not compile leaves the server's
    // previous filter in force.
    return server.SETFILTER([status = *status, subject](const dbf::DBSERVER &s) {
        const dbf::BufferRecordContext record(s.tableFile()->fields(), s.recordBytes(), s.RECNO(),
                                              s.tableFile()->memo());
        return (!subject || subject->isTrue(record)) && status.isTrue(record);
    });
}

std::optional<int> countListedCandidates(const QString &dataFolder, const QString &subjectFilter)
{
    dbf::DBSERVER server(QDir(dataFolder).filePath(QStringLiteral("QVPW_HS.DBF")));
    if (!server.USED())
        return std::nullopt;
    if (!setListedFilter(server, subjectFilter))
        return std::nullopt;
    const int count = int(server.visibleCount());
    server.CLOSE();
    return count;
}

bool recalculateListed(dbf::DBSERVER &server, const IniValues &settings, bool withResult)
{
    if (!server.USED())
        return false;
    UserInterface &ui = UserInterface::current();
    // Counted once in advance and used only for the progress display; the loop itself ends at
    // ISEOF.
    const quint32 total = server.visibleCount();
    // A candidate deleted meanwhile at another workstation is passed over.
    const dbf::PassOverDeletedElsewhere bulk(server);
    // Has its counterpart in RESETNOTIFICATION below. From here on failures are collected in
    // allWritten instead of returning early, so that progress display and notification are always
    // ended.
    server.SUSPENDNOTIFICATION();
    ui.progressStart(QStringLiteral("Noten berechnen"), QStringLiteral("Die Ergebnisse werden berechnet ..."), false);
    bool ok = server.GOTOP();
    bool allWritten = ok;
    quint32 done = 0;
    // One object serves all candidates of the loop, which is why its tracking is restarted for
    // each of them.
    DbServerCandidateRecord record(server);
    const auto calculate = resultCalculation(settings, withResult);
    while (ok && !server.ISEOF()) {
        // Written at once, and only with the marks the results come from:
        // the other workstation may be typing marks into this grid's list.
        record.restartTracking();
        if (!calculate(record))
            allWritten = false;
        // Runs even when the calculation reported a failure, and a failed store does not keep the
        // following candidates from being calculated. Only the outcome Failed counts against the
        // return value.
        if (storeCalculated(record, calculate) == CalculatedWrite::Failed)
            allWritten = false;
        ++done;
        // Three of twelve candidates give 25. The test for 0 prevents a division by zero.
        ui.progressUpdate(total == 0 ? 100 : int(done * 100 / total));
        // A failed SKIP ends the loop just as the end of the list does, but is counted as a
        // failure below.
        ok = server.SKIP(1);
    }
    if (!ok)
        allWritten = false;
    // The last record reaches the file before anyone else reads it.
    if (!server.COMMIT())
        allWritten = false;
    ui.progressFinish();
    server.RESETNOTIFICATION();
    // Leaves the server on the first listed record; the position it had before the call is not
    // restored.
    if (!server.GOTOP())
        allWritten = false;
    return allWritten;
}

QString yearMarkCaption(const QString &subjectCaption, int count)
{
    return QStringLiteral("Jahresleistung: ") + subjectCaption + QStringLiteral(" (") + QString::number(count)
           + QStringLiteral(")");
}

std::optional<ExamMarkEntry> examMarkEntry(int position, const QString &listText, const QString &answer)
{
    const QList<MarkFieldRow> table = FELDANMELDUNG(2);
    // position counts from 1 while the table counts from 0.
    if (position < 1 || position > table.size() || position > 4)
        return std::nullopt;
    ExamMarkEntry entry;
    // The table row is used unchanged for the written exam; for the oral exam only its field and
    // filter are replaced.
    entry.row = table.at(position - 1);
    // Must return before the oral arrays are indexed, since they have entries for positions 1 to 3
    // only. listText and answer play no part here.
    if (position == 4) {
        entry.caption = QStringLiteral(" Kommunikationsprüfung");
        return entry;
    }
    static const char *const kOralFields[] = {"DeuM", "EngM", "MatM"};
    static const char *const kOralFilters[] = {"PDeu=.T.", "PEngM2=.T.", "PMat=.T."};
    if (answer == QLatin1String("S")) {
        entry.caption = listText + QStringLiteral(" (schriftlich)");
    } else if (answer == QLatin1String("M")) {
        entry.row.field = QString::fromLatin1(kOralFields[position - 1]);
        entry.row.filter = QString::fromLatin1(kOralFilters[position - 1]);
        entry.caption = listText + QStringLiteral(" (mündlich)");
    } else {
        return std::nullopt;
    }
    return entry;
}

// Moves back and forth between the two columns, and from any other column to deutschColumn. The
// second value is true only on the way from matheColumn back to deutschColumn.
QuickEntryStep quickEntryTab(int column, int deutschColumn, int matheColumn)
{
    if (column == deutschColumn)
        return {matheColumn, false};
    if (column == matheColumn)
        return {deutschColumn, true};
    return {deutschColumn, false};
}

} // namespace domain
