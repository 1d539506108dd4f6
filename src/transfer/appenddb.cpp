/*
 * Moves records between tables by field name and clears bare zero marks. MYAPPENDDB pairs the
 * fields once, then for each source record that passes the filter appends a target record, fills
 * it through copyFields and lets the caller complete it. The first failure text ends the loop and
 * skips the commit; the records appended so far are not taken back here. REMOVEZERO works on its
 * own on a single table.
 */
#include "transfer/appenddb.h"

#include "platform/system/userinterface.h"

#include <QList>

#include <utility>

namespace transfer {

std::optional<quint32> MYDBSERVER::MYAPPENDDB(dbf::DBSERVER &source, const dbf::RecordPredicate &filter,
                                              const QString &caption, QString *error, QList<quint32> *appended,
                                              const AppendCompletion &complete)
{
    // Callers may pass no error pointer; the reason is then dropped and the empty result alone
    // tells of the failure.
    auto fail = [&](const QString &text) -> std::optional<quint32> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!USED() || !source.USED())
        return fail(QStringLiteral("Die Datei kann nicht geöffnet werden."));

    // Pairs of source and target positions, found once by name.
    const QList<std::pair<int, int>> pairs = matchingFields(*this, source);

    // Set before counting, so that total covers just the records the loop will visit and the
    // progress ends at 100. The filter is cleared after the loop on success and failure alike.
    source.SETFILTER(filter);
    const quint32 total = source.visibleCount();
    UserInterface &ui = UserInterface::current();
    ui.progressStart(caption.isEmpty() ? QStringLiteral("Lese Daten ein...") : caption, QString(), false);
    quint32 count = 0;
    QString failure;
    for (bool moved = source.GOTOP(); moved && !source.ISEOF(); moved = source.SKIP(1)) {
        if (!APPEND()) {
            failure = lastError() ? lastError()->message : QStringLiteral("Ein Datensatz kann nicht angefügt werden.");
            break;
        }
        if (appended)
            appended->append(RECNO());
        if (std::optional<QString> why = copyFields(*this, source, pairs))
            failure = *why;
        // Runs only when the copy succeeded. The last test looks at the text after the call: a
        // reason given by complete is kept, and the general message fills in when it returned
        // false without one.
        if (failure.isEmpty() && complete && !complete(*this, source, &failure) && failure.isEmpty())
            failure = QStringLiteral("Ein Datensatz kann nicht ergänzt werden.");
        if (!failure.isEmpty())
            break;
        ++count;
        // With 30 of 120 records done this shows 25. The product is taken in 64 bits because count
        // * 100 would overflow 32 bits from about 43 million records; the test on total prevents a
        // division by zero.
        if (total > 0)
            ui.progressUpdate(int(qint64(count) * 100 / total));
    }
    if (failure.isEmpty() && !COMMIT())
        failure = lastError() ? lastError()->message : QStringLiteral("Die Datei kann nicht geschrieben werden.");
    source.CLEARFILTER();
    ui.progressFinish();
    if (!failure.isEmpty())
        return fail(failure);
    return count;
}

QList<std::pair<int, int>> matchingFields(const dbf::DBSERVER &target, const dbf::DBSERVER &source)
{
    QList<std::pair<int, int>> pairs;
    for (int s = 1; s <= source.FCOUNT(); ++s) {
        // Field positions start at 1, so 0 means that the target lacks the field and the source
        // field is left out.
        const int t = target.FIELDPOS(source.FIELDNAME(s));
        if (t > 0)
            pairs.append({s, t});
    }
    return pairs;
}

std::optional<QString> copyFields(dbf::DBSERVER &target, const dbf::DBSERVER &source,
                                  const QList<std::pair<int, int>> &pairs)
{
    for (const auto &[s, t] : pairs) {
        const QVariant value = source.FIELDGET(s);
        if (!value.isValid())
            continue;
        const char type = target.FIELDINFO(dbf::DBS_TYPE, t).toString().at(0).toLatin1();
        // Skipping a blank text leaves the target field as it is instead of overwriting it.
        if ((type == 'C' || type == 'M') && value.toString().trimmed().isEmpty())
            continue;
        if (!target.FIELDPUT(t, value).isValid())
            return QStringLiteral("Der Wert des Feldes %1 passt nicht in die Datei %2.")
                .arg(target.FIELDNAME(t), target.fileName());
    }
    return std::nullopt;
}

bool REMOVEZERO(dbf::DBSERVER &server)
{
    int positions[50];
    for (int i = 0; i < 50; ++i) {
        // The number is padded to two digits: i = 0 gives NOTE01, i = 49 gives NOTE50. All fifty
        // positions are found before the first write, so a missing field leaves the table
        // unchanged.
        positions[i] = server.FIELDPOS(QStringLiteral("NOTE%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        if (positions[i] == 0)
            return false;
    }
    for (bool moved = server.GOTOP(); moved && !server.ISEOF(); moved = server.SKIP(1)) {
        for (int position : positions) {
            // Compared exactly once trimmed: "00" or "0,0" are marks of their own.
            if (server.FIELDGET(position).toString().trimmed() == QLatin1String("0")
                && !server.FIELDPUT(position, QString()).isValid())
                return false;
        }
    }
    // Reached only when every write succeeded; a failed write returns above without this commit.
    return server.COMMIT();
}

} // namespace transfer
