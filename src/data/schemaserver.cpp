/*
 * Opens tables as their schemas describe them and gives typed access to their fields. Both public
 * constructors first set up an unopened server and then run construct(), which settles the modes
 * and the path, opens the table, binds the fields, opens the index files and selects the order;
 * each step relies on the one before. DataFolderServer checks its folder first and skips
 * construct() when that fails. The hooks, the default mode and the data folder are process-wide
 * state read at construction, so they affect servers made afterwards.
 */
#include "schemaserver.h"

#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFileInfo>

namespace data {

namespace {

SchemaServer::IndexHooks gIndexHooks;
bool gExclusiveByDefault = false;
QString gDataFolder;
std::function<QString()> gDataFolderProvider;

// A file name as this platform spells it: backslashes become separators.
QString normalized(const QString &file)
{
    QString path = file;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// Folder part (ending in "/") and name part of a path.
std::pair<QString, QString> split(const QString &path)
{
    // Without a slash the folder part is empty, which construct() takes as the current directory;
    // "a/b.dbf" splits into "a/" and "b.dbf".
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

QString withTrailingSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

void SchemaServer::setIndexHooks(IndexHooks hooks)
{
    gIndexHooks = std::move(hooks);
}

void SchemaServer::setExclusiveByDefault(bool exclusive)
{
    gExclusiveByDefault = exclusive;
}

SchemaServer::SchemaServer(const TableSchema &schema, const std::optional<QString> &file, std::optional<bool> shared,
                           std::optional<bool> readOnly)
    : SchemaServer(schema, DeferOpen{})
{
    // Runs after the delegated constructor has copied the schema and set the default name, since
    // construct() reads both.
    construct(file, shared, readOnly);
}

SchemaServer::SchemaServer(const TableSchema &schema, DeferOpen)
    : mSchema(schema), mName(schema.defaultName)
{
}

void SchemaServer::construct(const std::optional<QString> &file, std::optional<bool> shared,
                             std::optional<bool> readOnly)
{
    // The argument comes first, then a mode already set, and last the global default.
    if (shared)
        mSharedMode = shared;
    else if (!mSharedMode)
        mSharedMode = !gExclusiveByDefault;
    if (readOnly)
        mReadOnlyMode = *readOnly;

    QString opened;
    mDefaultFile = false;
    if (file) {
        const QString current = withTrailingSlash(QDir::currentPath());
        auto full = [&](const QString &folder, const QString &name) {
            return (folder.isEmpty() ? current : folder) + name;
        };
        // On first construction mDbfPath is still empty, so the default file is the schema's
        // default name in the current directory.
        const QString defaultFile = full(mDbfPath, mName);
        auto [folder, name] = split(normalized(*file));
        if (name.isEmpty())
            name = mName;
        const QString given = full(folder, name);
        // An exact text comparison, made before mDbfPath and mName are overwritten, because the
        // default path is built from them.
        if (given == defaultFile) {
            mDefaultFile = true;
            opened = given;
        } else {
            // A UNC folder ("\\server\share\") is kept as it is, like any other.
            mDbfPath = folder.isEmpty() ? current : folder;
            mName = name;
            opened = mDbfPath + mName;
        }
    } else {
        opened = mDbfPath + mName;
    }

    OPEN(opened, *mSharedMode, mReadOnlyMode);
    SETHYPERLABEL(dbf::HYPERLABEL(mSchema.className, mSchema.label, QString(), mSchema.label));
    // Field binding and index files need an open table. After a failed OPEN the server keeps its
    // label but has no bound fields.
    if (!USED())
        return;

    for (const FieldDescription &f : mSchema.fields) {
        // Positions count from 1, and 0 means that the table lacks the field. Binding by name
        // keeps the specifications right even when the file's field order differs from the
        // schema's.
        const int position = FIELDPOS(f.spec.name);
        if (position == 0)
            continue; // the database check brings table and schema in line
        dbf::FIELDSPEC spec(dbf::HYPERLABEL(f.spec.name, f.caption, QString(), f.helpId), f.spec.type,
                            f.spec.width, f.spec.decimals);
        if (!f.picture.isEmpty())
            spec.SETPICTURE(f.picture);
        SETDATAFIELD(position, dbf::DATAFIELD{f.spec.name.toUpper(), spec});
    }

    // Each index file that is found overwrites this value, so the last one decides whether the
    // default order is selected; with none found, it stays as mDefaultFile.
    bool flag = mDefaultFile;
    mOpenedIndexFiles.clear();
    for (const IndexFile &index : mSchema.indexFiles) {
        QString name = normalized(index.name);
        // "QVPW_HS" becomes "QVPW_HS.cdx", while "BARCODE.CDX" keeps its own suffix.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".cdx");
        QString folder = mDbfPath;
        // An index folder named in the schema applies to the default file only; a table opened
        // elsewhere looks for its index files in its own folder.
        if (mDefaultFile && !index.folder.isEmpty())
            folder = withTrailingSlash(normalized(index.folder));
        const std::optional<QString> found = pathresolver::findExisting(folder + name);
        // A missing index file is no error: the table stays open and the next one is tried.
        if (!found)
            continue;
        flag = gIndexHooks.openIndex ? gIndexHooks.openIndex(*this, *found) : SETINDEX(*found);
        if (flag)
            mOpenedIndexFiles.append(*found);
    }
    if (flag && NORDER() > 0) {
        if (gIndexHooks.selectOrder)
            gIndexHooks.selectOrder(*this, NORDER());
        else
            SETORDER(NORDER());
    }
    // Comes after the order is selected, so that the server stands on the first record of that
    // order and not on the first one in the file.
    GOTOP();
}

QList<FieldDescEntry> SchemaServer::FIELDDESC() const
{
    QList<FieldDescEntry> entries;
    entries.reserve(mSchema.fields.size());
    for (const FieldDescription &f : mSchema.fields) {
        const QString symbol = f.spec.name.toUpper();
        dbf::FIELDSPEC spec(dbf::HYPERLABEL(symbol, f.caption, QString(), f.helpId), f.spec.type, f.spec.width,
                            f.spec.decimals);
        if (!f.picture.isEmpty())
            spec.SETPICTURE(f.picture);
        entries.append(FieldDescEntry{symbol, f.spec.name, spec});
    }
    return entries;
}

QList<IndexListEntry> SchemaServer::INDEXLIST() const
{
    QList<IndexListEntry> entries;
    for (const IndexFile &index : mSchema.indexFiles) {
        IndexListEntry entry{index.name, index.folder, {}};
        // The two flags are stored the other way round here: a plainTag() tag with unique and
        // descending false is listed as allowing duplicates and ascending.
        for (const dbf::TagSpec &tag : index.tags)
            entry.tags.append(IndexTagEntry{tag.name, !tag.unique, !tag.descending, tag.key, tag.forCondition});
        entries.append(entry);
    }
    return entries;
}

const FieldDescription *SchemaServer::description(const QString &field) const
{
    // Returns a pointer into mSchema, the server's own copy, so it is valid only as long as the
    // server.
    for (const FieldDescription &f : mSchema.fields)
        if (f.spec.name.compare(field, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QVariant SchemaServer::value(const QString &field) const
{
    const FieldDescription *f = description(field);
    if (!f) {
        fail(dbf::makeError(dbf::ErrorKind::InvalidArgument, QStringLiteral("FIELDGET"), fileName(),
                            QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(fileName(), field), 0, 0,
                            dbf::GenCodeArgument, field));
        return QVariant();
    }
    const QVariant raw = FIELDGET(f->spec.name);
    switch (f->spec.type) {
    case 'C':
    case 'M':
        return raw.toString();
    case 'D':
        return raw.isValid() ? raw.toDate() : QDate();
    case 'L':
        return raw.isValid() && raw.toBool();
    case 'N':
    case 'F':
        // Nine digits, at most 999999999, fit an int, but ten may not. ID_KLASSE with width 8 is
        // therefore read as int, and PROFGMSID with width 10 as double.
        if (f->spec.decimals == 0 && f->spec.width < 10)
            return raw.isValid() ? int(raw.toDouble()) : 0;
        return raw.isValid() ? raw.toDouble() : 0.0;
    default:
        return raw;
    }
}

QVariant SchemaServer::setValue(const QString &field, const QVariant &value)
{
    const FieldDescription *f = description(field);
    if (!f) {
        fail(dbf::makeError(dbf::ErrorKind::InvalidArgument, QStringLiteral("FIELDPUT"), fileName(),
                            QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(fileName(), field), 0, 0,
                            dbf::GenCodeArgument, field));
        return QVariant();
    }
    const QVariant stored = FIELDPUT(f->spec.name, value);
    if (lastError())
        return QVariant();
    // Read back instead of returning the argument, so the caller sees what the table now holds, in
    // the type value() gives for that field.
    return this->value(field);
}

void DataFolderServer::setDataFolderProvider(std::function<QString()> provider)
{
    gDataFolderProvider = std::move(provider);
}

void DataFolderServer::setDataFolder(const QString &folder)
{
    // dataFolder() prefers a provider, so an installed one would hide the fixed folder if it were
    // kept.
    gDataFolderProvider = nullptr;
    gDataFolder = folder;
}

QString DataFolderServer::dataFolder()
{
    // The provider is asked on each call, so a changed folder applies to the next server built,
    // while open ones keep their path.
    return gDataFolderProvider ? gDataFolderProvider() : gDataFolder;
}

DataFolderServer::DataFolderServer(const TableSchema &schema, std::optional<bool> shared,
                                   std::optional<bool> readOnly)
    : SchemaServer(schema, DeferOpen{})
{
    const QString folder = normalized(dataFolder());
    // An unset folder and a missing one both end here, but with different messages. Returning
    // before construct() leaves the server unopened, with the error recorded.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        fail(dbf::makeError(dbf::ErrorKind::Io, QStringLiteral("DBSERVER"),
                            folder.isEmpty() ? schema.openedName : withTrailingSlash(folder) + schema.openedName,
                            folder.trimmed().isEmpty()
                                ? QStringLiteral("Das Datenverzeichnis ist nicht festgelegt; die Tabelle %1 "
                                                 "wird nicht geöffnet.")
                                      .arg(schema.openedName)
                                : QStringLiteral("Das Datenverzeichnis %1 existiert nicht; die Tabelle %2 wird "
                                                 "nicht geöffnet.")
                                      .arg(folder, schema.openedName),
                            3, 0, dbf::GenCodeOpen));
        return;
    }
    // The resolved path is passed as an explicit file, so construct() takes its folder for the
    // index search as well.
    construct(pathresolver::resolveIn(folder, schema.openedName), shared, readOnly);
}

} // namespace data
