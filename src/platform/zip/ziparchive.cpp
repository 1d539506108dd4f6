/*
 * Packs a folder into a zip archive and lists, checks and unpacks archives through libzip,
 * reporting outcomes as a Result with a German message. Reading starts with openForReading;
 * checkEntries then vets the whole directory before any content is used, and readEntry streams
 * single entries under size limits. Parallel lists of entries and libzip indexes tie these steps
 * together. Extraction authenticates the wanted AES entries in a first pass and writes files in a
 * second, which tells readEntry to skip that check. Packing collects and compares names first and
 * leaves the actual writing to zip_close.
 */
#include "ziparchive.h"

#include "platform/system/fileio.h"
#include "platform/system/systemerrortext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ziparchive {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Entry names can come from a foreign archive, so they go into messages escaped; shown() is for
// file system paths.
QString shownName(const QString &name)
{
    return shownEntryName(name);
}

Result failure(const QString &message)
{
    return Result{false, message};
}

Result success()
{
    return Result{true, QString()};
}

// zip_discard frees the archive and throws pending changes away. An early return in packFolder
// therefore leaves an existing archive file as it was.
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

// Names both causes because they cannot always be told apart: under the traditional encryption a
// bad CRC can come from either one.
QString wrongPasswordText(const QString &archive)
{
    return QStringLiteral("Das Archiv %1 kann mit dem eingestellten Passwort nicht gelesen werden "
                          "(falsches Passwort oder beschädigtes Archiv).")
        .arg(shown(archive));
}

// Returns null exactly when result holds a failure, so callers test the pointer and pass result
// on. The returned pointer owns the archive.
ArchivePtr openForReading(const QString &archive, Result &result)
{
    if (!QFileInfo(archive).isFile()) {
        result = failure(QStringLiteral("Das Archiv %1 ist nicht vorhanden.").arg(shown(archive)));
        return nullptr;
    }
    int error = 0;
    // ZIP_CHECKCONS makes libzip run additional consistency checks on the archive's structure and
    // fail the open when they do not hold.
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
    // An entry made on Unix keeps its file mode in the upper 16 bits: attributes 0xA1FF0000 give
    // mode 0xA1FF, whose type bits 0xA000 equal S_IFLNK. A regular file has 0x8000 there.
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Checks every entry of an open archive; entries receives the normalised ones.
Result checkEntries(zip_t *za, const QString &archive, QList<Entry> &entries,
                    QList<zip_uint64_t> *indexes = nullptr)
{
    // indexes is only appended to, so the caller must pass an empty list; entries[i] and
    // indexes[i] then describe the same member. After a failure entries may be partly filled.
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
                               .arg(shown(archive), shownName(raw)));
        if (isLink(za, zip_uint64_t(i)))
            return failure(QStringLiteral("Das Archiv %1 enthält die Verknüpfung \"%2\"; es wird nichts entpackt.")
                               .arg(shown(archive), shownName(raw)));
        Entry entry;
        // The folder mark is taken from raw because safeEntryName drops the trailing separator:
        // "Texte/" arrives in name as "Texte".
        entry.folder = raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'));
        entry.name = name;
        // A missing size counts as 0, and readEntry then refuses the entry as soon as it yields a
        // byte. A stated size beyond the qint64 range turns negative in the cast and is refused by
        // the next check.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (entry.size < 0)
            return failure(cannotOpenText(archive));
        entries.append(entry);
        if (indexes)
            indexes->append(zip_uint64_t(i));
    }
    // On a share that ignores letter case, the second of two such entries
    // would overwrite the first.
    QHash<QString, QString> byFoldedName;
    for (const Entry &entry : std::as_const(entries)) {
        // The comparison uses normalised names, so exact duplicates are caught too, as are
        // "a//b.txt" beside "a/b.txt" and a file "Texte" beside a folder "texte/".
        const QString folded = entry.name.toCaseFolded();
        const auto seen = byFoldedName.constFind(folded);
        if (seen != byFoldedName.cend())
            return failure(QStringLiteral("Das Archiv %1 enthält die Einträge \"%2\" und \"%3\", deren Namen sich "
                                          "nur in der Groß- und Kleinschreibung unterscheiden; es wird nichts entpackt.")
                               .arg(shown(archive), shownName(*seen), shownName(entry.name)));
        byFoldedName.insert(folded, entry.name);
    }
    return success();
}

