/*
 * Keeps a change to several tables of one folder undoable until it is committed, even after the
 * process has died. enlist claims a locked change file beside each table: the first becomes the
 * journal, the later ones point to it. noteAppend and noteWrite add entries to the journal, commit
 * syncs the tables and removes it, and rollBack applies its entries backwards. The settle
 * functions look for change files nobody holds and finish such a rollback. A registry of paths,
 * shared by the whole process under one mutex, marks the files its own changes and rollbacks hold.
 */
#include "platform/dbf/changejournal.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/filelock.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/datafoldernames.h"
#include "platform/system/fileio.h"
#include "platform/system/plainfilename.h"
#include "platform/system/uniquefd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {

// --- the file format (all numbers little endian)
//
// Header of every file of a change:
//   0  8  "QVCHANGE"
//   8  1  version 1
//   9  1  'J' the journal, 'P' a table's pointer to it
//  10 16  the change's id
//  26  2  length n of the name
//  28  n  'J': the file name of the journal's first table; 'P': the journal's file name
//  28+n 4 CRC-32 of the bytes before it
// The journal's entries follow its header, each
//   0 1 kind 'T' table, 'A' append, 'W' write;  1 4 length L;  5 L payload;  5+L 4 CRC-32
//   'T': u16 table, u32 record length, u32 start count, u16 n, n bytes file name
//   'A': u16 table, u32 record number
//   'W': u16 table, u32 record number, u16 fields, per field u16 offset, u16 width,
//        width bytes before, width bytes after
// An entry that is cut off or fails its CRC ends the journal: the process
// died while writing it, before the write it describes.

const QByteArray kMagic = "QVCHANGE";
constexpr char kVersion = 1;
constexpr char kJournal = 'J';
constexpr char kPointer = 'P';
constexpr char kTableEntry = 'T';
constexpr char kAppendEntry = 'A';
constexpr char kWriteEntry = 'W';
constexpr int kIdLength = 16;
constexpr int kHeaderFixed = 28;
constexpr int kMaxName = 1024;
// Limits for reading: readWhole gives up on a file above 256 MiB, and parseJournal ends a journal
// at an entry whose length field is above 4 MiB. Whoever changes the entry format must keep what
// is written below both, or a rollback cannot read it.
constexpr qint64 kMaxJournal = qint64(256) << 20;
constexpr quint32 kMaxPayload = 4u << 20;
const QString kSuffix = datafoldernames::changeJournalSuffix();

// Table-driven CRC-32, low bit first. The table is built once, at the first call, and C++ lets
// only one thread build it. The register is inverted on entry and on return, so passing the result
// of one call as crc continues it over the next piece.
quint32 crc32(const char *data, qsizetype size, quint32 crc = 0)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // For i = 128 seven shifts bring c to 1; the eighth step finds the low bit set and
            // leaves 0xEDB88320, which becomes entry 128 of the table.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Low byte first, whatever the byte order of the machine: 300 goes out as the bytes 44 and 1. Bits
// above the lower 16 are dropped silently, so the caller must keep indexes, offsets, widths and
// name lengths below 65536.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Reads little-endian numbers from a bounded view; every read past its end
// fails the reader for good.
class Reader {
public:
    // Keeps only a pointer, so the data must outlive the reader, while bytes() hands out copies. A
    // failed read gives 0 or an empty array and ok() stays false from then on, so a caller can
    // read a row of fields and ask ok() once at the end.
    Reader(const char *data, qsizetype size) : mData(data), mSize(size) {}
    bool ok() const { return mOk; }
    bool atEnd() const { return mPos >= mSize; }
    quint32 u16()
    {
        if (!need(2))
            return 0;
        const auto *p = reinterpret_cast<const unsigned char *>(mData + mPos);
        mPos += 2;
        return quint32(p[0]) | quint32(p[1]) << 8;
    }
    quint32 u32()
    {
        // Two statements, because the operands of | have no fixed order of evaluation and the low
        // half must be read first. The bytes 1 0 2 0 give 1 and then 2, thus 2 * 65536 + 1 =
        // 131073.
        const quint32 low = u16();
        return low | u16() << 16;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!need(n))
            return {};
        QByteArray out(mData + mPos, n);
        mPos += n;
        return out;
    }

private:
    bool need(qsizetype n)
    {
        // Compares n with what is left instead of adding it to mPos, so that a huge n cannot
        // overflow the sum.
        if (!mOk || n < 0 || mSize - mPos < n)
            mOk = false;
        return mOk;
    }
    const char *mData;
    qsizetype mSize;
    qsizetype mPos = 0;
    bool mOk = true;
};

// The CRC covers everything put in before it, so it must be appended last. With a name of 10 bytes
// the header takes 28 + 10 + 4 = 42 bytes, the same length parseHeader works out to find the first
// entry.
QByteArray headerBytes(char kind, const QByteArray &id, const QString &name)
{
    QByteArray out = kMagic;
    out.append(kVersion);
    out.append(kind);
    out.append(id);
    const QByteArray utf8 = name.toUtf8();
    put16(out, quint32(utf8.size()));
    out.append(utf8);
    put32(out, crc32(out.constData(), out.size()));
    return out;
}

// One byte of kind, four of length and four of CRC are the 9 bytes added to the payload. The CRC
// covers kind and length too, so that a garbled length is noticed. The 6 payload bytes of an
// append make an entry of 15.
QByteArray entryBytes(char kind, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 9);
    out.append(kind);
    put32(out, quint32(payload.size()));
    out.append(payload);
    put32(out, crc32(out.constData(), out.size()));
    return out;
}

QByteArray tablePayload(int index, int recordLength, quint32 startCount, const QString &name)
{
    QByteArray payload;
    put16(payload, quint32(index));
    put32(payload, quint32(recordLength));
    put32(payload, startCount);
    const QByteArray utf8 = name.toUtf8();
    put16(payload, quint32(utf8.size()));
    payload.append(utf8);
    return payload;
}

struct Header {
    char kind = 0;
    QByteArray id;
    QString name;
    // Where the header ends, its CRC included; the journal's first entry starts at this offset.
    qsizetype length = 0;
};

enum class HeaderState {
    Good,
    Incomplete, // a creation cut short: nothing of its change was written yet
    Foreign     // not a file of a change, or one that fails its checks
};

