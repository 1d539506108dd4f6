/*
 * Checks the candidates for empty required fields and writes the findings as a text protocol into
 * the data folder. writeCompletenessProtocol opens the file and sets the record order,
 * completenessProtocol walks the records in that order, and missingFields judges each one. The
 * protocol is built in memory and saved only when no read error turned up, so a partly read file
 * never passes as a complete check.
 */
#include "transfer/completeness.h"

#include "domain/candidateorder.h"
#include "platform/system/pathresolver.h"

#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace transfer {

namespace {

// Trimming makes a field of blanks count as empty.
QString text(const dbf::DBSERVER &server, const char *field)
{
    return server.FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

// The messages of one candidate in the order they are written.
QStringList missingFields(const dbf::DBSERVER &c)
{
    QStringList messages;
    if (text(c, "GEBURTSORT").isEmpty())
        messages.append(QStringLiteral("Geburtsort fehlt"));
    // An empty field and a value that is no date both give an invalid date and the same message.
    if (!c.FIELDGET(QStringLiteral("GEB_DATUM")).toDate().isValid())
        messages.append(QStringLiteral("Geburtsdatum fehlt"));
    // A value that is not a number also converts to 0 and counts as missing.
    if (c.FIELDGET(QStringLiteral("RELUNT_ID")).toDouble() == 0)
        messages.append(QStringLiteral("Religionsunterricht fehlt"));
    if (text(c, "SPRACHE1").isEmpty())
        messages.append(QStringLiteral("Fremdsprache fehlt"));
    if (text(c, "PROFIL").isEmpty())
        messages.append(QStringLiteral("Wahlpflichtfach fehlt"));
    if (text(c, "KL_LEHRER").isEmpty())
        messages.append(QStringLiteral("Klassenlehrer fehlt"));
    // Required only for school type "7": a wholly empty record gets seven messages there and six
    // otherwise.
    if (c.FIELDGET(QStringLiteral("SCHULART")).toString() == QLatin1String("7") && text(c, "PROFFACH").isEmpty())
        messages.append(QStringLiteral("Profilfach (GMS) fehlt"));
    return messages;
}

} // namespace

QByteArray completenessProtocol(dbf::DBSERVER &candidates, const QDateTime &now)
{
    const QString equals(75, QLatin1Char('='));
    const QString hyphens(75, QLatin1Char('-'));
    QStringList lines = {
        equals,
        QStringLiteral("QV-Prüf-HS: Überprüfung, ob Pflicht-Felder gefüllt..."),
        equals,
        QStringLiteral("Stand: ") + now.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("   ")
            + now.time().toString(QStringLiteral("HH:mm:ss")),
        QStringLiteral(" "),
    };
    int errors = 0;
    for (bool ok = candidates.GOTOP(); ok && !candidates.ISEOF(); ok = candidates.SKIP(1)) {
        const QStringList messages = missingFields(candidates);
        if (messages.isEmpty())
            continue;
        // Counts messages, not candidates: two candidates with two and three gaps give 5.
        errors += int(messages.size());
        lines.append(text(candidates, "ZUNAME_S") + QStringLiteral(" , ") + text(candidates, "VORNAME_S")
                     + QStringLiteral("  (") + text(candidates, "KLASSE") + QLatin1Char(')'));
        for (const QString &message : messages)
            lines.append(QStringLiteral("     ") + message);
        lines.append(hyphens);
    }
    lines.append(equals);
    lines.append(errors == 0 ? QStringLiteral("\tAlle Pflichtfelder gefüllt.")
                             : QStringLiteral("\tInsgesamt wurden %1 Fehler gefunden.").arg(errors));
    lines.append(equals);
    // The empty last entry makes the text end with a blank line after the closing rule.
    lines.append(QString());
    QStringEncoder encoder("windows-1252");
    return encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

std::optional<QString> writeCompletenessProtocol(const QString &dataFolder, const QString &datsort,
                                                 const QDateTime &now, QString *error)
{
    const QString candidatesPath = pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.dbf"));
    dbf::DBSERVER candidates(candidatesPath, true, true);
    QString reason;
    // The order is selected only when the file is open; otherwise the reason stays empty and the
    // message ends after its first sentence.
    if (!candidates.USED() || !domain::selectCandidateOrder(candidates, datsort, &reason)) {
        if (error)
            *error = QStringLiteral("Die Prüflingsdatei %1 kann nicht gelesen werden.").arg(candidatesPath)
                + (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
        return std::nullopt;
    }
    const QByteArray protocol = completenessProtocol(candidates, now);
    // Noted before CLOSE, so that closing cannot change the answer.
    const bool readFailed = candidates.lastError().has_value();
    candidates.CLOSE();
    if (readFailed) {
        if (error)
            *error = QStringLiteral("Die Prüflingsdatei %1 kann nicht gelesen werden.").arg(candidatesPath);
        return std::nullopt;
    }
    const QString path = pathresolver::resolveIn(dataFolder, QString::fromUtf8(kCompletenessProtocol));
    // QSaveFile writes to a temporary file and replaces the target on commit, so an earlier
    // protocol survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(protocol) != protocol.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Das Protokoll %1 kann nicht geschrieben werden.").arg(path);
        return std::nullopt;
    }
    return path;
}

} // namespace transfer