// WinZip AES: the entry's raw data is salt, a two-byte password verifier,
// the ciphertext and a ten-byte authentication code, the first ten bytes of
// HMAC-SHA1 over the ciphertext. Keys and verifier come from PBKDF2-HMAC-SHA1
// with 1000 iterations over the password and the salt.
struct AesStrength {
    int keyBytes = 0;
    int saltBytes = 0;
};

// Gives key and salt length in bytes, the salt being half as long as the key. The empty result for
// other methods is what isAesEntry tests.
std::optional<AesStrength> aesStrength(zip_uint16_t method)
{
    switch (method) {
    case ZIP_EM_AES_128:
        return AesStrength{16, 8};
    case ZIP_EM_AES_192:
        return AesStrength{24, 12};
    case ZIP_EM_AES_256:
        return AesStrength{32, 16};
    default:
        return std::nullopt;
    }
}

constexpr int kAesVerifierBytes = 2;
constexpr int kAesCodeBytes = 10;

// One deleter serves both OpenSSL types; the overload is picked by the pointer type.
struct MacCloser {
    void operator()(EVP_MAC *mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX *ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Reads the raw data of an AES entry and checks its password verifier and
// authentication code. libzip 1.7 reports a failed code with the same CRC
// error it gives for every entry of the AE-2 kind (CRC field 0), so it
// cannot tell the two apart; the code is checked here before a byte of the
// entry is used.
Result authenticateAesEntry(zip_t *za, zip_uint64_t index, const zip_stat_t &st, const Entry &entry,
                            const QString &archive, const QByteArray &password)
{
    const QString damaged = QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt oder wurde verändert; "
                                           "es wird nichts entpackt.")
                                .arg(shownName(entry.name), shown(archive));
    const std::optional<AesStrength> strength = aesStrength(st.encryption_method);
    if (!strength)
        return failure(damaged);
    // Without a password no key can be derived, so this is reported as a password problem before
    // the entry is opened.
    if (password.isEmpty())
        return failure(wrongPasswordText(archive));
    // For AES-256 this is 16 + 2 + 10 = 28 bytes. A stated compressed size of 128 leaves 100 bytes
    // of ciphertext, while one below 28 cannot hold the frame and would make cipherBytes negative.
    const qint64 overhead = strength->saltBytes + kAesVerifierBytes + kAesCodeBytes;
    if (!(st.valid & ZIP_STAT_COMP_SIZE) || qint64(st.comp_size) < overhead || st.comp_size > zip_uint64_t(INT64_MAX))
        return failure(damaged);
    const qint64 cipherBytes = qint64(st.comp_size) - overhead;

    // ZIP_FL_ENCRYPTED delivers the stored bytes undecrypted, with salt, verifier and code still
    // around the ciphertext.
    zip_file_t *opened = zip_fopen_index(za, index, ZIP_FL_ENCRYPTED);
    if (!opened) {
        zip_error_clear(za);
        return failure(damaged);
    }
    EntryPtr file(opened);
    // zip_fread may deliver fewer bytes than asked, so it is repeated until n have arrived; an
    // error or the end of the data before that gives false. Each call goes on where the last one
    // stopped, so salt and verifier, ciphertext and code must be read in this order.
    const auto readExactly = [&](char *into, qint64 n) {
        qint64 got = 0;
        while (got < n) {
            const zip_int64_t r = zip_fread(file.get(), into + got, zip_uint64_t(n - got));
            if (r <= 0)
                return false;
            got += r;
        }
        return true;
    };

    // Sized for the longest salt, 16 bytes; a shorter salt fills only the front, and the verifier
    // follows it directly.
    std::array<char, 16 + kAesVerifierBytes> head{};
    if (!readExactly(head.data(), strength->saltBytes + kAesVerifierBytes))
        return failure(damaged);
    // The derived bytes are the encryption key, the authentication key of the same length and the
    // verifier. For AES-256 they lie at 0 to 31, 32 to 63 and 64 to 65, which fills the array;
    // AES-128 uses the first 34 bytes.
    std::array<unsigned char, 2 * 32 + kAesVerifierBytes> keys{};
    const int keyMaterial = 2 * strength->keyBytes + kAesVerifierBytes;
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(head.data()), strength->saltBytes, 1000,
                               keyMaterial, keys.data())
        != 1)
        return failure(damaged);
    // Two bytes let a wrong password through in about one case of 65536. The authentication code
    // below is keyed from the same derivation and still refuses it then.
    const bool verifierMatches =
        CRYPTO_memcmp(keys.data() + 2 * strength->keyBytes, head.data() + strength->saltBytes, kAesVerifierBytes) == 0;
    if (!verifierMatches) {
        OPENSSL_cleanse(keys.data(), keys.size());
        return failure(wrongPasswordText(archive));
    }

    std::unique_ptr<EVP_MAC, MacCloser> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    std::unique_ptr<EVP_MAC_CTX, MacCloser> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    // OSSL_PARAM_construct_utf8_string takes a non-const char pointer, so a string literal cannot
    // be passed directly; a size of 0 makes it measure the string itself.
    char digestName[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digestName, 0), OSSL_PARAM_construct_end()};
    // The HMAC key is the second derived block, at offset keyBytes. The encryption key in front of
    // it is not used here, since the code covers the ciphertext and nothing is decrypted.
    const bool initialised =
        ctx && EVP_MAC_init(ctx.get(), keys.data() + strength->keyBytes, size_t(strength->keyBytes), params) == 1;
    // The context is keyed by now, so the derived keys are wiped before the long read, whether or
    // not the initialisation worked. OPENSSL_cleanse is used because a plain memset on a dying
    // buffer may be optimised away.
    OPENSSL_cleanse(keys.data(), keys.size());
    if (!initialised)
        return failure(damaged);

    char buffer[64 * 1024];
    // Works in pieces of at most 65536 bytes, so memory use does not grow with the entry: 150000
    // bytes go through as 65536, 65536 and 18928. The bound left keeps the ten code bytes out of
    // the HMAC. Empty ciphertext skips the loop.
    for (qint64 left = cipherBytes; left > 0;) {
        const qint64 n = std::min<qint64>(left, qint64(sizeof buffer));
        if (!readExactly(buffer, n)
            || EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char *>(buffer), size_t(n)) != 1)
            return failure(damaged);
        left -= n;
    }
    // The code stands directly behind the ciphertext. HMAC-SHA1 yields 20 bytes, of which the
    // first ten are compared; CRYPTO_memcmp takes the same time wherever the first difference
    // lies.
    std::array<char, kAesCodeBytes> stored{};
    std::array<unsigned char, EVP_MAX_MD_SIZE> computed{};
    size_t computedBytes = 0;
    if (!readExactly(stored.data(), kAesCodeBytes)
        || EVP_MAC_final(ctx.get(), computed.data(), &computedBytes, computed.size()) != 1
        || computedBytes < size_t(kAesCodeBytes))
        return failure(damaged);
    // The read is not taken to its end: libzip compares the CRC field with
    // the raw bytes there, which never match for an encrypted entry.
    if (CRYPTO_memcmp(computed.data(), stored.data(), kAesCodeBytes) != 0)
        return failure(damaged);
    return success();
}