// Judges a change file by its first bytes. The result decides about the file itself: settleFile
// removes an Incomplete one and keeps and reports a Foreign one, so moving a case from one to the
// other changes what gets deleted. header is filled step by step and is complete only when Good is
// returned.
HeaderState parseHeader(const QByteArray &bytes, Header &header)
{
    // An empty file counts as the beginning of the magic and so as Incomplete, since claimFile
    // creates its file empty and writes the header afterwards. "QVCH" is Incomplete too, "QVX" is
    // Foreign.
    if (bytes.size() < kMagic.size())
        return kMagic.startsWith(bytes) ? HeaderState::Incomplete : HeaderState::Foreign;
    if (!bytes.startsWith(kMagic))
        return HeaderState::Foreign;
    if (bytes.size() < kHeaderFixed)
        return HeaderState::Incomplete;
    // The fixed part is known to be present: 8 bytes of magic, 2 of version and kind, 16 of id and
    // 2 of name length are the 28 just checked. A name or CRC that runs past the end shows in ok()
    // below.
    Reader r(bytes.constData() + kMagic.size(), bytes.size() - kMagic.size());
    const QByteArray versionKind = r.bytes(2);
    header.id = r.bytes(kIdLength);
    const quint32 nameLength = r.u16();
    if (nameLength == 0 || nameLength > quint32(kMaxName))
        return HeaderState::Foreign;
    const QByteArray name = r.bytes(nameLength);
    const quint32 crc = r.u32();
    if (!r.ok())
        return HeaderState::Incomplete;
    header.length = kHeaderFixed + qsizetype(nameLength) + 4;
    if (crc != crc32(bytes.constData(), header.length - 4))
        return HeaderState::Incomplete;
    if (versionKind.at(0) != kVersion)
        return HeaderState::Foreign;
    header.kind = versionKind.at(1);
    header.name = QString::fromUtf8(name);
    // The name is later joined to the folder of the change file, so it has to be a bare file name,
    // or a rollback would reach into other folders. A pointer must moreover name a file with the
    // journal suffix.
    if ((header.kind != kJournal && header.kind != kPointer) || !plainfilename::isPlainFileName(header.name))
        return HeaderState::Foreign;
    if (header.kind == kPointer && !header.name.endsWith(kSuffix, Qt::CaseInsensitive))
        return HeaderState::Foreign;
    return HeaderState::Good;
}

// offset counts from the first byte of the record, the deletion mark. before and after have the
// same length, as both are stored under one width.
struct Span {
    int offset = 0;
    QByteArray before, after;
};

struct JournalTable {
    QString name;
    int recordLength = 0;
    quint32 startCount = 0;
};

// table is an index into Parsed::tables. An append carries no spans, a write at least one;
// parseJournal turns down other entries.
struct Entry {
    char kind = 0;
    int table = 0;
    quint32 recno = 0;
    std::vector<Span> spans;
};

struct Parsed {
    Header header;
    QList<JournalTable> tables;
    std::vector<Entry> entries;
};

enum class ParseState { Good, Incomplete, Damaged };

// The journal's tables and entries. Damaged (with why) when an entry that
// passed its CRC says what no write of a change could have written.
ParseState parseJournal(const QByteArray &bytes, Parsed &parsed, QString *why)
{
    switch (parseHeader(bytes, parsed.header)) {
    case HeaderState::Incomplete:
        return ParseState::Incomplete;
    case HeaderState::Foreign:
        *why = QStringLiteral("es ist kein Änderungsprotokoll dieses Programms");
        return ParseState::Damaged;
    case HeaderState::Good:
        break;
    }
    if (parsed.header.kind != kJournal) {
        *why = QStringLiteral("es ist kein Änderungsprotokoll");
        return ParseState::Damaged;
    }
    // Stops without an error at the first entry that is cut off, too long or fails its CRC; the
    // entries ahead of it stay in force. With 20 bytes left and a length field of 12, 9 + 12 = 21
    // bytes would be needed, so that entry counts as cut off.
    qsizetype pos = parsed.header.length;
    while (bytes.size() - pos >= 9) {
        Reader frame(bytes.constData() + pos, bytes.size() - pos);
        const char kind = frame.bytes(1).at(0);
        const quint32 length = frame.u32();
        if (length > kMaxPayload || bytes.size() - pos - 9 < qsizetype(length))
            break;
        const qsizetype end = pos + 5 + qsizetype(length);
        // The length check above has made sure of these four bytes: end + 4 is at most the size of
        // the file.
        Reader tail(bytes.constData() + end, 4);
        if (tail.u32() != crc32(bytes.constData() + pos, 5 + qsizetype(length)))
            break;
        Reader r(bytes.constData() + pos + 5, length);
        pos = end + 4;
        if (kind == kTableEntry) {
            JournalTable t;
            // Tables are numbered by their order in the journal: the first must carry 0, the next
            // 1, and later entries refer to these numbers. A record length above 2147483647 turns
            // negative in the cast and so fails the lower limit of 2.
            const quint32 index = r.u16();
            t.recordLength = int(r.u32());
            t.startCount = r.u32();
            t.name = QString::fromUtf8(r.bytes(r.u16()));
            if (!r.ok() || !r.atEnd() || index != quint32(parsed.tables.size()) || t.recordLength < 2
                || t.recordLength > 65535 || !plainfilename::isPlainFileName(t.name)) {
                *why = QStringLiteral("ein Tabelleneintrag ist ungültig");
                return ParseState::Damaged;
            }
            for (const JournalTable &other : std::as_const(parsed.tables)) {
                if (other.name.compare(t.name, Qt::CaseInsensitive) == 0) {
                    *why = QStringLiteral("die Tabelle %1 steht zweimal darin").arg(t.name);
                    return ParseState::Damaged;
                }
            }
            parsed.tables.append(t);
            continue;
        }
        Entry e;
        e.kind = kind;
        e.table = int(r.u16());
        e.recno = r.u32();
        // Also catches an entry that stands ahead of every table entry, because even index 0 lies
        // beyond the empty list.
        if (e.table >= parsed.tables.size() || e.recno == 0) {
            *why = QStringLiteral("ein Eintrag nennt keine Tabelle oder keinen Satz");
            return ParseState::Damaged;
        }
        const JournalTable &t = parsed.tables.at(e.table);
        if (kind == kAppendEntry) {
            // Taking back an append deletes the record, so its number must not be one the table
            // had before. With a start count of 100, record 101 passes and record 100 makes the
            // journal Damaged.
            if (!r.ok() || !r.atEnd() || e.recno <= t.startCount) {
                *why = QStringLiteral("ein angefügter Satz liegt nicht hinter den Sätzen, die die Tabelle hatte");
                return ParseState::Damaged;
            }
        } else if (kind == kWriteEntry) {
            const quint32 count = r.u16();
            for (quint32 i = 0; r.ok() && i < count; ++i) {
                Span s;
                // The span must lie inside the record: at a record length of 50, offset 42 with
                // width 8 passes and offset 43 does not. A payload that ends too early, has bytes
                // left over or names no span makes the journal Damaged as well.
                s.offset = int(r.u16());
                const int width = int(r.u16());
                s.before = r.bytes(width);
                s.after = r.bytes(width);
                if (width == 0 || s.offset + width > t.recordLength) {
                    *why = QStringLiteral("ein Feld liegt außerhalb des Satzes");
                    return ParseState::Damaged;
                }
                e.spans.push_back(std::move(s));
            }
            if (!r.ok() || !r.atEnd() || count == 0) {
                *why = QStringLiteral("ein Eintrag ist ungültig");
                return ParseState::Damaged;
            }
        } else {
            *why = QStringLiteral("ein Eintrag ist unbekannter Art");
            return ParseState::Damaged;
        }
        parsed.entries.push_back(std::move(e));
    }
    // The first table's entry is written with the header, before its sync:
    // a journal without it was cut short before its change wrote anything.
    if (parsed.tables.isEmpty())
        return ParseState::Incomplete;
    if (parsed.tables.first().name != parsed.header.name) {
        *why = QStringLiteral("es nennt eine andere Tabelle als seinen Namen");
        return ParseState::Damaged;
    }
    return ParseState::Good;
}

