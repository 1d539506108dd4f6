#include "ziparchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace ziparchive {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Result failure(const QString &message)
{
    return Result{false, message};
}

Result success()
{
    return Result{true, QString()};
}

struct ArchiveCloser {
    void operator()(zip_t *za) const
    {
        if (za)
            zip_discard(za);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const
    {
        if (file)
            zip_fclose(file);
    }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

QString cannotOpenText(const QString &archive)
{
    return QStringLiteral("Das Archiv %1 kann nicht geöffnet werden; es ist beschädigt oder kein Zip-Archiv.")
        .arg(shown(archive));
}

QString wrongPasswordText(const QString &archive)
{
    return QStringLiteral("Das Archiv %1 kann mit dem eingestellten Passwort nicht gelesen werden "
                          "(falsches Passwort oder beschädigtes Archiv).")
        .arg(shown(archive));
}

ArchivePtr openForReading(const QString &archive, Result &result)
{
    if (!QFileInfo(archive).isFile()) {
        result = failure(QStringLiteral("Das Archiv %1 ist nicht vorhanden.").arg(shown(archive)));
        return nullptr;
    }
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        result = failure(cannotOpenText(archive));
        return nullptr;
    }
    result = success();
    return ArchivePtr(za);
}

bool isLink(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Checks every entry of an open archive; entries receives the normalised ones.
Result checkEntries(zip_t *za, const QString &archive, QList<Entry> &entries,
                    QList<zip_uint64_t> *indexes = nullptr)
{
    entries.clear();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return failure(cannotOpenText(archive));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return failure(cannotOpenText(archive));
        const QString raw = QString::fromUtf8(st.name);
        QString name;
        if (!safeEntryName(raw, name))
            return failure(QStringLiteral("Das Archiv %1 enthält den unzulässigen Eintrag \"%2\"; "
                                          "es wird nichts entpackt.")
                               .arg(shown(archive), raw));
        if (isLink(za, zip_uint64_t(i)))
            return failure(QStringLiteral("Das Archiv %1 enthält die Verknüpfung \"%2\"; es wird nichts entpackt.")
                               .arg(shown(archive), raw));
        Entry entry;
        entry.folder = raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'));
        entry.name = name;
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (entry.size < 0)
            return failure(cannotOpenText(archive));
        entries.append(entry);
        if (indexes)
            indexes->append(zip_uint64_t(i));
    }
    return success();
}

// Reads one entry to its end with the password, handing the bytes to sink;
// libzip checks the CRC when the last byte has been read.
Result readEntry(zip_t *za, zip_uint64_t index, const Entry &entry, const QString &archive,
                 const QByteArray &password, qint64 maxBytes, qint64 &total, qint64 maxTotal,
                 const std::function<bool(const char *, qint64)> &sink)
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(za, index, 0, &st);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE
        && !zip_encryption_method_supported(st.encryption_method, 0))
        return failure(QStringLiteral("Die Verschlüsselung des Archivs %1 wird nicht unterstützt.").arg(shown(archive)));
    if (entry.size > maxBytes || total + entry.size > maxTotal)
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist zu groß.").arg(entry.name, shown(archive)));

    zip_file_t *raw = zip_fopen_index_encrypted(za, index, 0, password.isEmpty() ? nullptr : password.constData());
    if (!raw) {
        const int code = zip_error_code_zip(zip_get_error(za));
        zip_error_clear(za);
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            return failure(wrongPasswordText(archive));
        if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP)
            return failure(QStringLiteral("Das Archiv %1 verwendet ein nicht unterstütztes Verfahren.").arg(shown(archive)));
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(entry.name, shown(archive)));
    }
    EntryPtr file(raw);
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // AES entries of the AE-2 kind store no CRC (0); their data is checked
    // by the AES layer's authentication code instead. libzip 1.7 still
    // compares the data's CRC with that 0 after the last byte and reports a
    // CRC error then, so that report is passed over for such entries once
    // every stated byte has arrived.
    const bool aesWithoutCrc = encrypted && st.encryption_method != ZIP_EM_TRAD_PKWARE
                               && (st.valid & ZIP_STAT_CRC) && st.crc == 0;
    char buffer[64 * 1024];
    qint64 read = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            if (aesWithoutCrc && code == ZIP_ER_CRC && read == entry.size && entry.size > 0)
                break;
            // A wrong traditional password passes its one check byte in one
            // case of 256 and then shows as a bad CRC or a broken stream.
            if (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_WRONGPASSWD))
                return failure(wrongPasswordText(archive));
            return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(entry.name, shown(archive)));
        }
        if (n == 0)
            break;
        read += n;
        total += n;
        if (read > entry.size || read > maxBytes || total > maxTotal)
            return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt oder zu groß.")
                               .arg(entry.name, shown(archive)));
        if (sink && !sink(buffer, n))
            return failure(QString());
    }
    if (read != entry.size)
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(entry.name, shown(archive)));
    return success();
}

// Creates the folders of relative below target, refusing to pass through a
// link that may point out of it.
bool makeFoldersBelow(const QString &target, const QString &relative)
{
    QString path = target;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(path))
            return false;
    }
    return true;
}

struct PackItem {
    QString absolute;
    QString relative;
    bool folder = false;
    QDateTime modified;
};

