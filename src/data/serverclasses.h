// The server classes of the exam data, class and teacher tables, each a pair
// made of its table's schema: the generated class (DBQVPW_HS_VO), which opens
// whatever file it is given, and the thin class (DBQVPW_HS), which always
// opens its table in the data folder.
//
// Fields are read and written through the one typed accessor of the schema
// server (value and setValue); no class has accessors of its own.
//
// The data folder is the global value CDATPFAD. A thin class refuses to open
// anything while it is unset or names no existing folder.
#pragma once

#include "data/schemaregistry.h"
#include "data/schemaserver.h"

#include <memory>
#include <optional>

namespace data {

// The data folder as the global value store holds it (CDATPFAD); empty when
// unset.
QString currentDataFolder();

// True when folder is set and names an existing folder. Otherwise reports an
// error (OS code 3, path not found) for operation on table to the error
// listener and returns false: tables are never looked for relative to the
// current directory.
bool usableDataFolder(const QString &folder, const QString &operation, const QString &table);

#define QV_DECLARE_SERVER_PAIR(GENERATED, THIN, SCHEMA)                                                           \
    class GENERATED : public SchemaServer {                                                                       \
    public:                                                                                                       \
        explicit GENERATED(const std::optional<QString> &file = std::nullopt,                                     \
                           std::optional<bool> shared = std::nullopt, std::optional<bool> readOnly = std::nullopt) \
            : SchemaServer(SCHEMA(), file, shared, readOnly)                                                      \
        {                                                                                                         \
        }                                                                                                         \
    };                                                                                                            \
    class THIN : public DataFolderServer {                                                                        \
    public:                                                                                                       \
        explicit THIN(std::optional<bool> shared = std::nullopt, std::optional<bool> readOnly = std::nullopt);    \
    };

QV_DECLARE_SERVER_PAIR(DBQVPW_HS_VO, DBQVPW_HS, qvpwHsSchema)
QV_DECLARE_SERVER_PAIR(DBQVHS_VO, DBQVHS, qvhsSchema)
QV_DECLARE_SERVER_PAIR(DBPROJEKT_VO, DBPROJEKT, projektSchema)
QV_DECLARE_SERVER_PAIR(DBKLASSEN_VO, DBKLASSEN, klassenSchema)
QV_DECLARE_SERVER_PAIR(DBBARCODE_VO, DBBARCODE, barcodeSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFAUSDRUCK_VO, DBPRUEFAUSDRUCK, pruefAusdruckSchema)
QV_DECLARE_SERVER_PAIR(DBLEHRER_VO, DBLEHRER, lehrerSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFTAGE_VO, DBPRUEFTAGE, pruefTageSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFKOMMISSION_VO, DBPRUEFKOMMISSION, pruefKommissionSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFKOMMLEHRER_VO, DBPRUEFKOMMLEHRER, pruefKommLehrerSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFSCHUELER_VO, DBPRUEFSCHUELER, pruefSchuelerSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFTMPSCHUELER_VO, DBPRUEFTMPSCHUELER, pruefTmpSchuelerSchema)
QV_DECLARE_SERVER_PAIR(DBPRUEFPLAN_VO, DBPRUEFPLAN, pruefPlanSchema)

#undef QV_DECLARE_SERVER_PAIR

// The thin class of the given name ("DBKLASSEN", any letter case), opened on
// its table in the data folder with the given modes, as the database check
// creates it by name. nullptr when no table has a thin class of that name;
// otherwise the server, open or with its error in lastError().
std::unique_ptr<SchemaServer> createThinServer(const QString &thinClassName,
                                               std::optional<bool> shared = std::nullopt,
                                               std::optional<bool> readOnly = std::nullopt);

} // namespace data