// --- files held by this process (live changes and rollbacks under way)

QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Counted: a rollback registers the files of the change it takes back, which
// may be this process's own.
QHash<QString, int> &registry()
{
    static QHash<QString, int> held;
    return held;
}

// The registry compares the path as text and does not normalise it. Whoever asks must spell the
// path exactly as the holder did, or a file held by this process looks free.
bool heldHere(const QString &path)
{
    QMutexLocker lock(&registryMutex());
    return registry().contains(path);
}

void holdHere(const QString &path)
{
    QMutexLocker lock(&registryMutex());
    ++registry()[path];
}

// Each holdHere needs one call of this; the path leaves the registry when the last holder lets go.
// A path that is not registered is passed over.
void letGoHere(const QString &path)
{
    QMutexLocker lock(&registryMutex());
    const auto it = registry().find(path);
    if (it != registry().end() && --it.value() <= 0)
        registry().erase(it);
}

// --- small file helpers

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A refused lock may come back as either code, depending on the system. Both mean that somebody
// else holds the file; other codes are failures of the call itself.
bool lockHeld(int result)
{
    return result == EAGAIN || result == EACCES;
}

// The whole file (bounded), or nullopt on a read failure or a size beyond the bound.
std::optional<QByteArray> readWhole(int fd)
{
    // An empty file gives an empty array and not nullopt, so that parseHeader gets to see it and
    // can call it Incomplete.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > kMaxJournal)
        return std::nullopt;
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    if (!bytes.isEmpty() && !fileio::preadAll(fd, bytes.data(), bytes.size(), 0))
        return std::nullopt;
    return bytes;
}

