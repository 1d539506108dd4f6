/*
 * Tests whether a text can serve as a document file name, and maintains and reads the table of
 * document descriptions. ensureEmptyDocumentRow gives a table without rows its first one;
 * readDocumentDescriptions collects the descriptions in record order, and FILLPRINTARR puts them
 * into the global store as GAVORGABE. Filling the list does not add the empty row, so
 * CHECKPRUEFAUSDRUCK has to run earlier if that row is to appear in it.
 */
#include "documentlist.h"

#include "base/globalstore.h"
#include "data/serverclasses.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"

namespace data {

bool isDocumentFileName(const QString &name)
{
    const QString text = name.trimmed();
    // Separators, colons and ".." are refused so that the text is a bare name and not a path.
    if (text.isEmpty() || text.contains(u'/') || text.contains(u'\\') || text.contains(u':')
        || text.contains(QLatin1String("..")))
        return false;
    for (QChar c : text) {
        if (c.unicode() < 32)
            return false;
    }
    // The last dot counts, so "brief.v2.docx" is judged by "docx". The test below refuses a name
    // without a dot (-1) and one such as ".doc" with nothing before it (0).
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QString extension = text.mid(dot + 1);
    // Comparing only the beginning admits longer forms such as docx, docm and dotx.
    return extension.startsWith(QLatin1String("doc"), Qt::CaseInsensitive)
        || extension.startsWith(QLatin1String("dot"), Qt::CaseInsensitive);
}

namespace {

const QString kDocumentTable = QStringLiteral("PruefAusdruck.dbf");

} // namespace

bool ensureEmptyDocumentRow(const QString &dataFolder)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("CHECKPRUEFAUSDRUCK"), kDocumentTable))
        return false;
    dbf::DBSERVER server(pathresolver::resolveIn(dataFolder, kDocumentTable), true, false);
    if (!server.USED())
        return false;
    // Deleted rows are no rows: a table whose rows are all deleted gets the
    // empty document as an empty one does.
    if (!server.GOTOP())
        return false;
    if (server.ISEOF()) {
        // APPEND has to come first, since FIELDPUT writes into the current record and at the end
        // of the table there is none.
        if (!server.APPEND()
            || !server.FIELDPUT(QStringLiteral("BESCHREIB"), QString::fromUtf8(kEmptyDocumentDescription)).isValid())
            return false;
    }
    return server.CLOSE();
}

void CHECKPRUEFAUSDRUCK()
{
    ensureEmptyDocumentRow(currentDataFolder());
}

std::optional<QStringList> readDocumentDescriptions(const QString &dataFolder)
{
    if (!usableDataFolder(dataFolder, QStringLiteral("FILLPRINTARR"), kDocumentTable))
        return std::nullopt;
    const std::optional<QString> path = pathresolver::findExisting(pathresolver::resolveIn(dataFolder, kDocumentTable));
    if (!path)
        return std::nullopt;
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return std::nullopt;
    QStringList descriptions;
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return std::nullopt;
        descriptions.append(server.FIELDGET(QStringLiteral("BESCHREIB")).toString());
    }
    if (server.lastError())
        return std::nullopt;
    return descriptions;
}

bool FILLPRINTARR()
{
    const QString folder = currentDataFolder();
    if (!usableDataFolder(folder, QStringLiteral("FILLPRINTARR"), kDocumentTable))
        return false;
    // Tested separately because readDocumentDescriptions returns nothing for a missing table and
    // for an unreadable one alike, and only the missing one gets this message.
    if (!pathresolver::exists(pathresolver::resolveIn(folder, kDocumentTable))) {
        UserInterface::current().information(QStringLiteral("ACHTUNG"),
                                             QStringLiteral("Datei PruefAusdruck.DBF mit den Ausdruckdefinitionen fehlt!"));
        return false;
    }
    const std::optional<QStringList> descriptions = readDocumentDescriptions(folder);
    if (!descriptions)
        return false;
    // Reached only after a complete read, so a failure leaves the earlier GAVORGABE in place.
    SETGLOBAL(QStringLiteral("GAVORGABE"), *descriptions);
    return true;
}

} // namespace data
