/*
 * Opens the thin table servers in the folder that the global value CDATPFAD names. A thin
 * constructor passes its schema through inDataFolder, which registers currentDataFolder as the
 * folder provider before the base class DataFolderServer is built. A macro writes these
 * constructors table by table, and createThinServer takes the same route for a class name known
 * only at run time.
 */
#include "serverclasses.h"

#include "base/globalstore.h"

#include <QFileInfo>

namespace data {

QString currentDataFolder()
{
    // Read afresh on each call, so a folder set later counts from the next call on.
    return globalText(QStringLiteral("CDATPFAD"));
}

bool usableDataFolder(const QString &folder, const QString &operation, const QString &table)
{
    // A folder of blanks counts as unset, and a path that names a file fails as well.
    if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
        return true;
    const QString message = folder.trimmed().isEmpty()
        ? QStringLiteral("Das Datenverzeichnis ist nicht festgelegt; die Tabelle %1 wird nicht geöffnet.").arg(table)
        : QStringLiteral("Das Datenverzeichnis %1 existiert nicht; die Tabelle %2 wird nicht geöffnet.")
              .arg(folder, table);
    dbf::reportError(dbf::makeError(dbf::ErrorKind::Io, operation, folder + table, message, 3, 0, dbf::GenCodeOpen));
    return false;
}

namespace {

// The thin classes open in the folder that the global value store holds at
// the moment of construction.
const TableSchema &inDataFolder(const TableSchema &schema)
{
    // Runs while the base constructor's arguments are evaluated, so the provider is in place
    // before DataFolderServer's constructor starts.
    DataFolderServer::setDataFolderProvider(&currentDataFolder);
    return schema;
}

} // namespace

#define QV_DEFINE_THIN_SERVER(THIN, SCHEMA)                                                                       \
    THIN::THIN(std::optional<bool> shared, std::optional<bool> readOnly)                                         \
        : DataFolderServer(inDataFolder(SCHEMA()), shared, readOnly)                                             \
    {                                                                                                             \
    }

QV_DEFINE_THIN_SERVER(DBQVPW_HS, qvpwHsSchema)
QV_DEFINE_THIN_SERVER(DBQVHS, qvhsSchema)
QV_DEFINE_THIN_SERVER(DBPROJEKT, projektSchema)
QV_DEFINE_THIN_SERVER(DBKLASSEN, klassenSchema)
QV_DEFINE_THIN_SERVER(DBBARCODE, barcodeSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFAUSDRUCK, pruefAusdruckSchema)
QV_DEFINE_THIN_SERVER(DBLEHRER, lehrerSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFTAGE, pruefTageSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFKOMMISSION, pruefKommissionSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFKOMMLEHRER, pruefKommLehrerSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFSCHUELER, pruefSchuelerSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFTMPSCHUELER, pruefTmpSchuelerSchema)
QV_DEFINE_THIN_SERVER(DBPRUEFPLAN, pruefPlanSchema)

#undef QV_DEFINE_THIN_SERVER

std::unique_ptr<SchemaServer> createThinServer(const QString &thinClassName, std::optional<bool> shared,
                                               std::optional<bool> readOnly)
{
    const TableSchema *schema = schemaByClassName(thinClassName);
    // The schema must carry the name as its thin class name: one found under its generated name,
    // such as DBKLASSEN_VO, gives nullptr.
    if (!schema || schema->thinClassName.compare(thinClassName.trimmed(), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The object is a plain DataFolderServer, so a dynamic_cast to DBKLASSEN would fail.
    return std::make_unique<DataFolderServer>(inDataFolder(*schema), shared, readOnly);
}

} // namespace data