// Tells whether the descriptor still belongs to the file under this name, by device and inode. A
// file that was unlinked after its creation stays open and writable, but nobody else would find
// it. lstat keeps a link at that name from passing for the file it leads to.
bool sameFile(int fd, const QString &path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(native(path).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// fdatasync works on the file, not on the descriptor that wrote to it, so a fresh read-only
// descriptor is enough to bring the writes of the servers to disk.
bool syncTable(const QString &path)
{
    UniqueFd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.valid() && ::fdatasync(fd.get()) == 0;
}

Error journalError(ErrorKind kind, const QString &journal, const QString &message, int osCode = 0)
{
    return makeError(kind, QStringLiteral("CHANGE"), journal, message, osCode, kind == ErrorKind::Corrupt ? SubCodeCorrupt : 0,
                     kind == ErrorKind::Corrupt ? GenCodeCorruption : GenCodeWrite);
}

Error damaged(const QString &journal, const QString &why)
{
    return journalError(ErrorKind::Corrupt, journal,
                        QStringLiteral("Das Änderungsprotokoll %1 ist beschädigt (%2); es wird nicht angewandt und "
                                       "bleibt liegen.")
                            .arg(QDir::toNativeSeparators(journal), why));
}

Error cannotWrite(const QString &journal, int err)
{
    return makeOsError(QStringLiteral("CHANGE"), journal, err, QStringLiteral("Schreiben des Änderungsprotokolls"));
}

changejournal::Settled settledAs(changejournal::Outcome outcome, std::optional<Error> error = std::nullopt)
{
    changejournal::Settled s;
    s.outcome = outcome;
    s.error = std::move(error);
    return s;
}

QStringList namesOf(const Parsed &parsed)
{
    QStringList names;
    for (const JournalTable &t : parsed.tables)
        names.append(t.name);
    return names;
}

// --- taking a change back

// Opens the table of a journal for the rollback: alone when soleFirst and
// nobody else has it open (an index a kill left out of step is then built
// anew at the open), else shared.
std::unique_ptr<DBSERVER> openForRollback(const QString &path, bool soleFirst)
{
    // Only a sharing conflict leads on to the shared open. Other failures of the sole open are
    // returned with the server, and the caller has to check USED().
    if (soleFirst) {
        auto server = std::make_unique<DBSERVER>(path, false, false);
        if (server->USED() || !server->lastError() || !server->lastError()->isSharingConflict())
            return server;
    }
    return std::make_unique<DBSERVER>(path, true, false);
}

// Applies the journal's entries backwards. Failed (with why) when a table
// cannot be opened or refuses a write; Damaged when a table no longer fits
// the journal.
changejournal::Settled applyBackwards(const QString &folder, const QString &journal, const Parsed &parsed,
                                      bool soleFirst)
{
    // Opens and checks every table that has entries before the first write, so that a missing,
    // read-only or rebuilt table stops the rollback while all tables are still untouched. A table
    // without entries is not opened and its place stays null.
    std::vector<std::unique_ptr<DBSERVER>> servers(size_t(parsed.tables.size()));
    std::vector<bool> used(size_t(parsed.tables.size()), false);
    for (const Entry &e : parsed.entries)
        used[size_t(e.table)] = true;
    for (int i = 0; i < parsed.tables.size(); ++i) {
        if (!used[size_t(i)])
            continue;
        const JournalTable &t = parsed.tables.at(i);
        const std::optional<QString> path = plainfilename::pathInFolder(folder, t.name);
        if (!path)
            return settledAs(changejournal::Outcome::Damaged,
                             damaged(journal, QStringLiteral("die Tabelle %1 ist eine Verknüpfung").arg(t.name)));
        if (!QFileInfo(*path).isFile())
            return settledAs(changejournal::Outcome::Failed,
                             makeError(ErrorKind::MissingTable, QStringLiteral("CHANGE"), *path,
                                       QStringLiteral("Die Tabelle %1 des Änderungsprotokolls %2 fehlt.")
                                           .arg(QDir::toNativeSeparators(*path), QDir::toNativeSeparators(journal)),
                                       OsFileNotFound, 0, GenCodeOpen));
        std::unique_ptr<DBSERVER> server = openForRollback(*path, soleFirst);
        if (!server->USED())
            return settledAs(changejournal::Outcome::Failed, server->lastError());
        if (server->tableFile()->isReadOnly())
            return settledAs(changejournal::Outcome::Failed,
                             server->tableFile()->warning().value_or(server->tableFile()->needsWrite(QStringLiteral("CHANGE"))));
        if (server->tableFile()->recordLength() != t.recordLength)
            return settledAs(changejournal::Outcome::Damaged,
                             damaged(journal, QStringLiteral("die Tabelle %1 hat inzwischen einen anderen Aufbau").arg(t.name)));
        servers[size_t(i)] = std::move(server);
    }
    std::vector<quint32> counts(servers.size(), 0);
    // The counts are taken once, ahead of all writes. An entry goes to the journal before its
    // record goes to the table, so after a kill the journal may name record 101 of a table that
    // still has 100.
    for (size_t i = 0; i < servers.size(); ++i) {
        if (servers[i])
            counts[i] = servers[i]->RECCOUNT();
    }
    // Newest entry first. If a field went from A to B and then from B to C, the walk puts back B
    // and then A; in forward order B would be left standing.
    for (auto it = parsed.entries.crbegin(); it != parsed.entries.crend(); ++it) {
        DBSERVER &server = *servers[size_t(it->table)];
        // A record beyond the count never reached the table.
        if (it->recno > counts[size_t(it->table)])
            continue;
        bool ok = true;
        if (it->kind == kAppendEntry) {
            // An append is taken back by marking the record deleted, so the table keeps its
            // length. A record that is deleted already is accepted as it is, which lets a rollback
            // that was broken off run again from the start.
            ok = server.GOTO(it->recno) && (server.DELETED() || (server.DELETE() && server.COMMIT()));
        } else {
            std::vector<DBSERVER::WrittenBytes> spans;
            spans.reserve(it->spans.size());
            for (const Span &s : it->spans)
                spans.push_back({s.offset, s.before, s.after});
            ok = server.putBack(it->recno, spans);
        }
        if (!ok) {
            // Entries taken back so far stay taken back. The Failed result makes the callers keep
            // the journal, and the next attempt walks through all entries again.
            server.discardChanges();
            return settledAs(changejournal::Outcome::Failed, server.lastError());
        }
    }
    for (size_t i = 0; i < servers.size(); ++i) {
        if (!servers[i])
            continue;
        // The tables must be closed and on disk before this reports RolledBack, because the
        // callers then remove the journal, the only record of the old bytes.
        const QString path = servers[i]->fileName();
        if (!servers[i]->CLOSE())
            return settledAs(changejournal::Outcome::Failed, servers[i]->lastError());
        if (!syncTable(path))
            return settledAs(changejournal::Outcome::Failed, cannotWrite(path, errno));
    }
    changejournal::Settled done = settledAs(changejournal::Outcome::RolledBack);
    done.tables = namesOf(parsed);
    return done;
}

// Removes the pointer file of table name when it belongs to the change id
// (held: the one this process has locked already).
void removePointer(const QString &folder, const QString &tableName, const QByteArray &id, const QString &held)
{
    // The suffix turns the table's name into that of its change file. Nothing is reported when the
    // pointer cannot be removed: a pointer left without its journal is removed by the next
    // settleFile that meets it.
    const std::optional<QString> path = plainfilename::pathInFolder(folder, tableName + kSuffix);
    if (!path)
        return;
    if (*path == held) {
        ::unlink(native(*path).constData());
        return;
    }
    // The file may by now belong to another change of the same table. Hence it goes only when it
    // can be locked and carries this change's id.
    UniqueFd fd(::open(native(*path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid() || filelock::tryLock(fd.get(), 0, 1, filelock::Mode::Exclusive) != 0)
        return;
    const std::optional<QByteArray> bytes = readWhole(fd.get());
    Header header;
    if (bytes && parseHeader(*bytes, header) == HeaderState::Good && header.kind == kPointer && header.id == id)
        ::unlink(native(*path).constData());
}

// Takes back the change of the journal at path, which this process holds
// (fd) and whose bytes are given; held: a pointer file this process holds
// too. The journal and the pointers go only when every entry is taken back.
changejournal::Settled rollBackHeld(const QString &path, const QByteArray &bytes, bool soleFirst,
                                    const QString &held = QString())
{
    Parsed parsed;
    QString why;
    switch (parseJournal(bytes, parsed, &why)) {
    case ParseState::Incomplete:
        // Cut short before its sync: its change never wrote.
        ::unlink(native(path).constData());
        return settledAs(changejournal::Outcome::None);
    case ParseState::Damaged:
        return settledAs(changejournal::Outcome::Damaged, damaged(path, why));
    case ParseState::Good:
        break;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // A journal that was copied or renamed would otherwise be applied although it does not belong
    // to the table it lies beside. For the table KUNDEN.DBF the file must be called KUNDEN.DBF
    // plus the suffix.
    if (QFileInfo(path).fileName() != parsed.header.name + kSuffix)
        return settledAs(changejournal::Outcome::Damaged,
                         damaged(path, QStringLiteral("es nennt eine andere Tabelle als seinen Namen")));
    // The rollback's own opens and writes must not take the change for one cut short.
    QStringList registered{path};
    // Starts at 1 because the change file of table 0 is the journal itself, which is in the list
    // already.
    for (int i = 1; i < parsed.tables.size(); ++i) {
        if (const std::optional<QString> p = plainfilename::pathInFolder(folder, parsed.tables.at(i).name + kSuffix))
            registered.append(*p);
    }
    for (const QString &p : registered)
        holdHere(p);
    changejournal::Settled result = applyBackwards(folder, path, parsed, soleFirst);
    for (const QString &p : registered)
        letGoHere(p);
    // The journal and its pointers stay on disk here, so the rollback can be tried again. The
    // table names go along for the message.
    if (result.outcome != changejournal::Outcome::RolledBack) {
        result.tables = namesOf(parsed);
        return result;
    }
    // Pointers before the journal: a kill in between leaves the journal, and the next look simply
    // repeats the rollback.
    for (int i = 1; i < parsed.tables.size(); ++i)
        removePointer(folder, parsed.tables.at(i).name, parsed.header.id, held);
    ::unlink(native(path).constData());
    return result;
}

// The change file at path: taken back when nobody holds it (see settleTable).
changejournal::Settled settleFile(const QString &path, bool soleFirst)
{
    // O_NOFOLLOW makes the open of a link fail with ELOOP, and opening a folder for writing fails
    // with EISDIR; both are reported and left in place. ENOENT means that somebody else has
    // settled the file in the meantime.
    UniqueFd fd(::open(native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        if (errno == ENOENT)
            return settledAs(changejournal::Outcome::None);
        if (errno == ELOOP)
            return settledAs(changejournal::Outcome::Damaged, damaged(path, QStringLiteral("es ist eine Verknüpfung")));
        if (errno == EISDIR)
            return settledAs(changejournal::Outcome::Damaged, damaged(path, QStringLiteral("es ist ein Ordner")));
        return settledAs(changejournal::Outcome::Failed, makeOsError(QStringLiteral("CHANGE"), path, errno,
                                                                     QStringLiteral("Öffnen des Änderungsprotokolls")));
    }
    // The lock tells a live change from one cut short: a change keeps its file locked until it
    // ends, and the system drops the lock when the process dies. The lock is tried without waiting
    // and kept until this function returns.
    const int locked = filelock::tryLock(fd.get(), 0, 1, filelock::Mode::Exclusive);
    if (lockHeld(locked))
        return settledAs(changejournal::Outcome::Live);
    if (locked != 0)
        return settledAs(changejournal::Outcome::Failed,
                         makeOsError(QStringLiteral("CHANGE"), path, locked, QStringLiteral("Sperren")));
    const std::optional<QByteArray> bytes = readWhole(fd.get());
    if (!bytes)
        return settledAs(changejournal::Outcome::Damaged,
                         damaged(path, QStringLiteral("es kann nicht gelesen werden oder ist zu groß")));
    Header header;
    switch (parseHeader(*bytes, header)) {
    case HeaderState::Incomplete:
        ::unlink(native(path).constData());
        return settledAs(changejournal::Outcome::None);
    case HeaderState::Foreign:
        return settledAs(changejournal::Outcome::Damaged,
                         damaged(path, QStringLiteral("es ist kein Änderungsprotokoll dieses Programms")));
    case HeaderState::Good:
        break;
    }
    if (header.kind == kJournal)
        return rollBackHeld(path, *bytes, soleFirst);

    // A table's pointer: its change is the journal's.
    const QString folder = QFileInfo(path).absolutePath();
    // From here on both files are held, the pointer and then its journal. A journal locked by
    // somebody else means the change is still running, although its pointer could be locked.
    const std::optional<QString> journal = plainfilename::pathInFolder(folder, header.name);
    if (!journal)
        return settledAs(changejournal::Outcome::Damaged,
                         damaged(path, QStringLiteral("das Protokoll, auf das es zeigt, ist eine Verknüpfung")));
    UniqueFd journalFd(::open(native(*journal).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!journalFd.valid() && errno != ENOENT)
        return settledAs(changejournal::Outcome::Failed,
                         makeOsError(QStringLiteral("CHANGE"), *journal, errno, QStringLiteral("Öffnen des Änderungsprotokolls")));
    if (journalFd.valid()) {
        const int journalLocked = filelock::tryLock(journalFd.get(), 0, 1, filelock::Mode::Exclusive);
        if (lockHeld(journalLocked))
            return settledAs(changejournal::Outcome::Live);
        if (journalLocked != 0)
            return settledAs(changejournal::Outcome::Failed,
                             makeOsError(QStringLiteral("CHANGE"), *journal, journalLocked, QStringLiteral("Sperren")));
        const std::optional<QByteArray> journalBytes = readWhole(journalFd.get());
        // The name does not prove that the journal belongs to this pointer: a later change that
        // begins with the same table names its journal alike. Only the same id makes it the same
        // change.
        Header journalHeader;
        if (journalBytes && parseHeader(*journalBytes, journalHeader) == HeaderState::Good
            && journalHeader.kind == kJournal && journalHeader.id == header.id)
            return rollBackHeld(*journal, *journalBytes, soleFirst, path);
    }
    // The journal is gone, or another change's: this change is done.
    ::unlink(native(path).constData());
    return settledAs(changejournal::Outcome::None);
}

// Reports what a look before use found wrong, once per journal and process.
void reportOnce(const QString &journal, const changejournal::Settled &settled)
{
    if (!settled.error)
        return;
    static QMutex mutex;
    static QSet<QString> reported;
    {
        // The mutex guards the set only and is released before reportError runs. The message is
        // part of the key, so a journal that fails for another reason later is reported again.
        QMutexLocker lock(&mutex);
        const QString key = journal + QLatin1Char('|') + settled.error->message;
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    reportError(*settled.error);
}

} // namespace

namespace changejournal {

QString journalPathFor(const QString &tablePath)
{
    return tablePath + kSuffix;
}

bool isJournalName(const QString &fileName)
{
    // The size check keeps out a file whose name is nothing but the suffix, since no table name
    // would be left over.
    return fileName.endsWith(kSuffix, Qt::CaseInsensitive) && fileName.size() > kSuffix.size();
}

Settled settleTable(const QString &tablePath)
{
    const QString journal = journalPathFor(tablePath);
    struct stat st {};
    // The usual case ends here: without a change file beside the table this costs a single lstat.
    // A link counts as present and is judged by settleFile.
    if (::lstat(native(journal).constData(), &st) != 0)
        return {};
    if (heldHere(journal))
        return settledAs(Outcome::Live);
    return settleFile(journal, false);
}

bool present(const QString &tablePath)
{
    // Only looks and takes no lock, so a change running in another process counts as present too;
    // just the files held by this process are left out.
    const QString journal = journalPathFor(tablePath);
    struct stat st {};
    return ::lstat(native(journal).constData(), &st) == 0 && !heldHere(journal);
}

void settleBeforeUse(const QString &tablePath)
{
    const Settled settled = settleTable(tablePath);
    if (settled.outcome == Outcome::Failed || settled.outcome == Outcome::Damaged)
        reportOnce(journalPathFor(tablePath), settled);
}

QList<FolderEntry> settleFolder(const QString &folder)
{
    QList<FolderEntry> found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    // Journals first: a pointer is settled through its journal anyway.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return !isJournalName(n); }),
                names.end());
    for (const QString &name : std::as_const(names)) {
        const QString path = dir.filePath(name);
        // The list was read before anything was settled, so a rollback may have removed later
        // names from the disk. exists() is false for a link that leads nowhere as well; the second
        // test keeps such a link, so that it gets reported.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue; // went with its journal
        if (heldHere(path)) {
            found.append({name, settledAs(Outcome::Live)});
            continue;
        }
        // Asks for sole use of the tables first, unlike settleTable, which runs when a table is
        // about to be used.
        Settled settled = settleFile(path, true);
        if (settled.outcome == Outcome::None)
            continue;
        found.append({name, std::move(settled)});
    }
    return found;
}

} // namespace changejournal

// --- the change itself

struct ChangeJournal::State {
    struct Table {
        QString path;        // the table, resolved
        QString journalPath; // its change file
        UniqueFd fd;
        QList<FieldLayout> fields; // with the system fields
        std::vector<quint32> appended; // ascending
    };
    // Goes one way: the first successful enlist opens the change, and commit or rollBack ends it
    // for good. A commit that fails leaves it Open, so it can be tried again or rolled back.
    enum class Phase { Idle, Open, Done };
    Phase phase = Phase::Idle;
    QString folder;
    QByteArray id;
    qint64 journalEnd = 0; // where the journal's next entry goes
    std::vector<Table> tables;
    // Plain pointers that are not owned. A server must be released or forgotten before it is
    // destroyed while the change still runs. Two servers may carry the same index when both have
    // the same table open.
    std::vector<std::pair<DBSERVER *, int>> servers; // with their table's index
    QByteArray scratch;

    int tableOf(const DBSERVER &server) const
    {
        for (const auto &[s, index] : servers)
            if (s == &server)
                return index;
        return -1;
    }
    Status writeEntry(char kind, const QByteArray &payload)
    {
        // The journal is the change file of the first table. journalEnd moves only after a
        // complete write, so the next entry overwrites what a failed one left behind.
        const QByteArray bytes = entryBytes(kind, payload);
        Table &journal = tables.front();
        if (!fileio::pwriteAll(journal.fd.get(), bytes.constData(), bytes.size(), journalEnd))
            return cannotWrite(journal.journalPath, errno);
        journalEnd += bytes.size();
        return {};
    }
    // Removes the pointer files (the journal is removed by the caller,
    // before them: its removal is the commit point), then closes every file.
    void letGoOfFiles(bool removePointers)
    {
        for (size_t i = 1; removePointers && i < tables.size(); ++i)
            ::unlink(native(tables[i].journalPath).constData());
        for (Table &t : tables) {
            // Skips files closed before, so that the destructor can call this again after commit
            // or rollBack without letting go of a path twice.
            if (!t.fd.valid())
                continue;
            letGoHere(t.journalPath);
            t.fd.reset();
        }
    }
};

namespace {

// Creates the change file of a table, locked, under its own name: waits
// while another change holds the table, takes back one cut short. The
// descriptor, or the error.
Result<int> claimFile(const QString &path, const QByteArray &header)
{
    using clock = std::chrono::steady_clock;
    // The deadline counts only while another change is live. After a file was settled or found
    // gone, the loop tries the creation again at once.
    const auto deadline = clock::now() + std::chrono::milliseconds(filelock::timeoutMs());
    while (true) {
        // O_EXCL makes the creation itself the claim: of several processes trying at the same time
        // one gets the file, and the others go on to the EEXIST case.
        UniqueFd fd(::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (fd.valid()) {
            // A look that found the empty file may hold it for a moment and remove it.
            if (filelock::lock(fd.get(), 0, 1, filelock::Mode::Exclusive, 1000) == 0 && sameFile(fd.get(), path)) {
                holdHere(path);
                if (!fileio::pwriteAll(fd.get(), header.constData(), header.size(), 0) || ::fsync(fd.get()) != 0) {
                    // Saved before unlink, which may set errno anew.
                    const int err = errno;
                    ::unlink(native(path).constData());
                    letGoHere(path);
                    return cannotWrite(path, err);
                }
                // The file's name too, where the file system syncs folders
                // (a network share may refuse to: the file itself is on disk).
                (void)fileio::syncFolder(QFileInfo(path).absolutePath());
                // Ownership of the descriptor passes to the caller, and with it the lock; the path
                // stays registered until letGoHere.
                return fd.release();
            }
            continue;
        }
        if (errno != EEXIST)
            return cannotWrite(path, errno);
        // A file of this process is known from the registry and is not opened. Anything else goes
        // through settleFile, which takes back a change cut short and so frees the name. The
        // continue below belongs to the outer loop.
        const changejournal::Settled settled = heldHere(path) ? settledAs(changejournal::Outcome::Live) : settleFile(path, false);
        switch (settled.outcome) {
        case changejournal::Outcome::None:
        case changejournal::Outcome::RolledBack:
            continue;
        case changejournal::Outcome::Damaged:
        case changejournal::Outcome::Failed:
            return *settled.error;
        case changejournal::Outcome::Live:
            break;
        }
        // Checked after the attempt, so even a timeout of 0 tries once. The table is named in the
        // message by cutting the suffix off the path again.
        if (clock::now() >= deadline) {
            const QString table = path.left(path.size() - kSuffix.size());
            return makeError(ErrorKind::Locked, QStringLiteral("CHANGE"), table,
                             QStringLiteral("Die Tabelle %1 wird gerade an einem anderen Arbeitsplatz geändert.")
                                 .arg(QDir::toNativeSeparators(table)),
                             OsLockViolation, 0, GenCodeLock);
        }
        QThread::msleep(20);
    }
}

} // namespace

ChangeJournal::ChangeJournal() : mState(std::make_unique<State>()) {}

// A change that is dropped while open is taken back, so commit must be called explicitly. The
// servers still enlisted are cut loose, as they would otherwise keep a pointer to a destroyed
// object.
ChangeJournal::~ChangeJournal()
{
    if (isOpen())
        rollBack();
    for (auto &[server, index] : mState->servers)
        server->mJournal = nullptr;
    mState->letGoOfFiles(false);
}

bool ChangeJournal::isOpen() const
{
    return mState->phase == State::Phase::Open;
}

// Always returns false, so that callers can return its result directly. The error goes to the
// server when there is one and is reported otherwise. mError stays set until a commit or rollBack
// succeeds, and it decides what these two return once the change is done.
bool ChangeJournal::failWith(const Error &error, DBSERVER *server)
{
    mError = error;
    if (server)
        server->fail(error);
    else
        reportError(error);
    return false;
}

bool ChangeJournal::enlist(DBSERVER &server)
{
    State &s = *mState;
    const QString operation = QStringLiteral("CHANGE");
    auto refuse = [&](const QString &message) {
        return failWith(makeError(ErrorKind::InvalidArgument, operation, server.fileName(), message, 0, 0,
                                  GenCodeArgument),
                        &server);
    };
    if (server.mJournal == this)
        return true;
    if (s.phase == State::Phase::Done)
        return refuse(QStringLiteral("Die Änderung ist schon abgeschlossen."));
    if (!server.USED() || !server.isShared() || server.isReadOnly())
        return refuse(QStringLiteral("Die Tabelle %1 muss für eine Änderung geteilt und zum Schreiben geöffnet sein.")
                          .arg(server.fileName()));
    if (server.mJournal)
        return refuse(QStringLiteral("Die Tabelle %1 gehört schon zu einer anderen Änderung.").arg(server.fileName()));
    const QString path = server.fileName();
    const QString folder = QFileInfo(path).absolutePath();
    if (!s.folder.isEmpty() && folder != s.folder)
        return refuse(QStringLiteral("Die Tabelle %1 liegt nicht im Ordner der Änderung.").arg(path));

    int index = -1;
    // A second server on the same table joins the entry that is there. Claiming the change file
    // again would wait for this very change until the timeout.
    for (size_t i = 0; i < s.tables.size(); ++i)
        if (s.tables[i].path == path)
            index = int(i);
    if (index < 0) {
        // Pending changes of the server are written before the change begins: they are not its own.
        if (!server.COMMIT())
            return failWith(server.lastError().value_or(cannotWrite(path, EIO)));
        // parseJournal later holds every append against this count, so it has to be read before
        // the change adds its first record.
        const quint32 startCount = server.RECCOUNT();
        const QString name = QFileInfo(path).fileName();
        const QString journalPath = changejournal::journalPathFor(path);
        if (s.tables.empty()) {
            s.id = QByteArray(kIdLength, Qt::Uninitialized);
            // Fills the 16 bytes as four 32-bit numbers. The id ties the pointers to this journal
            // and tells it from later journals of the same name.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(s.id.data()), kIdLength / 4);
            // Header and first table entry go out in one piece, and claimFile syncs them before
            // the change can write. For a table name of 10 bytes that is 42 + 31 = 73 bytes, which
            // is where journalEnd then starts.
            const QByteArray bytes = headerBytes(kJournal, s.id, name)
                + entryBytes(kTableEntry, tablePayload(0, server.tableFile()->recordLength(), startCount, name));
            Result<int> fd = claimFile(journalPath, bytes);
            if (!fd)
                return failWith(fd.error(), &server);
            s.folder = folder;
            s.journalEnd = bytes.size();
            s.tables.push_back({path, journalPath, UniqueFd(fd.value()), {}, {}});
        } else {
            // The table is claimed before the journal names it. A kill in between leaves a pointer
            // to a journal that does not list the table; no write to it can have happened, and the
            // pointer goes once the journal is gone.
            Result<int> fd = claimFile(journalPath, headerBytes(kPointer, s.id, QFileInfo(s.tables.front().journalPath).fileName()));
            if (!fd)
                return failWith(fd.error(), &server);
            s.tables.push_back({path, journalPath, UniqueFd(fd.value()), {}, {}});
            const int newIndex = int(s.tables.size()) - 1;
            if (Status st = s.writeEntry(kTableEntry, tablePayload(newIndex, server.tableFile()->recordLength(), startCount, name));
                st.failed() || ::fdatasync(s.tables.front().fd.get()) != 0) {
                const Error error = st.failed() ? st.error() : cannotWrite(s.tables.front().journalPath, errno);
                ::unlink(native(journalPath).constData());
                letGoHere(journalPath);
                s.tables.pop_back();
                return failWith(error, &server);
            }
        }
        index = int(s.tables.size()) - 1;
        State::Table &t = s.tables.back();
        // The system fields are added so that noteWrite compares and records their bytes as well.
        t.fields = server.tableFile()->fields();
        t.fields.append(server.tableFile()->header().systemFields);
        s.phase = State::Phase::Open;
    }
    server.mJournal = this;
    s.servers.emplace_back(&server, index);
    return true;
}

// The server leaves but its table stays part of the change, with its file still claimed. COMMIT
// has to come before forget: what it writes must still pass through the journal to be undoable.
void ChangeJournal::release(DBSERVER &server)
{
    if (server.mJournal != this)
        return;
    (void)server.COMMIT(); // what it holds pending is the change's (a failure shows in its lastError)
    forget(server);
}

// Only cuts the link in both directions and writes nothing.
void ChangeJournal::forget(DBSERVER &server)
{
    server.mJournal = nullptr;
    std::erase_if(mState->servers, [&](const auto &entry) { return entry.first == &server; });
}

Status ChangeJournal::noteAppend(const DBSERVER &server, quint32 recno)
{
    State &s = *mState;
    const int index = s.tableOf(server);
    // A server that is not enlisted, or a change that is not open, is no error: there is nothing
    // to record.
    if (index < 0 || s.phase != State::Phase::Open)
        return {};
    s.scratch.clear();
    put16(s.scratch, quint32(index));
    put32(s.scratch, recno);
    if (Status st = s.writeEntry(kAppendEntry, s.scratch); st.failed())
        return st;
    std::vector<quint32> &appended = s.tables[size_t(index)].appended;
    // Keeps the list ascending for the binary search in noteWrite. Records mostly arrive in rising
    // order and go to the end; after 101 and 103, record 102 is put in between.
    if (appended.empty() || appended.back() < recno)
        appended.push_back(recno);
    else
        appended.insert(std::lower_bound(appended.begin(), appended.end(), recno), recno);
    return {};
}

Status ChangeJournal::noteWrite(const DBSERVER &server, quint32 recno, QByteArrayView before, QByteArrayView after)
{
    State &s = *mState;
    const int index = s.tableOf(server);
    if (index < 0 || s.phase != State::Phase::Open)
        return {};
    const State::Table &t = s.tables[size_t(index)];
    // A record of the change's own is taken back whole.
    if (std::binary_search(t.appended.begin(), t.appended.end(), recno))
        return {};
    QByteArray &payload = s.scratch;
    payload.clear();
    put16(payload, quint32(index));
    put32(payload, recno);
    // Holds the place of the span count, which is known only at the end. Two bytes of table index
    // and four of record number lie ahead of it, so it is at bytes 6 and 7, where it is filled in
    // below.
    put16(payload, 0);
    quint32 count = 0;
    auto span = [&](int offset, int width) {
        // Unchanged bytes are left out, which keeps the journal small and lets a rollback touch
        // only what the change wrote. One changed field of width 8 takes 4 + 8 + 8 = 20 bytes,
        // which makes a payload of 28 and an entry of 37.
        if (offset < 0 || offset + width > before.size() || offset + width > after.size()
            || std::memcmp(before.data() + offset, after.data() + offset, size_t(width)) == 0)
            return;
        put16(payload, quint32(offset));
        put16(payload, quint32(width));
        payload.append(before.data() + offset, width);
        payload.append(after.data() + offset, width);
        ++count;
    };
    // The deletion mark is the first byte of a record and belongs to no field, so it is compared
    // separately.
    span(0, 1);
    for (const FieldLayout &f : t.fields)
        span(f.offset, f.width);
    if (count == 0)
        return {};
    payload[6] = char(count & 0xFF);
    payload[7] = char(count >> 8);
    return s.writeEntry(kWriteEntry, payload);
}

bool ChangeJournal::commit()
{
    State &s = *mState;
    // Idle counts as success, as there was nothing to write. Once the change is done, the answer
    // is whether it ended without an error.
    if (s.phase != State::Phase::Open)
        return s.phase == State::Phase::Idle || !mError;
    // The servers are still enlisted, so what they write now is journalled and can be taken back
    // if a later step fails.
    for (auto &[server, index] : s.servers) {
        if (!server->COMMIT())
            return failWith(server->lastError().value_or(cannotWrite(server->fileName(), EIO)));
    }
    // The change's writes are on disk before the journal that could take them back goes.
    for (const State::Table &t : s.tables) {
        if (!syncTable(t.path))
            return failWith(cannotWrite(t.path, errno));
    }
    // Up to this call a kill leads to a rollback, after it the change stands. Pointers that are
    // left over lead to no journal and are removed by the next look.
    if (::unlink(native(s.tables.front().journalPath).constData()) != 0)
        return failWith(cannotWrite(s.tables.front().journalPath, errno));
    for (auto &[server, index] : s.servers)
        server->mJournal = nullptr;
    s.servers.clear();
    s.letGoOfFiles(true);
    s.phase = State::Phase::Done;
    // Clears the error of an earlier commit that failed, or later calls would return false for a
    // change that went through.
    mError.reset();
    return true;
}

bool ChangeJournal::rollBack()
{
    State &s = *mState;
    if (s.phase != State::Phase::Open)
        return s.phase == State::Phase::Idle || !mError;
    std::vector<DBSERVER *> servers;
    for (auto &[server, index] : s.servers) {
        // Cut loose before the pending changes are dropped, so that nothing more reaches the
        // journal while it is read and applied.
        server->mJournal = nullptr;
        server->discardChanges();
        servers.push_back(server);
    }
    s.servers.clear();
    State::Table &journal = s.tables.front();
    // Read through the descriptor the change holds, so the lock stays in place. The paths stay
    // registered as well until letGoOfFiles; the servers that applyBackwards opens therefore take
    // the change for live and do not start a second rollback.
    const std::optional<QByteArray> bytes = readWhole(journal.fd.get());
    changejournal::Settled settled;
    if (!bytes) {
        settled = settledAs(changejournal::Outcome::Failed, cannotWrite(journal.journalPath, errno));
    } else {
        Parsed parsed;
        QString why;
        if (parseJournal(*bytes, parsed, &why) != ParseState::Good)
            settled = settledAs(changejournal::Outcome::Failed, damaged(journal.journalPath, why));
        else
            settled = applyBackwards(s.folder, journal.journalPath, parsed, false);
    }
    const bool undone = settled.outcome == changejournal::Outcome::RolledBack;
    // Taken back: the files go, the journal last. Else they stay, unlocked,
    // for the next look to finish it.
    if (undone) {
        for (size_t i = 1; i < s.tables.size(); ++i)
            ::unlink(native(s.tables[i].journalPath).constData());
        ::unlink(native(journal.journalPath).constData());
    }
    s.letGoOfFiles(false);
    // Done even after a failure: this object does not try again, and further calls return false
    // because mError is set.
    s.phase = State::Phase::Done;
    for (DBSERVER *server : servers)
        server->discardChanges();
    if (!undone)
        return failWith(*settled.error);
    mError.reset();
    return true;
}

} // namespace dbf
