/*
 * Edits the list of mail-merge documents through a dbf::DBSERVER that the caller passes in and
 * positions. Saving checks the kind and the file first and touches the table only once both have
 * passed; deleting works on the current record under a file lock. Both end on the first record
 * when they succeed, so a caller that wants another row must move there again. The two skip
 * functions move that same record pointer.
 */
#include "mail/documententries.h"

#include "data/documentlist.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"

#include <QFileInfo>

namespace mail {

namespace {

const QString kDescription = QStringLiteral("BESCHREIB");
const QString kFileName = QStringLiteral("DATEINAME");

// An empty folder stays empty instead of turning into "/"; SAVEINPUT relies on that to recognise a
// missing folder.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

// The kind is matched exactly, case included. SAVEINPUT also takes the empty answer as its test
// for an unknown kind, so a new kind needs a pattern here before it can be saved.
QString documentFilter(const QString &kind)
{
    if (kind == QString::fromUtf8(kKindDocument))
        return QStringLiteral("*.DOC*");
    if (kind == QString::fromUtf8(kKindTemplate))
        return QStringLiteral("*.DOT*");
    return {};
}

bool isBuiltInEntry(const dbf::DBSERVER &table)
{
    // No open table or no current record counts as built in, so a caller that bars such rows from
    // editing covers these cases too.
    if (!table.USED() || table.ISEOF())
        return true;
    return table.FIELDGET(kFileName).toString().trimmed().isEmpty();
}

SaveResult SAVEINPUT(dbf::DBSERVER &table, const QString &textsFolder, const QString &description,
                     const QString &fileName, const QString &kind, bool newEntry)
{
    const QString name = fileName.trimmed();
    if (documentFilter(kind).isEmpty())
        return SaveResult::WrongKind;
    const QString folder = withSlash(textsFolder);
    // The name is joined to the texts folder on every workstation: only a
    // bare name of a document or template may be stored.
    const bool present = data::isDocumentFileName(name) && !folder.isEmpty() && QFileInfo(folder + name).isFile();
    if (!present) {
        UserInterface::current().warning(
            QStringLiteral("Hinweis"),
            QStringLiteral("Die Datei ") + name.toUpper() + QStringLiteral(" sollte sich im") + QStringLiteral("\r\n")
                + QStringLiteral("Verzeichnis ") + folder.toUpper() + QStringLiteral(" befinden.")
                + QStringLiteral("\r\n") + QStringLiteral("Dies ist jedoch nicht der Fall!") + QStringLiteral("\r\n")
                + QStringLiteral("\r\n") + QStringLiteral("Es wurde KEIN Eintrag vorgenommen!"));
        return SaveResult::NotInTextsFolder;
    }
    if (!table.USED())
        return SaveResult::WriteFailed;
    // Appending waits until kind and file have been accepted, so refused input leaves no blank
    // record behind.
    if (newEntry) {
        if (!table.APPEND())
            return SaveResult::WriteFailed;
    } else if (table.ISEOF()) {
        return SaveResult::WriteFailed;
    }
    // A description of 60 characters keeps its first 50. An invalid result from FIELDPUT means the
    // value was refused.
    if (!table.FIELDPUT(kDescription, description.left(50)).isValid()
        || !table.FIELDPUT(kFileName, name.left(255)).isValid())
        return SaveResult::WriteFailed;
    if (!table.GOTOP())
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

QString listHeldElsewhereText()
{
    return QStringLiteral("Die Liste der Ausdrucke wird gerade an einem anderen Arbeitsplatz geändert.")
        + QStringLiteral("\r\n") + QStringLiteral("Der Eintrag wurde NICHT gelöscht!");
}

bool deleteEntry(dbf::DBSERVER &table, QString *reason)
{
    auto refused = [&](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (!table.USED() || table.ISEOF())
        return refused(QStringLiteral("Es ist kein Eintrag gewählt."));
    if (!table.FLOCK()) {
        // The user confirmed the delete: a silent refusal would look like a
        // list that failed to refresh.
        const bool heldElsewhere = table.lastError() && table.lastError()->kind == dbf::ErrorKind::Locked;
        return refused(heldElsewhere ? listHeldElsewhereText()
                                     : QStringLiteral("Der Eintrag konnte nicht gelöscht werden.")
                               + (table.lastError() ? QStringLiteral("\r\n") + table.lastError()->message : QString()));
    }
    const bool deleted = table.DELETE() && table.COMMIT();
    // The error is copied before UNLOCK and GOTOP, so that nothing these calls do to lastError can
    // change the message.
    const std::optional<dbf::Error> error = deleted ? std::nullopt : table.lastError();
    table.UNLOCK();
    table.GOTOP();
    if (!deleted)
        return refused(QStringLiteral("Der Eintrag konnte nicht gelöscht werden.")
                       + (error ? QStringLiteral("\r\n") + error->message : QString()));
    return true;
}

bool skipNextStayingOnLast(dbf::DBSERVER &table)
{
    if (!table.USED())
        return false;
    if (!table.SKIP(1))
        return false;
    // On the last of 5 records SKIP(1) runs past the end and SKIP(-1) returns to record 5.
    if (table.ISEOF())
        return table.SKIP(-1);
    return true;
}

bool skipPreviousStayingOnFirst(dbf::DBSERVER &table)
{
    if (!table.USED())
        return false;
    // The engine stays on the first record when a step back passes it.
    return table.SKIP(-1);
}

} // namespace mail