// encryption_method has a meaning only when its valid flag is set, so the flag is tested first.
bool isAesEntry(const zip_stat_t &st)
{
    return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && aesStrength(st.encryption_method).has_value();
}

// Reads one entry to its end with the password, handing the bytes to sink;
// libzip checks the CRC when the last byte has been read. An AES entry's
// authentication code is checked first unless the caller already did.
Result readEntry(zip_t *za, zip_uint64_t index, const Entry &entry, const QString &archive,
                 const QByteArray &password, qint64 maxBytes, qint64 &total, qint64 maxTotal,
                 const std::function<bool(const char *, qint64)> &sink, bool authenticated = false)
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(za, index, 0, &st);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE
        && !zip_encryption_method_supported(st.encryption_method, 0))
        return failure(QStringLiteral("Die Verschlüsselung des Archivs %1 wird nicht unterstützt.").arg(shown(archive)));
    // Refuses by the stated size before anything is unpacked. With the default limits, 14 GiB
    // already read plus an entry of 3 GiB exceeds the 16 GiB total, although the entry alone stays
    // below its 4 GiB.
    if (entry.size > maxBytes || total + entry.size > maxTotal)
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist zu groß.").arg(shownName(entry.name), shown(archive)));
    if (isAesEntry(st) && !authenticated) {
        const Result checked = authenticateAesEntry(za, index, st, entry, archive, password);
        if (!checked)
            return checked;
    }

    zip_file_t *raw = zip_fopen_index_encrypted(za, index, 0, password.isEmpty() ? nullptr : password.constData());
    if (!raw) {
        const int code = zip_error_code_zip(zip_get_error(za));
        // The code is taken first because this clears it; the archive stays open, and the old
        // error must not be found by a later zip_get_error.
        zip_error_clear(za);
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            return failure(wrongPasswordText(archive));
        if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP)
            return failure(QStringLiteral("Das Archiv %1 verwendet ein nicht unterstütztes Verfahren.").arg(shown(archive)));
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(shownName(entry.name), shown(archive)));
    }
    EntryPtr file(raw);
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // AES entries of the AE-2 kind store no CRC (0); their data is checked
    // by the authentication code instead, which has matched above. libzip
    // 1.7 still compares the data's CRC with that 0 after the last byte and
    // reports a CRC error then, so that report is passed over for such
    // entries once every stated byte has arrived.
    const bool aesWithoutCrc = isAesEntry(st) && (st.valid & ZIP_STAT_CRC) && st.crc == 0;
    char buffer[64 * 1024];
    qint64 read = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            // All conditions count. For an entry stating 70000 bytes, a CRC error with read at
            // 70000 ends the loop as a success, while the same error at 65536 means missing data
            // and falls through to a failure.
            if (aesWithoutCrc && code == ZIP_ER_CRC && read == entry.size && entry.size > 0)
                break;
            // A wrong traditional password passes its one check byte in one
            // case of 256 and then shows as a bad CRC or a broken stream.
            if (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_WRONGPASSWD))
                return failure(wrongPasswordText(archive));
            return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(shownName(entry.name), shown(archive)));
        }
        if (n == 0)
            break;
        read += n;
        total += n;
        // The stated size was only a claim, so the bytes that really arrive are counted as well.
        // The test stands before the sink, so a block that exceeds a limit is never handed on.
        if (read > entry.size || read > maxBytes || total > maxTotal)
            return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt oder zu groß.")
                               .arg(shownName(entry.name), shown(archive)));
        // The message stays empty because only the sink knows why it stopped; a caller whose sink
        // can return false must supply its own text, as extractArchive does.
        if (sink && !sink(buffer, n))
            return failure(QString());
    }
    // A stream that ends early without an error is caught here; the loop itself only refuses too
    // many bytes.
    if (read != entry.size)
        return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist beschädigt.").arg(shownName(entry.name), shown(archive)));
    return success();
}

