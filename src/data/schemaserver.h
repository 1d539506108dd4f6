// Server classes made of a table schema.
//
// SchemaServer is the generated server class of a table (DBQVPW_HS_VO and
// its siblings): a data server that knows its default file, field
// descriptions and index list from a TableSchema and, when constructed,
// opens the file it is given, binds every field to its specification,
// opens the index files of its index list that exist, selects the default
// order and goes to the first record.
//
// DataFolderServer is the thin class (DBQVPW_HS): it always opens the
// schema's table in the data folder. Unlike the generated class it refuses
// to open anything when the data folder is not set or does not exist,
// instead of opening a bare file name relative to the current directory;
// and it passes a shared/read-only request on, so that the database check
// really gets the exclusive use it asks for.
//
// Index files are opened with the server's SETINDEX and the default order
// selected with SETORDER; setIndexHooks replaces both (tests record the
// calls through it).
#pragma once

#include "data/tableschema.h"
#include "platform/dbf/dbserver.h"

#include <functional>
#include <optional>

namespace data {

// One entry of FIELDDESC: the field symbol, the DBF name and a new field
// specification.
struct FieldDescEntry {
    QString symbol;
    QString dbfName;
    dbf::FIELDSPEC spec;
};

// One tag of an INDEXLIST entry, in the order of the class's index list.
struct IndexTagEntry {
    QString name;
    bool duplicatesAllowed = true; // not unique
    bool ascending = true;         // not descending
    QString key;
    QString forCondition;
};

struct IndexListEntry {
    QString name;    // index file name as the class names it
    QString folder;  // empty: the table's folder
    QList<IndexTagEntry> tags;
};

class SchemaServer : public dbf::DBSERVER {
public:
    // The hooks through which the index layer opens an index file on a
    // server (true when opened) and selects an order by its 1-based number.
    struct IndexHooks {
        std::function<bool(dbf::DBSERVER &, const QString &indexPath)> openIndex;
        std::function<bool(dbf::DBSERVER &, int order)> selectOrder;
    };
    static void setIndexHooks(IndexHooks hooks);

    // Whether tables open exclusively when the caller does not say (the
    // engine's global setting; start-up leaves it off, so tables open shared).
    static void setExclusiveByDefault(bool exclusive);

    // The generated class's constructor. file: a file name or path (a name
    // without folder is taken in the current directory, one without name
    // gets the schema's default name); shared and readOnly as given, else
    // the defaults. On failure USED() is false and lastError() tells why;
    // the error has gone to the error listener.
    explicit SchemaServer(const TableSchema &schema, const std::optional<QString> &file = std::nullopt,
                          std::optional<bool> shared = std::nullopt, std::optional<bool> readOnly = std::nullopt);

    const TableSchema &schema() const { return mSchema; }

    // Field descriptions, built anew on every call.
    QList<FieldDescEntry> FIELDDESC() const;
    // Index list, built anew on every call.
    QList<IndexListEntry> INDEXLIST() const;

    // The instance variables of the generated class.
    const QString &CDBFPATH() const { return mDbfPath; }  // folder, ending in "/"
    const QString &CNAME() const { return mName; }
    const QString &XDRIVER() const { return mDriver; }
    bool LREADONLYMODE() const { return mReadOnlyMode; }
    std::optional<bool> LSHAREDMODE() const { return mSharedMode; }
    int NORDER() const { return mSchema.defaultOrder; }
    // True when the file opened is the class's default file.
    bool isDefaultFile() const { return mDefaultFile; }
    // The index files the constructor found and opened, in list order.
    const QStringList &openedIndexFiles() const { return mOpenedIndexFiles; }

    // Typed access over the schema: the current record's value of field in
    // its program type (QString for C and M, QDate for D, bool for L, int
    // for N without decimals and shorter than 10, double for other N);
    // blank numbers read as 0, blank logicals as false, blank dates as a
    // null QDate. An invalid QVariant for a field the schema lacks.
    QVariant value(const QString &field) const;
    // Stores value through FIELDPUT and returns the stored value in the
    // program type; an invalid QVariant when it was refused (lastError()).
    QVariant setValue(const QString &field, const QVariant &value);

protected:
    // For the thin class: set up without opening.
    struct DeferOpen {};
    SchemaServer(const TableSchema &schema, DeferOpen);
    // The constructor steps after the mode arguments; file as given.
    void construct(const std::optional<QString> &file, std::optional<bool> shared, std::optional<bool> readOnly);

private:
    const FieldDescription *description(const QString &field) const;

    TableSchema mSchema;
    QString mDbfPath;
    QString mName;
    QString mDriver = QStringLiteral("DBFCDX");
    bool mReadOnlyMode = false;
    std::optional<bool> mSharedMode;
    bool mDefaultFile = false;
    QStringList mOpenedIndexFiles;
};

class DataFolderServer : public SchemaServer {
public:
    // The data folder the thin classes open their tables in. Start-up installs
    // a provider that reads the global value CDATPFAD at each construction;
    // setDataFolder fixes one folder instead (tests, tools).
    static void setDataFolderProvider(std::function<QString()> provider);
    static void setDataFolder(const QString &folder);
    static QString dataFolder();

    // Opens the schema's table (openedName) in the data folder, shared and
    // read-write unless the caller asks otherwise. Fails with an error (OS
    // code 3, path not found) when the data folder is not set or missing.
    explicit DataFolderServer(const TableSchema &schema, std::optional<bool> shared = std::nullopt,
                              std::optional<bool> readOnly = std::nullopt);
};

} // namespace data