bool collect(const QString &root, const QString &relative, const PackOptions &options, QList<PackItem> &items)
{
    QDir dir(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    if (!dir.exists())
        return false;
    const QFileInfoList list = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : list) {
        if (info.isSymLink())
            continue;
        const QString rel = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            if (options.include && !options.include(rel, true))
                continue;
            items.append({info.absoluteFilePath(), rel, true, info.lastModified()});
            if (!collect(root, rel, options, items))
                return false;
        } else if (info.isFile()) {
            if (options.include && !options.include(rel, false))
                continue;
            items.append({info.absoluteFilePath(), rel, false, info.lastModified()});
        }
    }
    return true;
}

} // namespace

bool safeEntryName(const QString &raw, QString &normalised)
{
    normalised.clear();
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        parts.append(part);
    }
    if (parts.isEmpty())
        return false;
    normalised = parts.join(QLatin1Char('/'));
    return true;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

Result packFolder(const QString &folder, const QString &archive, const QByteArray &password,
                  const PackOptions &options)
{
    QList<PackItem> items;
    if (!QFileInfo(folder).isDir() || !collect(QDir(folder).absolutePath(), QString(), options, items))
        return failure(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.").arg(shown(folder)));

    const QString writeFailed = QStringLiteral("Das Archiv %1 kann nicht geschrieben werden.").arg(shown(archive));
    int error = 0;
    // libzip writes the archive under a temporary name in its folder and
    // renames it over the target only when zip_close succeeds.
    zip_t *raw = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!raw)
        return failure(writeFailed);
    ArchivePtr za(raw);

    for (const PackItem &item : items) {
        const QByteArray name = item.relative.toUtf8() + (item.folder ? QByteArray("/") : QByteArray());
        zip_int64_t index = -1;
        if (item.folder) {
            index = zip_dir_add(za.get(), name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source = zip_source_file(za.get(), QFile::encodeName(item.absolute).constData(), 0, 0);
            if (!source)
                return failure(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(shown(item.absolute)));
            index = zip_file_add(za.get(), name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(source);
                return failure(writeFailed);
            }
            if (!password.isEmpty()
                && zip_file_set_encryption(za.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData()) != 0)
                return failure(writeFailed);
        }
        if (index < 0)
            return failure(writeFailed);
        if (item.modified.isValid())
            zip_file_set_mtime(za.get(), zip_uint64_t(index), time_t(item.modified.toSecsSinceEpoch()), 0);
    }

    if (zip_close(za.get()) != 0)
        return failure(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden (%2).")
                           .arg(shown(archive), QString::fromLocal8Bit(zip_strerror(za.get()))));
    za.release();
    if (!syncFile(archive) || !syncFolder(QFileInfo(archive).absolutePath()))
        return failure(writeFailed);
    return success();
}

Result listEntries(const QString &archive, QList<Entry> &entries)
{
    Result result;
    ArchivePtr za = openForReading(archive, result);
    if (!za)
        return result;
    return checkEntries(za.get(), archive, entries);
}

Result verifyArchive(const QString &archive, const QByteArray &password, const QStringList &requiredEntries,
                     const ReadLimits &limits)
{
    Result result;
    ArchivePtr za = openForReading(archive, result);
    if (!za)
        return result;
    QList<Entry> entries;
    QList<zip_uint64_t> indexes;
    result = checkEntries(za.get(), archive, entries, &indexes);
    if (!result)
        return result;
    for (const QString &required : requiredEntries) {
        bool found = false;
        for (const Entry &entry : entries)
            found = found || (!entry.folder && entry.name.compare(required, Qt::CaseInsensitive) == 0);
        if (!found)
            return failure(QStringLiteral("Im Archiv %1 fehlt die Datei %2.").arg(shown(archive), required));
    }
    qint64 total = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].folder)
            continue;
        result = readEntry(za.get(), indexes[i], entries[i], archive, password, limits.maxEntryBytes, total,
                           limits.maxTotalBytes, {});
        if (!result)
            return result;
    }
    return success();
}

Result extractArchive(const QString &archive, const QString &targetFolder, const QByteArray &password,
                      const std::function<bool(const QString &name)> &wanted, const ReadLimits &limits)
{
    Result result;
    ArchivePtr za = openForReading(archive, result);
    if (!za)
        return result;
    QList<Entry> entries;
    QList<zip_uint64_t> indexes;
    result = checkEntries(za.get(), archive, entries, &indexes);
    if (!result)
        return result;

    if (!QDir().mkpath(targetFolder))
        return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(shown(targetFolder)));
    const QString target = QFileInfo(targetFolder).absoluteFilePath();

    qint64 total = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        if (wanted && !wanted(entry.name))
            continue;
        if (entry.folder) {
            if (!makeFoldersBelow(target, entry.name))
                return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.")
                                   .arg(shown(target + QLatin1Char('/') + entry.name)));
            continue;
        }
        const int slash = int(entry.name.lastIndexOf(QLatin1Char('/')));
        if (slash > 0 && !makeFoldersBelow(target, entry.name.left(slash)))
            return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.")
                               .arg(shown(target + QLatin1Char('/') + entry.name.left(slash))));
        const QString destination = target + QLatin1Char('/') + entry.name;
        QSaveFile out(destination);
        out.setDirectWriteFallback(false);
        if (!out.open(QIODevice::WriteOnly))
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(shown(destination)));
        bool writeFailed = false;
        result = readEntry(za.get(), indexes[i], entry, archive, password, limits.maxEntryBytes, total,
                           limits.maxTotalBytes, [&](const char *data, qint64 n) {
                               writeFailed = out.write(data, n) != n;
                               return !writeFailed;
                           });
        if (writeFailed)
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(shown(destination)));
        if (!result)
            return result;  // QSaveFile drops its temporary file
        if (!out.commit())
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(shown(destination)));
    }
    syncFolder(target);
    return success();
}

} // namespace ziparchive