// Creates the folders of relative below target, refusing to pass through a
// link that may point out of it.
bool makeFoldersBelow(const QString &target, const QString &relative)
{
    // Walks down one level at a time instead of using mkpath, so each existing part can be
    // examined: "Texte/Alt" checks or creates target/Texte, then target/Texte/Alt. The target
    // itself is not examined, and folders made before a failure stay.
    QString path = target;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // Must come before exists(), which follows links: a link to a missing place would count as
        // absent, and one to a folder as a usable folder.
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

// One file or folder to pack: absolute is where libzip reads it, relative becomes its entry name
// with "/" separators.
struct PackItem {
    QString absolute;
    QString relative;
    bool folder = false;
    QDateTime modified;
};

// Appends the tree below root depth first, each folder ahead of its contents and each level sorted
// by name. root stays fixed through the recursion while relative grows, so "Texte" and "Brief.txt"
// become "Texte/Brief.txt". False means some folder was not there; items may then be partly
// filled.
bool collect(const QString &root, const QString &relative, const PackOptions &options, QList<PackItem> &items)
{
    QDir dir(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    if (!dir.exists())
        return false;
    const QFileInfoList list = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : list) {
        // Tested before isDir and isFile, which follow links. Skipping links also keeps a link to
        // a parent folder from sending the recursion round in circles.
        if (info.isSymLink())
            continue;
        const QString rel = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            // Leaving out a folder skips the recursive call too, so include is not asked about
            // anything inside it.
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

QString shownEntryName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Control characters, and the invisible ones that reorder or hide
        // text, would make a name in a message look like another.
        const bool hidden = u < 0x20 || (u >= 0x7f && u < 0xa0) || c.category() == QChar::Other_Format
                            || u == 0x2028 || u == 0x2029;
        if (hidden)
            out += u < 0x100 ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool safeEntryName(const QString &raw, QString &normalised)
{
    normalised.clear();
    QString name = raw;
    // Comes first so that the checks below see one kind of separator; "\Texte" is then refused as
    // an absolute path and "..\x" as a climb.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    // Refuses "C:x" as well as "C:/x", since the colon alone makes a drive name.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        // Empty and "." parts are dropped, so "./Texte//Brief.txt" becomes "Texte/Brief.txt". A
        // name made only of these, such as "./", leaves no parts and is refused below.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // Any ".." part refuses the name, even in "a/../b", which would stay inside the target.
        // Only a whole part counts, so "a..b" passes.
        if (part == QLatin1String(".."))
            return false;
        parts.append(part);
    }
    if (parts.isEmpty())
        return false;
    normalised = parts.join(QLatin1Char('/'));
    return true;
}

// A descriptor opened for reading is enough for fsync. The result is taken before the close, and a
// file that cannot be opened counts as not flushed.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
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
    // The whole tree is listed before the archive is opened, so a folder that cannot be read ends
    // the job with the old archive untouched.
    if (!QFileInfo(folder).isDir() || !collect(QDir(folder).absolutePath(), QString(), options, items))
        return failure(QStringLiteral("Das Verzeichnis %1 kann nicht gelesen werden.").arg(shown(folder)));

    // Every archive written here must be restorable onto a share that
    // ignores letter case, where one of two such files would be lost.
    QHash<QString, QString> byFoldedName;
    for (const PackItem &item : std::as_const(items)) {
        const QString folded = item.relative.toCaseFolded();
        const auto seen = byFoldedName.constFind(folded);
        if (seen != byFoldedName.cend())
            return failure(QStringLiteral("Die Dateien \"%1\" und \"%2\" im Verzeichnis %3 unterscheiden sich nur in der "
                                          "Groß- und Kleinschreibung; sie können nicht zusammen gesichert werden. "
                                          "Bitte benennen oder entfernen Sie eine von beiden.")
                               .arg(shownName(*seen), shownName(item.relative), shown(folder)));
        byFoldedName.insert(folded, item.relative);
    }

    const QString writeFailed = QStringLiteral("Das Archiv %1 kann nicht geschrieben werden.").arg(shown(archive));
    int error = 0;
    // libzip writes the archive under a temporary name in its folder and
    // renames it over the target only when zip_close succeeds.
    zip_t *raw = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!raw) {
        // errno is saved at once, because building the message calls other functions that may
        // change it.
        const int system = errno;
        return failure(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: %2.")
                           .arg(shown(archive), systemerror::zipText(error, system)));
    }
    ArchivePtr za(raw);

    for (const PackItem &item : items) {
        // The trailing "/" is how a zip marks a folder; checkEntries recognises one by it when the
        // archive is read back.
        const QByteArray name = item.relative.toUtf8() + (item.folder ? QByteArray("/") : QByteArray());
        zip_int64_t index = -1;
        if (item.folder) {
            index = zip_dir_add(za.get(), name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // This only names the file. libzip reads its contents during zip_close, so the file
            // must stay in place until then, and a read error can show up there.
            zip_source_t *source = zip_source_file(za.get(), QFile::encodeName(item.absolute).constData(), 0, 0);
            if (!source)
                return failure(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(shown(item.absolute)));
            index = zip_file_add(za.get(), name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                // zip_file_add takes over the source only when it succeeds; after a failure it
                // still belongs to this function and would leak. On success it must not be freed
                // here.
                zip_source_free(source);
                return failure(writeFailed);
            }
            // Encryption is set entry by entry and needs the index just received. Folder entries
            // have no content and get none.
            if (!password.isEmpty()
                && zip_file_set_encryption(za.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData()) != 0)
                return failure(writeFailed);
        }
        if (index < 0)
            return failure(writeFailed);
        if (item.modified.isValid())
            zip_file_set_mtime(za.get(), zip_uint64_t(index), time_t(item.modified.toSecsSinceEpoch()), 0);
    }

    // The files are read, compressed, encrypted and written here. After a failure the archive
    // object still exists, so its error can be read before za discards it.
    if (zip_close(za.get()) != 0) {
        zip_error_t *closing = zip_get_error(za.get());
        return failure(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: %2.")
                           .arg(shown(archive), systemerror::zipText(zip_error_code_zip(closing),
                                                                     zip_error_code_system(closing))));
    }
    // A successful zip_close has already freed the archive; without the release, ArchiveCloser
    // would free it a second time.
    za.release();
    // The contents are flushed first, then the folder, because the rename to the final name is a
    // change in the folder and not in the file.
    if (!syncFile(archive) || !fileio::syncFolder(QFileInfo(archive).absolutePath()))
        return failure(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: %2.")
                           .arg(shown(archive), systemerror::text(errno)));
    return success();
}

// Reads only the directory of the archive, so no password is needed and a wrong one would not show
// here.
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
    // Looked up before any content is read, so a missing file is reported without the cost of
    // unpacking. A folder of the required name does not count.
    for (const QString &required : requiredEntries) {
        bool found = false;
        for (const Entry &entry : entries)
            found = found || (!entry.folder && entry.name.compare(required, Qt::CaseInsensitive) == 0);
        if (!found)
            return failure(QStringLiteral("Im Archiv %1 fehlt die Datei %2.").arg(shown(archive), required));
    }
    // readEntry adds to this running sum, which is what makes maxTotalBytes apply across all
    // entries.
    qint64 total = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].folder)
            continue;
        // With an empty sink the bytes are only counted and checked. authenticated keeps its
        // default false, so an AES entry is read twice: once for its code, once for its contents.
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

    // Nothing is written before every AES entry to be unpacked has shown
    // that it is unaltered.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // wanted is asked here and again in the writing loop, and must give the same answer both
        // times: the second pass treats every file it writes as already authenticated.
        if (entries[i].folder || (wanted && !wanted(entries[i].name)))
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), indexes[i], 0, &st) != 0)
            return failure(cannotOpenText(archive));
        if (!isAesEntry(st))
            continue;
        // An entry too large to be unpacked is refused before its whole ciphertext is read for the
        // code. The total limit is left to readEntry.
        if (entries[i].size > limits.maxEntryBytes)
            return failure(QStringLiteral("Der Eintrag \"%1\" des Archivs %2 ist zu groß.")
                               .arg(shownName(entries[i].name), shown(archive)));
        result = authenticateAesEntry(za.get(), indexes[i], st, entries[i], archive, password);
        if (!result)
            return result;
    }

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
        // For "Texte/Brief.txt" the slash is at 5 and "Texte" is created; "Brief.txt" gives -1 and
        // needs no folder. A file does not depend on a folder entry of its own, which the archive
        // may lack or wanted may refuse.
        const int slash = int(entry.name.lastIndexOf(QLatin1Char('/')));
        if (slash > 0 && !makeFoldersBelow(target, entry.name.left(slash)))
            return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.")
                               .arg(shown(target + QLatin1Char('/') + entry.name.left(slash))));
        const QString destination = target + QLatin1Char('/') + entry.name;
        QSaveFile out(destination);
        // Without a temporary file beside the destination, QSaveFile could otherwise write
        // straight into it, and a broken entry would destroy the file already there.
        out.setDirectWriteFallback(false);
        if (!out.open(QIODevice::WriteOnly))
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.")
                               .arg(shown(destination), systemerror::text(out)));
        bool writeFailed = false;
        // The final true states that the first pass has checked the AES entries. The sink counts a
        // short write as a failure and stops the reading.
        result = readEntry(za.get(), indexes[i], entry, archive, password, limits.maxEntryBytes, total,
                           limits.maxTotalBytes, [&](const char *data, qint64 n) {
                               writeFailed = out.write(data, n) != n;
                               return !writeFailed;
                           }, true);
        // Comes before the test of result, which in this case is a failure with an empty message.
        if (writeFailed)
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.")
                               .arg(shown(destination), systemerror::text(out)));
        if (!result)
            return result;  // QSaveFile drops its temporary file
        // Puts the finished file in place, replacing an older one of that name. Files committed in
        // earlier rounds stay when a later entry fails.
        if (!out.commit())
            return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2.")
                               .arg(shown(destination), systemerror::text(out)));
    }
    fileio::syncFolder(target);
    return success();
}

} // namespace ziparchive
