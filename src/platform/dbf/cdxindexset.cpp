/*
 * Keeps the tags of a table's compound index files in step with its records, and lets the server
 * walk the table in a tag's order. Key and FOR expressions are compiled when a file's tags are
 * loaded; keys are then computed from a record's bytes, by plain copying where the expression
 * allows it. A record write has two halves: a prepare call works out the key changes, locks the
 * files concerned and marks them, and the call after the write applies the changes. An append to a
 * shared table can instead reserve a slot and leave its keys to the record's first write. Taking a
 * file's lock may show that another workstation replaced the file, so cached tags are held against
 * a version number that goes up with each reload.
 */
#include "cdxindexset.h"

#include "platform/dbf/cdxcheck.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/dbf/fieldcodec.h"
#include "platform/dbf/recordcontext.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace dbf {

namespace {

// Any other result type, 'C' included, is indexed as text.
CdxKeyType keyTypeOf(char resultType)
{
    switch (resultType) {
    case 'N': return CdxKeyType::Numeric;
    case 'D': return CdxKeyType::Date;
    case 'L': return CdxKeyType::Logical;
    default: return CdxKeyType::Character;
    }
}

// The number a number field holds, as an expression reads it (0 when blank).
double numberIn(const FieldLayout &field, QByteArrayView record)
{
    const QVariant value = fieldcodec::decode(field, record.data() + field.offset);
    return value.isValid() ? value.toDouble() : 0.0;
}

// Turns an evaluated value into key bytes. An invalid value still gives a key: the number 0, a
// null date, false or an empty text, by the test here and by QVariant's conversions.
QByteArray keyFromValue(CdxKeyType type, int length, const QVariant &value)
{
    switch (type) {
    case CdxKeyType::Numeric: return cdxNumericKey(value.isValid() ? value.toDouble() : 0.0);
    case CdxKeyType::Date: return cdxDateKey(value.toDate());
    case CdxKeyType::Logical: return cdxLogicalKey(value.toBool());
    case CdxKeyType::Character: break;
    }
    return cdxCharacterKey(value.toString(), length);
}

// The server's order over one tag; it finds the tag by name at every move,
// so a tag rebuilt meanwhile is followed. It remembers the entry it stands
// on and moves from there, never from a key computed anew from the record:
// entries then come in strictly ascending order, whatever the records hold.
// A walk (moves in one direction from one start) that goes on for more
// steps than the tag has entries has met a damaged index.
class CdxOrder : public Order {
public:
    // The set is held weakly: an order that outlives it finds no tag, and its moves then give 0.
    CdxOrder(std::weak_ptr<CdxIndexSet> set, QString name) : mSet(std::move(set)), mName(std::move(name)) {}

    quint32 first() override { return step([](CdxTag &t) { return t.first(); }); }
    quint32 last() override { return step([](CdxTag &t) { return t.last(); }); }
    quint32 next(quint32 recno, QByteArrayView record) override { return move(recno, record, true); }
    quint32 previous(quint32 recno, QByteArrayView record) override { return move(recno, record, false); }

    // Tells whether the record, as it reads now, still fits the entry the order stands on: same
    // key, and still taken by the tag's condition. When the order stands on no entry of this
    // record, or the tag can't be used, there is nothing to compare and the answer is true.
    bool holds(quint32 recno, QByteArrayView record) override
    {
        if (!mAt || mAt->recno != recno)
            return true;
        auto set = mSet.lock();
        CdxIndexSet::Tag *tag = set ? set->orderTag(mName, mVersion, mTag) : nullptr;
        if (!tag || !tag->handle)
            return true;
        return set->keyIs(*tag, record, recno, mAt->key) && set->belongs(*tag, record, recno);
    }

    // Takes a position found elsewhere. The key is copied, so the caller's bytes need not outlive
    // the call, and the steps are counted anew because a new walk starts here.
    void standOn(QByteArrayView key, quint32 recno) override
    {
        mAt = CdxEntry{key.toByteArray(), recno};
        mSteps = 0;
    }
    void forget() override { mAt.reset(); }
    // Hands the error out once: the exchange leaves an empty status behind, so a second call
    // reports success.
    Status takeError() override { return std::exchange(mError, Status{}); }

private:
    // The common body of first() and last(). The old entry and count go before anything can fail,
    // so a failed jump never leaves the order on its former place. A result of 0 means an empty
    // tag, no usable tag or a failure, and of these the failure alone leaves something for
    // takeError().
    template <typename F>
    quint32 step(F f)
    {
        mAt.reset();
        mSteps = 0;
        auto set = mSet.lock();
        CdxIndexSet::Tag *tag = set ? set->orderTag(mName, mVersion, mTag) : nullptr;
        if (!tag || !tag->handle)
            return 0;
        auto result = f(*tag->handle);
        if (!result) {
            failed(set->toError(result.error(), QStringLiteral("SKIP")));
            return 0;
        }
        if (!*result)
            return 0;
        // Two stars, for two layers: the first opens the result, the second the entry that may be
        // absent in it. Both were tested above.
        mAt = std::move(**result);
        return mAt->recno;
    }

    // Gives up the position as well, so that the next move computes its key from the record
    // instead of going on from an entry the failed step may have left half changed.
    void failed(const Error &error)
    {
        mAt.reset();
        mError = reportError(error);
    }

    // Counts a step of the walk; false, with the error kept, once the walk
    // is longer than the tag has entries. The bound is the table's record
    // count, read again only when a walk passes it (records other
    // workstations appended meanwhile); only an index out of step with its
    // table holds more entries than that, and they are then counted once.
    bool counted(CdxIndexSet &set, CdxIndexSet::Tag &tag, bool forward)
    {
        // Going back and forth between neighbours can last for any number of steps in a sound
        // index, so each turn starts the count anew.
        if (forward != mForward) {
            mForward = forward;
            mSteps = 0;
        }
        // The bound starts at 0, so the first counted step reads the record count. With 500
        // records, steps 2 to 500 of that walk cost just this comparison; step 501 reads the count
        // again and, if it is still 500, has the tag's entries counted.
        if (++mSteps <= mBound)
            return true;
        const Result<quint32> records = set.recordCount();
        // A record count that can't be read is taken as 0, which leaves the decision to the tag's
        // own entries.
        mBound = records ? *records : 0;
        if (mSteps > mBound) {
            const CdxResult<std::vector<CdxEntry>> entries = tag.handle->entries();
            if (!entries) {
                failed(set.toError(entries.error(), QStringLiteral("SKIP")));
                return false;
            }
            // The size is a 64-bit number, so it is compared as one and capped at the largest
            // quint32 before it is narrowed. The bound never falls below the record count just
            // read.
            mBound = quint32(std::min<quint64>(0xFFFFFFFFu, std::max<quint64>(mBound, entries->size())));
        }
        if (mSteps <= mBound)
            return true;
        failed(set.toError(tag.file->corrupt(QStringLiteral("Tag %1: ein Lauf über den Index nimmt kein Ende")
                                                 .arg(tag.info.name)),
                           QStringLiteral("SKIP")));
        return false;
    }

    // Carries out next() and previous(). Each way of returning 0 (end of the tag, no usable tag,
    // no key, a failure) also leaves the order without an entry, so the next call starts from the
    // record it is given.
    quint32 move(quint32 recno, QByteArrayView record, bool forward)
    {
        // The entry the order stands on moves on in place.
        auto set = mSet.lock();
        // Looked up before the entry is used: a replaced file gets its tags read anew here, and a
        // pointer kept from the last move would then lead to a retired tag.
        CdxIndexSet::Tag *tag = set ? set->orderTag(mName, mVersion, mTag) : nullptr;
        if (!tag || !tag->handle) {
            mAt.reset();
            return 0;
        }
        // The server stands on a record this order did not bring it to, so the place must be
        // derived from the record's own key. That is the start of a new walk.
        if (!mAt || mAt->recno != recno) {
            std::optional<QByteArray> key = set->keyOf(*tag, record, recno);
            if (!key) {
                mAt.reset();
                return 0;
            }
            mAt = CdxEntry{std::move(*key), recno};
            mSteps = 0;
        }
        // Changes mAt itself to the neighbouring entry. False means there is none in this
        // direction.
        CdxResult<bool> moved = tag->handle->advance(*mAt, forward);
        if (!moved) {
            failed(set->toError(moved.error(), QStringLiteral("SKIP")));
            return 0;
        }
        if (!*moved) {
            mAt.reset();
            return 0;
        }
        if (!counted(*set, *tag, forward))
            return 0;
        return mAt->recno;
    }

    std::weak_ptr<CdxIndexSet> mSet;
    QString mName;
    std::optional<CdxEntry> mAt; // the entry the order stands on
    // The steps of the walk so far, its direction, and the table's record
    // count as last read (the longest walk a sound tag allows).
    quint32 mSteps = 0;
    bool mForward = true;
    quint32 mBound = 0;
    Status mError; // what ended the last move, until taken
    // The tag as last found, valid while the set's tags stay as they were.
    std::uint64_t mVersion = 0;
    CdxIndexSet::Tag *mTag = nullptr;
};

} // namespace

CdxIndexSet::CdxIndexSet(DBSERVER &server) : mServer(server) {}

// Refreshes the count at each call instead of using a remembered one, because others may append to
// a shared table.
Result<quint32> CdxIndexSet::recordCount() const
{
    TableFile *table = mServer.tableFile();
    if (!table)
        return makeError(ErrorKind::NotOpen, QStringLiteral("SKIP"), QString(), QStringLiteral("Die Tabelle ist nicht geöffnet."));
    return table->refreshCount();
}

// Turns an index error into the server's own kind, with the codes that go with it. The file is
// found by looking for the path of each open index, in native spelling, in the message text; if no
// path occurs there, the error names no file.
Error CdxIndexSet::toError(const CdxError &error, const QString &operation) const
{
    QString file;
    for (const File &f : mFiles)
        if (error.message.contains(QDir::toNativeSeparators(f.path)))
            file = f.path;
    switch (error.kind) {
    case CdxError::Kind::Corrupt:
        return makeError(ErrorKind::Corrupt, operation, file, error.message, 0, SubCodeCorrupt, GenCodeCorruption);
    case CdxError::Kind::Locked:
        return makeError(ErrorKind::Locked, operation, file, error.message, OsLockViolation, 0, GenCodeLock);
    case CdxError::Kind::Invalid:
        return makeError(ErrorKind::InvalidArgument, operation, file, error.message, 0, 0, GenCodeArgument);
    // Handled after the switch, so that the function returns an error whatever the kind, and with
    // the system's own code.
    case CdxError::Kind::Io:
        break;
    }
    return makeError(ErrorKind::Io, operation, file, error.message, error.osCode, 0, GenCodeWrite);
}

// The table's path with its last suffix changed to .cdx. completeBaseName() cuts off the last
// suffix alone, so a.b.dbf leads to a.b.cdx, and the resolver has the final word on the path.
QString CdxIndexSet::productionPath() const
{
    const QString table = mServer.fileName();
    const QFileInfo info(table);
    return pathresolver::resolve(info.dir().filePath(info.completeBaseName() + QStringLiteral(".cdx")));
}

// An empty name means the production index. Any other relative name is taken from the table's
// folder, not from the process's working directory, and a name without a suffix gets .cdx:
// "kunden" stands for kunden.cdx beside the table.
QString CdxIndexSet::indexPathFor(const QString &file) const
{
    QString path = file.trimmed();
    // Done before QFileInfo sees the name: on Unix Qt takes a backslash for an ordinary character,
    // and folder and suffix would be split in the wrong place.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return productionPath();
    if (QFileInfo(path).isRelative())
        path = QFileInfo(mServer.fileName()).dir().filePath(path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cdx");
    return pathresolver::resolve(path);
}

Status CdxIndexSet::openProduction()
{
    // A missing file is no error here, since a table need not have a production index. open(),
    // which is given a name, does treat it as one.
    const QString path = productionPath();
    if (!QFileInfo::exists(path))
        return {};
    return openFile(path, true, false);
}

Status CdxIndexSet::open(const QString &file)
{
    const QString path = indexPathFor(file);
    if (!QFileInfo::exists(path))
        return makeError(ErrorKind::MissingTable, QStringLiteral("SETINDEX"), path,
                         QStringLiteral("Die Indexdatei %1 fehlt.").arg(QDir::toNativeSeparators(path)),
                         OsFileNotFound, 0, GenCodeOpen);
    // The production index can also be opened by its name. The paths are compared so that it gets
    // its flag all the same, and closeSecondary() then leaves it open.
    return openFile(path, QFileInfo(path).absoluteFilePath() == QFileInfo(productionPath()).absoluteFilePath(),
                    false);
}

// Opens or creates an index file and loads its tags. A path that is already open counts as success
// and changes nothing, so no file stands in the list twice. An index on a read-only table is
// opened read-only too.
Status CdxIndexSet::openFile(const QString &path, bool production, bool create)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const File &f : mFiles)
        if (QFileInfo(f.path).absoluteFilePath() == absolute)
            return {};
    TableFile *table = mServer.tableFile();
    const bool readOnly = table && table->isReadOnly();
    auto opened = create ? CdxFile::create(path) : CdxFile::open(path, readOnly);
    if (!opened)
        return toError(opened.error(), create ? QStringLiteral("CREATEORDER") : QStringLiteral("SETINDEX"));
    (*opened)->setSoleUser(table && !table->isShared());
    mFiles.push_back(File{std::move(*opened), path, production});
    if (Status s = loadTags(mFiles.back()); s.failed()) {
        mFiles.pop_back();
        return s;
    }
    if (mFiles.back().file->foundMark()) {
        // The mark tells of a change that was begun and not seen to its end, so the keys may lag
        // behind the records or run ahead of them.
        Status repaired = repairInterrupted(mFiles.back());
        // Its keys are still kept up to date, for the other workstations
        // that have it open, until the database check builds it anew.
        if (repaired.failed() && repaired.error().kind == ErrorKind::Corrupt)
            mFiles.back().notMatching = repaired.error().message;
        // Even with an error the file stays in the list, unlike one whose tags can't be loaded.
        // The text in notMatching is what walkRefusal() later gives, and it keeps makeOrder() from
        // walking the file.
        return repaired;
    }
    return {};
}

// Decides what becomes of a file found with its mark set. If it agrees with the table, the mark is
// cleared; if not, it is built anew when this open has the table to itself and may write, and
// otherwise reported as corrupt. Any other error of the comparison is passed on and leaves the
// mark alone.
Status CdxIndexSet::repairInterrupted(File &file)
{
    // A writer died between a record and its keys (or another program left
    // the counter odd): compare the file with the table before trusting it.
    TableFile *table = mServer.tableFile();
    const bool writable = table && !table->isReadOnly();
    const Status found = compareWithTable(file.file.get());
    if (found.failed() && found.error().kind == ErrorKind::Corrupt && writable && !table->isShared()) {
        // This open has the table to itself: build the file's tags anew.
        return reindexFile(file);
    }
    if (found.failed() && found.error().kind == ErrorKind::Corrupt)
        return makeError(ErrorKind::Corrupt, QStringLiteral("SETINDEX"), file.path,
                         QStringLiteral("Die Indexdatei %1 wurde bei einem Abbruch nicht fertig geschrieben und "
                                        "stimmt nicht mit der Tabelle überein. Bitte lassen Sie die Datenbanken "
                                        "prüfen.")
                             .arg(QDir::toNativeSeparators(file.path)),
                         0, SubCodeCorrupt, GenCodeCorruption);
    if (found.failed())
        return found;
    if (writable) {
        // Not getting the lock is no failure here: the mark just stays, and the next open compares
        // once more.
        auto lock = file.file->lock(true);
        if (lock)
            (void)file.file->clearMark();
    }
    return {};
}

// Replaces the file's tags in the list by what the file holds now. A tag whose expression, key
// length or condition does not fit the table stays in the list with its problem text and without a
// handle: it can't be walked, but it keeps its number, and planOnce() can report it.
Status CdxIndexSet::loadTags(File &file)
{
    // Raised before anything can fail, so that an order looks its tag up again even if the loading
    // stops halfway.
    ++mTagsVersion;
    // Callers may still hold a tag of the old list during a move: retire, don't destroy.
    for (auto &t : mTags)
        if (t->file == file.file.get())
            mRetired.push_back(std::move(t));
    // Moving the tags out left null pointers behind, and the other loops over mTags use each
    // pointer without a test.
    std::erase_if(mTags, [](const std::unique_ptr<Tag> &t) { return !t; });
    // Noted before the tags are read: if that reading itself comes upon a replaced file, the two
    // counts differ and followReplacedFiles() loads once more.
    file.reopenCount = file.file->reopenCount();
    auto tags = file.file->tags();
    if (!tags)
        return toError(tags.error(), QStringLiteral("SETINDEX"));
    QList<CdxTagInfo> infos = *tags;
    // Tag numbers follow the creation order, which the header offsets keep.
    std::sort(infos.begin(), infos.end(),
              [](const CdxTagInfo &a, const CdxTagInfo &b) { return a.headerOffset < b.headerOffset; });
    const Structure structure = mServer.DBSTRUCT();
    for (const CdxTagInfo &info : infos) {
        auto tag = std::make_unique<Tag>();
        tag->file = file.file.get();
        tag->info = info;
        QString message;
        tag->key = Expression::compile(info.keyExpression, structure, &message);
        if (!tag->key) {
            tag->problem = message;
        } else {
            tag->type = keyTypeOf(tag->key->resultType());
            // Text keys are as long as the expression's result, logical keys take 1 byte, numbers
            // and dates 8. createOrders() uses the same rule for new tags.
            const int length = tag->type == CdxKeyType::Character ? tag->key->resultLength()
                             : tag->type == CdxKeyType::Logical   ? 1
                                                                  : 8;
            // If the file says 10 bytes and the expression now gives 12, say because a field was
            // widened, new keys would not match the stored ones. Such a tag gets no handle, so
            // nothing is put into it.
            if (length != info.keyLength)
                tag->problem = QStringLiteral("Die Schlüssellänge des Tags %1 passt nicht zu seinem Ausdruck.")
                                   .arg(info.name);
        }
        // Skipped when the key already has a problem, so that the first message is the one kept.
        if (tag->problem.isEmpty() && !info.forExpression.trimmed().isEmpty()) {
            tag->condition = Expression::compile(info.forExpression, structure, &message);
            // A condition may compile and still not be logical. There may then be no message from
            // the compiler, and a text is supplied.
            if (!tag->condition || tag->condition->resultType() != 'L')
                tag->problem = message.isEmpty() ? QStringLiteral("Die FOR-Bedingung des Tags %1 ist ungültig.").arg(info.name)
                                                 : message;
        }
        // A handle is given to sound tags alone, so the tests for a handle elsewhere also tell
        // whether key and condition can be computed.
        if (tag->problem.isEmpty()) {
            auto handle = file.file->tag(info.name, tag->type);
            if (!handle)
                return toError(handle.error(), QStringLiteral("SETINDEX"));
            tag->handle = *handle;
            prepareShortcuts(*tag);
        }
        mTags.push_back(std::move(tag));
    }
    return {};
}

// Works out two things that save time at each write: how the key can be taken straight from the
// record's bytes, and which bytes have a say in the tag at all. keyOf(), keyInto() and keyIs() use
// the first, planOnce() the second. A tag without a shortcut is still right, as its expression is
// then evaluated.
void CdxIndexSet::prepareShortcuts(Tag &tag) const
{
    // All is reset first, since the function can return early: what is left then means the general
    // way, with inputsKnown false.
    tag.keyBytes.clear();
    tag.keyParts.clear();
    tag.keyTextLength = 0;
    tag.numberField.reset();
    tag.inputBytes.clear();
    tag.inputsKnown = false;
    TableFile *table = mServer.tableFile();
    if (!table || !tag.key)
        return;
    const QList<FieldLayout> &fields = table->fields();
    // Gives a field only if a shortcut can read it from the record itself: for text that is type
    // 'C' alone, for numbers anything but a memo or a character field. An index outside the field
    // list gives nothing.
    auto layoutOf = [&](int index, bool number) -> const FieldLayout * {
        if (index < 0 || index >= fields.size())
            return nullptr;
        const FieldLayout &field = fields.at(index);
        if (number ? field.type == 'M' || field.type == 'C' : field.type != 'C')
            return nullptr;
        return &field;
    };
    if (tag.type == CdxKeyType::Character) {
        if (const std::optional<std::vector<Expression::JoinedPart>> joined = tag.key->joinedParts()) {
            std::vector<Tag::KeyPart> parts;
            bool textOnly = true;
            int length = 0;
            for (const Expression::JoinedPart &part : *joined) {
                const FieldLayout *field = layoutOf(part.field, part.str);
                // One part that can't be read directly spoils the whole shortcut; a key made of
                // the remaining parts would be wrong.
                if (!field) {
                    parts.clear();
                    break;
                }
                parts.push_back({*field, part});
                textOnly = textOnly && !part.str;
                length += field->width;
            }
            // Fields of 10 and 5 bytes with a key length of 15 make a key of two plain copies.
            // When a part is a number turned into text, or the widths don't add up to the key
            // length, the parts are kept for joinedKeyInto(), which cuts and fills.
            if (!parts.empty() && textOnly && length == tag.info.keyLength) {
                for (const Tag::KeyPart &part : parts)
                    tag.keyBytes.emplace_back(part.field.offset, part.field.width);
            } else if (!parts.empty() && tag.key->resultLength() > 0) {
                tag.keyParts = std::move(parts);
                tag.keyTextLength = tag.key->resultLength();
            }
        }
    } else if (tag.type == CdxKeyType::Numeric) {
        // A key that is one number field by itself needs no evaluation, just the field's value
        // turned into a key.
        if (const std::optional<int> index = tag.key->numberField()) {
            if (const FieldLayout *field = layoutOf(*index, true))
                tag.numberField = *field;
        }
    }
    // The condition's fields count as well as the key's: a change there can take a record into the
    // tag or out of it while its key stays the same.
    std::vector<int> read = tag.key->inputs().fields;
    bool deletionMark = tag.key->inputs().deletionMark;
    if (tag.condition) {
        const Expression::Inputs more = tag.condition->inputs();
        read.insert(read.end(), more.fields.begin(), more.fields.end());
        deletionMark = deletionMark || more.deletionMark;
    }
    // The deletion mark is the first byte of a dBASE record, in front of the fields.
    if (deletionMark)
        tag.inputBytes.emplace_back(0, 1);
    for (int index : read) {
        // Returning here leaves inputsKnown false, so the list begun above is not used and the
        // keys of both states are computed.
        if (index < 0 || index >= fields.size() || fields.at(index).type == 'M')
            return; // a memo's text lies outside the record
        tag.inputBytes.emplace_back(fields.at(index).offset, fields.at(index).width);
    }
    // The record number is the same before and after a change.
    tag.inputsKnown = true;
}

// Gives an order its tag without a search by name at each move. Replaced files are followed first,
// because that may raise the version and make the cached pointer out of date. A tag that was not
// found is searched for again each time.
CdxIndexSet::Tag *CdxIndexSet::orderTag(const QString &name, std::uint64_t &version, Tag *&cached)
{
    followReplacedFiles();
    if (cached && version == mTagsVersion)
        return cached;
    cached = find(name);
    // Read after find(), which may reload tags itself: the version must be the one the pointer was
    // found under.
    version = mTagsVersion;
    return cached;
}

// Closes all index files but the production index. The new version makes orders look up their tags
// again instead of using pointers to tags dropped here.
void CdxIndexSet::closeSecondary()
{
    ++mTagsVersion;
    // The tags go before the files, since the production flag is looked up in the file list. A tag
    // whose file is not in that list goes too.
    std::erase_if(mTags, [&](const std::unique_ptr<Tag> &t) {
        for (const File &f : mFiles)
            if (f.file.get() == t->file)
                return !f.production;
        return true;
    });
    std::erase_if(mFiles, [](const File &f) { return !f.production; });
}

void CdxIndexSet::followReplacedFiles()
{
    // A replaced file is noticed by its next lock; its tags are read anew here.
    for (File &f : mFiles) {
        if (f.file->reopenCount() != f.reopenCount) {
            // What was found wrong concerned the file that was replaced, not the one now in its
            // place.
            f.notMatching.clear();
            // Reported instead of returned, so that the remaining files are still followed and
            // callers such as find() work with the tags that could be read.
            if (Status s = loadTags(f); s.failed())
                reportError(s.error());
        }
    }
}

// The wanted name is trimmed and put in upper case. Without an index file, the first tag of that
// name in the list's order is taken, so of two files with the same tag name the one loaded earlier
// wins.
CdxIndexSet::Tag *CdxIndexSet::find(const QString &name, const QString &indexFile)
{
    followReplacedFiles();
    const QString wanted = name.trimmed().toUpper();
    const CdxFile *only = nullptr;
    if (!indexFile.trimmed().isEmpty()) {
        const QString absolute = QFileInfo(indexPathFor(indexFile)).absoluteFilePath();
        for (const File &f : mFiles)
            if (QFileInfo(f.path).absoluteFilePath() == absolute)
                only = f.file.get();
        // A named file that is not open gives no tag, rather than one of the same name from
        // another file.
        if (!only)
            return nullptr;
    }
    for (const auto &tag : mTags)
        if (tag->info.name == wanted && (!only || tag->file == only))
            return tag.get();
    return nullptr;
}

// Tag numbers start at 1, so number 1 is mTags[0], and 0 or a number past the end gives nothing.
// The list is taken as it stands, without looking for replaced files.
CdxIndexSet::Tag *CdxIndexSet::at(int number)
{
    if (number < 1 || number > int(mTags.size()))
        return nullptr;
    return mTags[size_t(number - 1)].get();
}

// Empty when the tag may be walked; otherwise the text that says why its file does not agree with
// the table.
QString CdxIndexSet::walkRefusal(const Tag &tag) const
{
    for (const File &f : mFiles)
        if (f.file.get() == tag.file)
            return f.notMatching;
    return QString();
}

// Gives no order for an unknown tag, a tag with a problem, or a file found not to match the table.
std::unique_ptr<Order> CdxIndexSet::makeOrder(const QString &name)
{
    Tag *tag = find(name);
    if (!tag || !tag->handle || !walkRefusal(*tag).isEmpty())
        return nullptr;
    // weak_from_this() works only on a set owned by a shared_ptr. On any other it gives an empty
    // pointer, and the order would find no tag at any move.
    return std::make_unique<CdxOrder>(weak_from_this(), tag->info.name);
}

// Computes a record's key by the quickest way the tag has. All ways must give the same bytes,
// because entries are found, compared and removed by them. Nothing is returned only without an
// open table or a compiled expression; callers that use the result untested have a tag with a
// handle and an open table.
std::optional<QByteArray> CdxIndexSet::keyOf(const Tag &tag, QByteArrayView record, quint32 recno) const
{
    TableFile *table = mServer.tableFile();
    if (!tag.key || !table)
        return std::nullopt;
    // The offsets are those of a whole record. A shorter buffer goes on to the evaluation below,
    // as copying would read past its end.
    if (!tag.keyBytes.empty() && record.size() >= table->recordLength()) {
        // Character fields decode byte for byte and encode back the same:
        // the key is their bytes as they stand.
        QByteArray key(tag.info.keyLength, Qt::Uninitialized);
        char *out = key.data();
        // The widths add up to the key length, as prepareShortcuts() made sure, so the copies
        // write each byte of the uninitialised array.
        for (const auto &[offset, width] : tag.keyBytes) {
            std::memcpy(out, record.data() + offset, size_t(width));
            out += width;
        }
        return key;
    }
    if (record.size() >= table->recordLength()) {
        if (!tag.keyParts.empty()) {
            QByteArray key(tag.info.keyLength, Qt::Uninitialized);
            joinedKeyInto(tag, record, key.data());
            return key;
        }
        if (tag.numberField)
            return cdxNumericKey(numberIn(*tag.numberField, record));
    }
    // The general way. The memo file goes along because an expression may read a memo's text,
    // which the record's bytes do not hold.
    const BufferRecordContext context(table->fields(), record, recno, table->memo());
    return keyFromValue(tag.type, tag.info.keyLength, tag.key->evaluate(context));
}

// Puts the parts one after another into out, which must have room for keyLength bytes.
void CdxIndexSet::joinedKeyInto(const Tag &tag, QByteArrayView record, char *out) const
{
    // The value is fitted to the expression's length, then to the key's:
    // both cut or fill with blanks.
    const int limit = std::min(tag.keyTextLength, tag.info.keyLength);
    // Counts the bytes written so far. Parts of 6 and 5 characters under a limit of 11 fill bytes
    // 0 to 5 and 6 to 10; under a limit of 8 the second part is cut to 2 and the loop ends.
    int at = 0;
    for (const Tag::KeyPart &part : tag.keyParts) {
        if (at >= limit)
            break;
        if (!part.part.str) {
            // The stored bytes are already in the key's code page, one byte for each character, so
            // cutting by bytes cuts by characters.
            const int n = std::min(part.field.width, limit - at);
            std::memcpy(out + at, record.data() + part.field.offset, size_t(n));
            at += n;
            continue;
        }
        // STR() gives digits, sign, point, blanks or asterisks: ASCII, each
        // character its own code-page byte.
        const QString text = xbase::str(numberIn(part.field, record), part.part.width, part.part.decimals);
        int n = std::min(int(text.size()), limit - at);
        const QChar *in = text.constData();
        if (std::all_of(in, in + n, [](QChar c) { return c.unicode() < 0x80; })) {
            std::transform(in, in + n, out + at, [](QChar c) { return char(c.unicode()); });
        } else {
            const QByteArray bytes = cp1252::encode(QStringView(text).first(n));
            // If the encoding came out shorter, the place moves on by what is really there, and
            // the next part follows without a gap of unset bytes.
            n = int(std::min<qsizetype>(bytes.size(), n));
            std::memcpy(out + at, bytes.constData(), size_t(n));
        }
        at += n;
    }
    // The rest of the key becomes blanks; when the key is full the length is 0 and nothing is
    // written.
    std::memset(out + at, ' ', size_t(tag.info.keyLength - at));
}

// As keyOf(), but straight into the caller's memory, which must hold keyLength bytes. Building a
// tag calls this for each record, and an array for each key would cost time. An open table and a
// compiled expression are required and not tested for.
void CdxIndexSet::keyInto(const Tag &tag, QByteArrayView record, quint32 recno, char *out) const
{
    if (record.size() >= mServer.tableFile()->recordLength()) {
        if (!tag.keyBytes.empty()) {
            for (const auto &[offset, width] : tag.keyBytes) {
                std::memcpy(out, record.data() + offset, size_t(width));
                out += width;
            }
            return;
        }
        if (!tag.keyParts.empty()) {
            joinedKeyInto(tag, record, out);
            return;
        }
        if (tag.numberField) {
            // Numeric tags have a key length of 8, checked in loadTags() and set in
            // createOrders(), which is the size of the key copied from.
            const QByteArray key = cdxNumericKey(numberIn(*tag.numberField, record));
            std::memcpy(out, key.constData(), size_t(tag.info.keyLength));
            return;
        }
    }
    const int length = tag.info.keyLength;
    const BufferRecordContext context(mServer.tableFile()->fields(), record, recno, mServer.tableFile()->memo());
    const QVariant value = tag.key->evaluate(context);
    if (tag.type == CdxKeyType::Character) {
        // As cdxCharacterKey, without a key array of its own.
        const QByteArray bytes = cp1252::encode(value.toString());
        // In a key of 5 bytes "ABC" gets two blanks at its end, and a text of 7 loses its last two
        // characters.
        const qsizetype taken = std::min<qsizetype>(bytes.size(), length);
        std::memcpy(out, bytes.constData(), size_t(taken));
        std::memset(out + taken, ' ', size_t(length - taken));
        return;
    }
    const QByteArray key = keyFromValue(tag.type, length, value);
    std::memcpy(out, key.constData(), size_t(length));
}

// Compares without building a key where the key is a row of plain fields, and stops at the first
// field that differs. A key of another length goes the general way, where it comes out unequal, as
// does any key when no table is open.
bool CdxIndexSet::keyIs(const Tag &tag, QByteArrayView record, quint32 recno, QByteArrayView key) const
{
    TableFile *table = mServer.tableFile();
    if (!tag.keyBytes.empty() && table && record.size() >= table->recordLength()
        && key.size() == tag.info.keyLength) {
        const char *at = key.data();
        for (const auto &[offset, width] : tag.keyBytes) {
            if (std::memcmp(at, record.data() + offset, size_t(width)) != 0)
                return false;
            at += width;
        }
        return true;
    }
    const std::optional<QByteArray> computed = keyOf(tag, record, recno);
    return computed && QByteArrayView(*computed) == key;
}

// A tag without a condition takes each record. For a unique tag true does not mean that the record
// has an entry, as another record may stand for the same key.
bool CdxIndexSet::belongs(const Tag &tag, QByteArrayView record, quint32 recno) const
{
    TableFile *table = mServer.tableFile();
    if (!tag.condition || !table)
        return true;
    const BufferRecordContext context(table->fields(), record, recno, table->memo());
    return tag.condition->isTrue(context);
}

// Turns a search value into key bytes of the tag's type. A value of the wrong type is an error and
// is not converted: the text "5" does not find the number 5.
Result<QByteArray> CdxIndexSet::seekValue(const Tag &tag, const QVariant &value) const
{
    const int type = value.typeId();
    auto wrongType = [&] {
        return makeError(ErrorKind::InvalidArgument, QStringLiteral("SEEK"), mServer.fileName(),
                         QStringLiteral("Der Suchwert passt nicht zum Schlüssel des Tags %1.").arg(tag.info.name), 0, 0,
                         GenCodeDataType);
    };
    switch (tag.type) {
    case CdxKeyType::Character:
        if (type != QMetaType::QString && type != QMetaType::QByteArray)
            return wrongType();
        // Cut to the key length but, unlike a stored key, not filled with blanks: "Mei" stays 3
        // bytes long.
        return cp1252::encode(value.toString()).left(tag.info.keyLength);
    case CdxKeyType::Numeric:
        // A QString says that it can be converted to double whatever it contains, so text has to
        // be ruled out by its type.
        if (!value.canConvert<double>() || type == QMetaType::QString || type == QMetaType::QDate)
            return wrongType();
        return cdxNumericKey(value.toDouble());
    case CdxKeyType::Date:
        if (type != QMetaType::QDate)
            return wrongType();
        return cdxDateKey(value.toDate());
    case CdxKeyType::Logical:
        if (type != QMetaType::Bool)
            return wrongType();
        return cdxLogicalKey(value.toBool());
    }
    return wrongType();
}

namespace {

// Keys held in memory at once while tags are built: a table so large that
// its tags' keys need more is read once for each group of tags that fits.
constexpr quint64 kKeyBytesPerPass = quint64(128) << 20;

// Takes each property from the tag as it was loaded or planned, so that a reindex creates the tag
// with the same name, expressions and flags.
CdxTagDefinition definitionOf(const CdxIndexSet::Tag &tag)
{
    CdxTagDefinition definition;
    definition.name = tag.info.name;
    definition.keyExpression = tag.info.keyExpression;
    definition.forExpression = tag.info.forExpression;
    definition.unique = tag.info.unique;
    definition.descending = tag.info.descending;
    definition.keyLength = tag.info.keyLength;
    definition.keyType = tag.type;
    return definition;
}

} // namespace

// Reads the table once and fills the key lists of builds first to last - 1, in record order.
// Several records with the same key are all collected, for unique tags too. The caller makes sure
// that the table is open.
Status CdxIndexSet::collectKeys(std::vector<Build> &builds, size_t first, size_t last, quint32 count) const
{
    TableFile *table = mServer.tableFile();
    for (size_t b = first; b < last; ++b)
        builds[b].keys.reserve(count);
    // Records are read in chunks: one read per few hundred records.
    constexpr quint32 kChunk = 256;
    const int length = table->recordLength();
    QByteArray chunk(qsizetype(length) * kChunk, Qt::Uninitialized);
    for (quint32 recno = 1; recno <= count; ++recno) {
        // The place within the chunk: records 1 to 256 have places 0 to 255, and record 257 has
        // place 0 again, which starts the next read. With 300 records that read asks for 300 - 257
        // + 1 = 44.
        const quint32 inChunk = (recno - 1) % kChunk;
        if (inChunk == 0) {
            if (Status s = table->readRecords(recno, std::min(kChunk, count - recno + 1), chunk.data()); s.failed())
                return s.error();
        }
        // A view into the chunk, not a copy: it holds until the next read overwrites the chunk.
        const QByteArrayView record(chunk.constData() + qsizetype(inChunk) * length, length);
        for (size_t b = first; b < last; ++b) {
            Build &build = builds[b];
            if (belongs(*build.tag, record, recno))
                keyInto(*build.tag, record, recno, build.keys.add(recno));
            // Asked for by record number, whether or not the record belongs to the tag: an
            // interval of 100 calls the block at records 100, 200 and so on. The test for an
            // interval above 0 must come first, as the remainder would otherwise divide by 0. A
            // block that gives false stops the building.
            const OrderCondition *progress = build.progress;
            if (progress && progress->evalBlock && progress->evalInterval > 0
                && recno % quint32(progress->evalInterval) == 0 && !progress->evalBlock())
                return makeError(ErrorKind::InvalidArgument, QStringLiteral("CREATEORDER"), mServer.fileName(),
                                 QStringLiteral("Der Aufbau des Tags %1 wurde abgebrochen.").arg(build.tag->info.name),
                                 0, 0, GenCodeArgument);
        }
    }
    return {};
}

// Creates the tags in the order of the list, with as few passes over the table as the memory limit
// allows. The caller holds the file's exclusive lock. An error ends the work, and tags created
// before it stay in the file.
Status CdxIndexSet::buildTags(CdxFile &file, std::vector<Build> &builds, const QString &op,
                              const std::function<Status()> &between)
{
    Result<quint32> count = mServer.tableFile()->refreshCount();
    if (!count)
        return count.error();
    for (size_t first = 0; first < builds.size();) {
        size_t last = first;
        quint64 bytes = 0;
        // The first tag of a group is taken whatever its size, or one too large for the limit
        // would never be built. With 1,000,000 records and keys of 20 bytes a tag counts
        // 24,000,000 bytes: five fit into the 134,217,728 allowed, the sixth waits for the next
        // pass.
        do {
            bytes += quint64(*count) * quint64(builds[last].tag->info.keyLength + 4);
            ++last;
        } while (last < builds.size()
                 && bytes + quint64(*count) * quint64(builds[last].tag->info.keyLength + 4) <= kKeyBytesPerPass);
        if (Status s = collectKeys(builds, first, last, *count); s.failed())
            return s;
        // Runs first up to last, which is where the next group begins.
        for (; first < last; ++first) {
            // Taken out of the list so that this tag's keys are freed at the end of the round, not
            // with the whole group.
            CdxKeyList keys = std::move(builds[first].keys);
            if (CdxStatus st = file.createTag(definitionOf(*builds[first].tag), keys); st.failed())
                return toError(st.error(), op);
            // Called between two tags and not after the last one, so the caller keeps its lock at
            // the end.
            if (between && first + 1 < builds.size())
                if (Status s = between(); s.failed())
                    return s;
        }
    }
    return {};
}

// Does nothing if the flag is already set or the table can't be written. The other flag bits are
// kept, and just the one byte at offset 28 is written. The ! before pwrite() is there because GCC
// may warn about an unused result even after a cast to void.
void CdxIndexSet::markProduction()
{
    TableFile *table = mServer.tableFile();
    if (!table || table->isReadOnly() || (table->header().flags & 0x01))
        return;
    // The table header says that the table has a production index.
    const unsigned char flags = table->header().flags | 0x01;
    (void)!::pwrite(table->fd(), &flags, 1, 28);
}

Status CdxIndexSet::createOrder(const QString &name, const QString &indexFile, const QString &keyExpression,
                                bool unique, const OrderCondition &condition)
{
    return createOrders({OrderDefinition{name, keyExpression, unique, condition}}, indexFile);
}

// Builds one or more tags in one index file, which is opened or created if need be. All
// expressions are compiled first, so a mistake in the last of them leaves table and index
// untouched. With no definitions it does nothing and succeeds.
Status CdxIndexSet::createOrders(const std::vector<OrderDefinition> &orders, const QString &indexFile)
{
    const QString op = QStringLiteral("CREATEORDER");
    TableFile *table = mServer.tableFile();
    if (!table)
        return makeError(ErrorKind::NotOpen, op, QString(), QStringLiteral("Die Tabelle ist nicht geöffnet."));
    if (table->isReadOnly())
        return table->needsWrite(op);
    const Structure structure = mServer.DBSTRUCT();
    // Every expression is compiled before anything is built.
    std::vector<std::unique_ptr<Tag>> tags;
    for (const OrderDefinition &order : orders) {
        QString message;
        // These tags serve the building alone and have neither file nor handle; the lasting ones
        // are made by loadTags() at the end.
        auto tag = std::make_unique<Tag>();
        tag->info.name = order.name.trimmed().toUpper();
        tag->info.keyExpression = order.keyExpression.trimmed();
        tag->info.forExpression = order.condition.forCondition.trimmed();
        tag->info.unique = order.unique;
        tag->info.descending = order.condition.descending;
        tag->key = Expression::compile(tag->info.keyExpression, structure, &message);
        if (!tag->key)
            return makeError(ErrorKind::InvalidArgument, op, table->path(), message, 0, 0, GenCodeArgument);
        tag->type = keyTypeOf(tag->key->resultType());
        // Must be the rule loadTags() tests by, or the tag would be refused as soon as it is
        // loaded.
        tag->info.keyLength = tag->type == CdxKeyType::Character ? tag->key->resultLength()
                            : tag->type == CdxKeyType::Logical   ? 1
                                                                 : 8;
        if (!tag->info.forExpression.isEmpty()) {
            tag->condition = Expression::compile(tag->info.forExpression, structure, &message);
            if (!tag->condition || tag->condition->resultType() != 'L')
                return makeError(ErrorKind::InvalidArgument, op, table->path(),
                                 message.isEmpty()
                                     ? QStringLiteral("Die FOR-Bedingung \"%1\" ist ungültig.").arg(tag->info.forExpression)
                                     : message,
                                 0, 0, GenCodeArgument);
        }
        prepareShortcuts(*tag);
        tags.push_back(std::move(tag));
    }
    if (tags.empty())
        return {};

    const QString path = indexPathFor(indexFile);
    const bool production = QFileInfo(path).absoluteFilePath() == QFileInfo(productionPath()).absoluteFilePath();
    File *file = nullptr;
    for (File &f : mFiles)
        if (QFileInfo(f.path).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            file = &f;
    // openFile() puts a new file at the end of the list, hence back(). The pointer is used to the
    // end of the function, and no further file is added meanwhile.
    if (!file) {
        if (Status s = openFile(path, production, !QFileInfo::exists(path)); s.failed())
            return s;
        file = &mFiles.back();
    }
    if (production)
        markProduction();

    std::vector<Build> builds;
    // Tags and orders have the same positions, so tag i goes with condition i. The builds point
    // into both, and both outlive them.
    for (size_t i = 0; i < tags.size(); ++i)
        builds.push_back(Build{tags[i].get(), &orders[i].condition, CdxKeyList(tags[i]->info.keyLength, tags[i]->type)});
    // An optional, so that the function below can give the lock up and take it again while the
    // building goes on.
    std::optional<CdxFile::Lock> lock;
    if (auto taken = file->file->lock(true); !taken)
        return toError(taken.error(), op);
    else
        lock.emplace(std::move(*taken));
    // On a table held alone nobody changes records between two tags: each
    // tag is a change of the file of its own, as when the orders are
    // created one by one. Otherwise the keys read hold only under the lock.
    std::function<Status()> between;
    if (!table->isShared())
        between = [&]() -> Status {
            // The old lock has to end before the new one is taken: its end closes the change that
            // holds the tag just built.
            lock.reset();
            auto again = file->file->lock(true);
            if (!again)
                return toError(again.error(), op);
            lock.emplace(std::move(*again));
            return {};
        };
    const Status built = buildTags(*file->file, builds, op, between);
    // Done after a failed build too, since some of the tags may already be in the file. The error
    // of the building is then the one returned.
    const Status loaded = loadTags(*file);
    return built.failed() ? built : loaded;
}

// Builds the tags of all open index files anew. A corrupt result, such as a tag whose expression
// no longer fits, does not keep the other files from being built, and the first of them is
// returned at the end.
Status CdxIndexSet::reindex()
{
    followReplacedFiles();
    Status firstError;
    for (File &file : mFiles) {
        Status s = reindexFile(file);
        // Any other kind, such as a failed write or a lock not obtained, would most likely meet
        // the next file as well, so the work stops here.
        if (s.failed() && s.error().kind != ErrorKind::Corrupt)
            return s;
        if (s.failed() && firstError.ok())
            firstError = s;
    }
    return firstError;
}

// Builds the file's sound tags from the table. A tag with a problem can't be computed and is left
// as it is; the function then returns an error, and the mark is not cleared, since not all of the
// file is known to match.
Status CdxIndexSet::reindexFile(File &file)
{
    Status firstError;
    {
        auto lock = file.file->lock(true);
        if (!lock)
            return toError(lock.error(), QStringLiteral("REINDEX"));
        std::vector<Build> builds;
        for (const auto &tag : mTags) {
            if (tag->file != file.file.get())
                continue;
            if (!tag->problem.isEmpty()) {
                if (firstError.ok())
                    firstError = makeError(ErrorKind::Corrupt, QStringLiteral("REINDEX"), file.path, tag->problem, 0,
                                           SubCodeCorrupt, GenCodeCorruption);
                continue;
            }
            // The builds point at tags of the list, which stay put until loadTags() below replaces
            // them. There is no progress block in a reindex.
            builds.push_back(Build{tag.get(), nullptr, CdxKeyList(tag->info.keyLength, tag->type)});
        }
        // Without a function between the tags, all of them are built under one lock.
        if (Status s = buildTags(*file.file, builds, QStringLiteral("REINDEX"), {}); s.failed())
            return s;
        if (firstError.ok())
            (void)file.file->clearMark(); // every tag is what the table gives
    }
    if (Status s = loadTags(file); s.failed())
        return s;
    return firstError;
}

// Hands each open file to cdxCheck() and stops at the first failure. The records are not looked at
// here; compareWithTable() does that.
Status CdxIndexSet::check()
{
    for (File &file : mFiles) {
        CdxFile *f = file.file.get();
        // Supplies the key type, which comes from the compiled expression. A tag with a problem
        // has no type to give.
        const CdxStatus st = cdxCheck(*f, [this, f](const CdxTagInfo &info) -> std::optional<CdxKeyType> {
            for (const auto &tag : mTags)
                if (tag->file == f && tag->info.name == info.name && tag->problem.isEmpty())
                    return tag->type;
            return std::nullopt;
        });
        if (st.failed())
            return toError(st.error(), QStringLiteral("INDEXCHECK"));
    }
    return {};
}

// Compares index and table in both directions, for one file or for all. First each tag's entries
// are tested by themselves: order, record numbers, no record twice. Then the table is read, and
// each record must have just the entry its values call for. The first disagreement ends the
// comparison with a corrupt error.
Status CdxIndexSet::compareWithTable(const CdxFile *indexFile)
{
    followReplacedFiles();
    TableFile *table = mServer.tableFile();
    if (!table)
        return makeError(ErrorKind::NotOpen, QStringLiteral("INDEXCHECK"), QString(),
                         QStringLiteral("Die Tabelle ist nicht geöffnet."));
    for (File &file : mFiles) {
        if (indexFile && file.file.get() != indexFile)
            continue;
        auto disagree = [&](const QString &tag, const QString &detail) {
            return makeError(ErrorKind::Corrupt, QStringLiteral("INDEXCHECK"), file.path,
                             QStringLiteral("Der Index %1 stimmt nicht mit der Tabelle überein: Tag %2: %3.")
                                 .arg(QDir::toNativeSeparators(file.path), tag, detail),
                             0, SubCodeCorrupt, GenCodeCorruption);
        };
        // Held until this file is done. A writer that changes keys takes the exclusive lock in its
        // prepare call, before its record is written, so it waits and does not change record and
        // entry in the middle of the comparison.
        auto lock = file.file->lock(false);
        if (!lock)
            return toError(lock.error(), QStringLiteral("INDEXCHECK"));
        // Counted under the lock: an older count could be short of a record appended since, and
        // its entry would look like one past the table's end.
        Result<quint32> counted = table->refreshCount();
        if (!counted)
            return counted.error();
        const quint32 count = *counted;

        // What every tag holds, and for each record the place of its entry.
        struct Held {
            Tag *tag;
            std::vector<CdxEntry> entries;
            std::vector<qint32> place; // per record: index into entries, -1 none
            QHash<QByteArray, quint32> lowest; // unique tags: lowest record of each key
        };
        std::vector<Held> held;
        for (const auto &tag : mTags) {
            if (tag->file != file.file.get())
                continue;
            // Without a handle there are no entries to compare, and such a tag counts as a
            // disagreement.
            if (!tag->handle)
                return disagree(tag->info.name, tag->problem);
            auto entries = tag->handle->entries();
            if (!entries)
                return toError(entries.error(), QStringLiteral("INDEXCHECK"));
            // Each record starts with the place -1, which means no entry.
            Held h{tag.get(), std::move(*entries), std::vector<qint32>(count, -1), {}};
            // Turned round so that one test serves both directions: after this, keys rise, and
            // equal keys have rising record numbers.
            if (tag->info.descending)
                std::reverse(h.entries.begin(), h.entries.end());
            for (size_t i = 0; i < h.entries.size(); ++i) {
                const CdxEntry &e = h.entries[i];
                if (i > 0) {
                    const CdxEntry &p = h.entries[i - 1];
                    // A/3, A/5, B/1 are in order. A/5 before A/3 is not, nor is the same pair
                    // twice, because equal keys need a record number that is truly larger.
                    const int c = cdxCompareKeys(tag->type, p.key, e.key);
                    if (c > 0 || (c == 0 && p.recno >= e.recno))
                        return disagree(tag->info.name, QStringLiteral("die Einträge sind nicht in Reihenfolge"));
                }
                // Tested before the number is used as an index into place, where record 1 has
                // position 0.
                if (e.recno < 1 || e.recno > count)
                    return disagree(tag->info.name,
                                    QStringLiteral("ein Eintrag nennt den Satz %1, den die Tabelle nicht hat").arg(e.recno));
                qint32 &place = h.place[e.recno - 1];
                if (place >= 0)
                    return disagree(tag->info.name, QStringLiteral("der Satz %1 steht zweimal im Index").arg(e.recno));
                place = qint32(i);
            }
            held.push_back(std::move(h));
        }
        // A file without tags has nothing to compare, so the table need not be read for it.
        if (held.empty())
            continue;

        constexpr quint32 kChunk = 256;
        const int length = table->recordLength();
        QByteArray chunk(qsizetype(length) * kChunk, Qt::Uninitialized);
        for (quint32 first = 1; first <= count; first += kChunk) {
            const quint32 n = std::min(kChunk, count - first + 1);
            if (Status s = table->readRecords(first, n, chunk.data()); s.failed())
                return s;
            for (quint32 i = 0; i < n; ++i) {
                const quint32 recno = first + i;
                // A record appended and still being filled in has no keys yet.
                if (file.file->pendingElsewhere(recno) || keysPending(recno))
                    continue;
                const QByteArrayView record(chunk.constData() + qsizetype(i) * length, length);
                for (Held &h : held) {
                    // The place noted from the entries. Going through the records thus finds
                    // entries too many as well as entries missing.
                    const qint32 place = h.place[recno - 1];
                    if (!belongs(*h.tag, record, recno)) {
                        if (place >= 0)
                            return disagree(h.tag->info.name,
                                            QStringLiteral("der Satz %1 steht im Index, erfüllt aber die Bedingung nicht")
                                                .arg(recno));
                        continue;
                    }
                    const QByteArray key = *keyOf(*h.tag, record, recno);
                    // Records come in rising order, so the first one met with a key is the lowest
                    // and must have the entry; later ones must have none. With key A in records 2
                    // and 7, record 2 goes into lowest and record 7 must have the place -1.
                    if (h.tag->info.unique) {
                        const auto it = h.lowest.constFind(key);
                        if (it != h.lowest.cend()) {
                            if (place >= 0)
                                return disagree(h.tag->info.name,
                                                QStringLiteral("für den Schlüssel des Satzes %1 steht nicht der erste Satz im Index")
                                                    .arg(recno));
                            continue;
                        }
                        h.lowest.insert(key, recno);
                    }
                    if (place < 0)
                        return disagree(h.tag->info.name, QStringLiteral("der Satz %1 fehlt im Index").arg(recno));
                    // The record has an entry, but under a key its present values do not give.
                    if (h.entries[size_t(place)].key != key)
                        return disagree(h.tag->info.name,
                                        QStringLiteral("der Schlüssel des Satzes %1 ist nicht der seiner Werte").arg(recno));
                }
            }
        }
    }
    return {};
}

// Used after the entry of a unique tag was removed. The table is read from record 1 up to the
// first match, so this takes longer the larger the table is. If no other record has the key, the
// tag is left without it.
Status CdxIndexSet::refillUnique(Tag &tag, const QByteArray &key, quint32 removed)
{
    // The freed key goes to the lowest other record that has it.
    TableFile *table = mServer.tableFile();
    Result<quint32> count = table->refreshCount();
    if (!count)
        return count.error();
    QByteArray record(table->recordLength(), Qt::Uninitialized);
    // The record that gave up the key is passed over: the table may still show its old values, and
    // its new key is put in by applySteps().
    for (quint32 recno = 1; recno <= *count; ++recno) {
        if (recno == removed)
            continue;
        if (Status s = table->readRecord(recno, record.data()); s.failed())
            return s;
        if (belongs(tag, record, recno) && *keyOf(tag, record, recno) == key) {
            if (CdxStatus st = tag.handle->insert(key, recno); st.failed())
                return toError(st.error(), QStringLiteral("COMMIT"));
            break;
        }
    }
    return {};
}

// Works out the key changes of a write and comes back with the locks of the files concerned
// already taken.
Result<CdxIndexSet::Prepared> CdxIndexSet::plan(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord,
                                                bool append)
{
    // Taking a file's lock notices a file another workstation put in its
    // place; its tags are then read anew and the keys computed again.
    for (int attempt = 0;; ++attempt) {
        followReplacedFiles();
        Result<Prepared> prepared = planOnce(recno, oldRecord, newRecord, append);
        // At most two rounds: the second one's result is returned as it is, so the loop ends even
        // if files keep being replaced.
        if (!prepared || attempt > 0)
            return prepared;
        bool replaced = false;
        // The steps point at tags of the replaced file, so the whole plan is thrown away at the
        // end of the round, and its locks with it, before the next one is made.
        for (const File &file : mFiles)
            replaced = replaced || file.file->reopenCount() != file.reopenCount;
        if (!replaced)
            return prepared;
    }
}

// Compares, for each tag, the record's state before and after the write and keeps the differences
// as steps. Keys are computed before the lock is asked for, so a file without a difference is not
// locked at all. The plan owns the locks it took until it is applied or dropped.
Result<CdxIndexSet::Prepared> CdxIndexSet::planOnce(quint32 recno, QByteArrayView oldRecord,
                                                    QByteArrayView newRecord, bool append)
{
    const QString op = append ? QStringLiteral("APPEND") : QStringLiteral("COMMIT");
    Prepared prepared;
    prepared.recno = recno;
    prepared.append = append;
    // The first write of a record appended with its keys deferred puts
    // every key in, as an append would.
    const bool deferred = mDeferred && !mDeferred->appending && mDeferred->recno == recno;
    if (deferred) {
        // Only the local flag changes. prepared.append keeps the caller's kind of write, since
        // recordChanged() would refuse a plan marked as an append.
        append = true;
        oldRecord = QByteArrayView();
        prepared.endsDeferral = true;
    }
    for (File &file : mFiles) {
        const size_t before = prepared.steps.size();
        for (const auto &tag : mTags) {
            if (tag->file != file.file.get())
                continue;
            // The tag's problem is kept for the end and does not stop the write, so the sound tags
            // still get their keys.
            if (!tag->handle) {
                if (prepared.firstError.ok())
                    prepared.firstError = makeError(ErrorKind::Corrupt, op, file.path, tag->problem, 0, SubCodeCorrupt,
                                                    GenCodeCorruption);
                continue;
            }
            if (!append && tag->inputsKnown && oldRecord.size() == newRecord.size()) {
                // Neither key nor condition reads a byte the write changes.
                bool same = true;
                for (const auto &[offset, width] : tag->inputBytes) {
                    // Bytes that lie past the record's end can't be compared and count as changed;
                    // the keys are then computed.
                    if (offset + width > oldRecord.size()
                        || std::memcmp(oldRecord.data() + offset, newRecord.data() + offset, size_t(width)) != 0) {
                        same = false;
                        break;
                    }
                }
                if (same)
                    continue;
            }
            // Of the possible cases, a record that enters needs an insert, one that leaves a
            // removal, and one that stays under another key both. One that stays out, or stays in
            // with the same key, needs no step. For an append the old state counts as not in the
            // tag.
            Step step{tag.get(), !append && belongs(*tag, oldRecord, recno), belongs(*tag, newRecord, recno), {}, {}};
            if (step.wasIn)
                step.oldKey = *keyOf(*tag, oldRecord, recno);
            if (step.isIn)
                step.newKey = *keyOf(*tag, newRecord, recno);
            // Most writes change no key (a mark, a note): those take no index lock.
            if ((step.wasIn || step.isIn) && (step.wasIn != step.isIn || step.oldKey != step.newKey))
                prepared.steps.push_back(std::move(step));
        }
        // A file with a slot for this record must be locked even without a step, for instance when
        // no condition takes the record, because the slot has to be freed.
        const bool deferredHere = deferred && std::find(mDeferred->files.begin(), mDeferred->files.end(),
                                                        file.file.get()) != mDeferred->files.end();
        if (prepared.steps.size() == before && !deferredHere)
            continue;
        auto lock = file.file->lock(true);
        if (!lock)
            return toError(lock.error(), op);
        if (!append && file.file->pendingElsewhere(recno)) {
            // Another open appended the record and puts its keys in at its
            // first write, from the values this write leaves.
            prepared.steps.resize(before);
            // This file's steps alone were dropped, back to the length before it. Its lock goes at
            // the end of this round.
            continue;
        }
        // The lock moves into the plan and so lasts over the writing of the record. Files and
        // locks are added in pairs, and apply() relies on their equal positions.
        prepared.locks.push_back(std::move(*lock));
        prepared.files.push_back(file.file.get());
        // Set before the record is written: if the process dies between record and keys, the next
        // open finds the mark and compares.
        if (CdxStatus st = file.file->markPending(); st.failed())
            return toError(st.error(), op);
        // Until the table has written the records it collects, a kill may
        // leave keys without their records: the mark stays till then.
        if (TableFile *table = mServer.tableFile(); table && table->collectsAppends())
            file.file->holdMark();
    }
    return prepared;
}

// Carries out a plan after the record was written. The order is fixed: keys into the pages, pages
// into the files, then the slots freed. The locks end with the plan, or are kept for the next
// append.
Status CdxIndexSet::apply(Prepared &prepared)
{
    Status status = applySteps(prepared);
    // The changed pages reach the files now, before the locks go, so that a
    // failed write is told.
    for (CdxFile *file : prepared.files) {
        // A failed write takes the place of a corrupt status, which may just tell of a tag that
        // could not be kept up anyway, but not of another error that came before it.
        if (CdxStatus st = file->writePending(); st.failed() && (status.ok() || status.error().kind == ErrorKind::Corrupt))
            status = toError(st.error(), prepared.append ? QStringLiteral("APPEND") : QStringLiteral("COMMIT"));
    }
    if (prepared.endsDeferral && mDeferred) {
        // The keys are in (or the mark stays for the check): the slots go.
        for (CdxFile *file : prepared.files) {
            if (CdxStatus st = file->endPendingKeys(); st.failed() && status.ok())
                status = toError(st.error(), QStringLiteral("COMMIT"));
        }
        mDeferred.reset();
    }
    if (status.failed() && status.error().kind != ErrorKind::Corrupt) {
        // Keys half in: the mark stays for the next open and the check.
        for (CdxFile *file : prepared.files)
            file->keepMark();
    }
    // Keeps the locks beyond this write if the caller asked for it. deferKeys() then gives up the
    // one of each file it takes a slot in, and holdForAppend(false) all that are left.
    if (status.ok() && prepared.endsDeferral && mHoldForAppend && prepared.files.size() == prepared.locks.size()) {
        for (size_t i = 0; i < prepared.files.size(); ++i)
            mHeld.emplace_back(prepared.files[i], std::move(prepared.locks[i]));
        prepared.locks.clear();
    }
    return status;
}

// Switches the keeping of locks on or off. Kept locks hold up others who want to change the index,
// so the caller has to switch it off when the run of appends is over.
void CdxIndexSet::holdForAppend(bool hold)
{
    mHoldForAppend = hold;
    if (!hold)
        mHeld.clear(); // the releases write what is left
}

// Removals and changed keys come first, tag by tag, then the keys new to their tags, file by file.
// The problem of an unusable tag is returned last, when the sound tags have been served.
Status CdxIndexSet::applySteps(Prepared &prepared)
{
    const QString op = prepared.append ? QStringLiteral("APPEND") : QStringLiteral("COMMIT");
    const quint32 recno = prepared.recno;
    for (const Step &step : prepared.steps) {
        Tag &tag = *step.tag;
        if (!step.wasIn)
            continue; // put in below, with the other new keys of its file
        bool representative = true;
        // A unique tag holds just the lowest record of each key. With key A in records 2 and 7, a
        // change of record 7 finds the entry A/2 and removes nothing; a change of record 2 removes
        // A/2, and refillUnique() puts A/7 in its place.
        if (tag.info.unique) {
            auto at = tag.handle->seek(step.oldKey);
            if (!at)
                return toError(at.error(), op);
            // found is tested first, because there may be no entry to look at when the key is
            // missing.
            representative = at->found && at->entry->recno == recno && at->entry->key == step.oldKey;
        }
        if (representative) {
            if (CdxStatus st = tag.handle->remove(step.oldKey, recno); st.failed())
                return toError(st.error(), op);
            if (tag.info.unique)
                if (Status s = refillUnique(tag, step.oldKey, recno); s.failed())
                    return s;
        }
        if (step.isIn) {
            if (CdxStatus st = tag.handle->insert(step.newKey, recno); st.failed())
                return toError(st.error(), op);
        }
    }
    // The keys new to their tags go into each file's tags together (see
    // CdxTag::insertAll): a new record's keys are mostly all of this kind.
    for (CdxFile *file : prepared.files) {
        // The keys are passed as views into the plan's steps, so the steps must stay unchanged
        // until insertAll() is done.
        std::vector<CdxTag::Coming> coming;
        for (const Step &step : prepared.steps) {
            if (!step.wasIn && step.isIn && step.tag->file == file)
                coming.push_back({&*step.tag->handle, QByteArrayView(step.newKey), recno});
        }
        if (CdxStatus st = CdxTag::insertAll(coming); st.failed())
            return toError(st.error(), op);
    }
    return prepared.firstError;
}

// Reserves a slot for the coming record in each index file that has tags, so that its keys can
// wait for its first write. False is no error and means that the append puts its keys in at once.
// It is all or nothing: if one file gives no slot, those already taken are freed.
Result<bool> CdxIndexSet::deferKeys(quint32 recno)
{
    const TableFile *table = mServer.tableFile();
    // One deferral at a time, and only on a shared, writable table without an active order.
    if (mDeferred || !table || !table->isShared() || table->isReadOnly() || mServer.order())
        return false;
    followReplacedFiles();
    Deferred deferred{recno, true, {}};
    for (File &file : mFiles) {
        // A file without tags gets no keys and needs no slot.
        const bool hasTags = std::any_of(mTags.begin(), mTags.end(),
                                         [&](const auto &tag) { return tag->file == file.file.get(); });
        if (!hasTags)
            continue;
        Result<bool> began = [&]() -> Result<bool> {
            auto lock = file.file->lock(true);
            if (!lock)
                return toError(lock.error(), QStringLiteral("APPEND"));
            auto st = file.file->beginPendingKeys(recno);
            if (!st)
                return toError(st.error(), QStringLiteral("APPEND"));
            // Declined without an error; the loop then drops the whole deferral and passes the
            // false on.
            if (!*st)
                return false;
            // The slot must be on file before the record is: a lock kept
            // from the last record's write goes too (it writes both).
            CdxStatus written = lock->unlock();
            for (auto held = mHeld.begin(); held != mHeld.end(); ++held) {
                if (held->first != file.file.get())
                    continue;
                const CdxStatus last = held->second.unlock();
                if (written.ok() && last.failed())
                    written = last;
                // The iterator is invalid after this, so the loop has to be left.
                mHeld.erase(held);
                break;
            }
            // The slot may not have reached the file, so it is given back at once, and the append
            // fails before the record is written.
            if (written.failed()) {
                if (auto again = file.file->lock(true))
                    (void)file.file->endPendingKeys();
                return toError(written.error(), QStringLiteral("APPEND"));
            }
            return true;
        }();
        if (began && *began) {
            deferred.files.push_back(file.file.get());
            continue;
        }
        // dropDeferral() works on mDeferred, so the files reserved so far are put there first. The
        // error or the false is returned after that.
        mDeferred = std::move(deferred);
        dropDeferral();
        return began;
    }
    if (deferred.files.empty())
        return false;
    mDeferred = std::move(deferred);
    return true;
}

void CdxIndexSet::dropDeferral()
{
    if (!mDeferred)
        return;
    for (CdxFile *file : mDeferred->files) {
        // Nothing was appended: a slot that can not be freed now is freed
        // with the file's close, and the mark it leaves makes the next open compare.
        if (auto lock = file->lock(true))
            (void)file->endPendingKeys();
    }
    mDeferred.reset();
}

// True from the append of the record up to its first write. While the record is still being
// appended the answer is false, because appending is then set.
bool CdxIndexSet::keysPending(quint32 recno) const
{
    return mDeferred && !mDeferred->appending && mDeferred->recno == recno;
}

// To be called before the record is written. When the keys are deferred there is no plan, and
// recordAppended() goes by mDeferred instead.
Status CdxIndexSet::prepareAppend(quint32 recno, QByteArrayView record)
{
    // An older plan may still hold index locks, which go here before new ones are asked for.
    mPrepared.reset();
    Result<bool> deferred = deferKeys(recno);
    if (!deferred)
        return deferred.error();
    if (*deferred)
        return {};
    Result<Prepared> prepared = plan(recno, QByteArrayView(), record, true);
    if (!prepared)
        return prepared.error();
    mPrepared = std::move(*prepared);
    return {};
}

// To be called before the record is written, so that a lock that can't be had is known while the
// table is still unchanged.
Status CdxIndexSet::prepareChange(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord)
{
    mPrepared.reset();
    Result<Prepared> prepared = plan(recno, oldRecord, newRecord, false);
    if (!prepared)
        return prepared.error();
    mPrepared = std::move(*prepared);
    return {};
}

// The prepared write did not take place. Dropping the plan gives its locks back. A deferral is
// dropped only if its record was still to be appended; a record already in the table keeps its
// slot until a write succeeds in putting its keys in.
void CdxIndexSet::writeAbandoned()
{
    mPrepared.reset();
    if (mDeferred && mDeferred->appending)
        dropDeferral();
}

Status CdxIndexSet::recordAppended(quint32 recno, QByteArrayView record)
{
    if (mDeferred && mDeferred->appending && mDeferred->recno == recno) {
        mDeferred->appending = false; // the keys follow at the first write
        return {};
    }
    // The plan is taken out of the member, so it can serve once only, and its locks go when this
    // function ends, by whatever return.
    std::optional<Prepared> prepared = std::exchange(mPrepared, std::nullopt);
    // No plan, or one for another record or another kind of write: the work is planned now, after
    // the fact.
    if (!prepared || !prepared->append || prepared->recno != recno) {
        Result<Prepared> planned = plan(recno, QByteArrayView(), record, true);
        if (!planned)
            return planned.error();
        prepared = std::move(*planned);
    }
    return apply(*prepared);
}

Status CdxIndexSet::recordChanged(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord)
{
    std::optional<Prepared> prepared = std::exchange(mPrepared, std::nullopt);
    // The plan must also agree on whether the record's keys are still outstanding. A plan for an
    // ordinary change would try to remove old keys that were never put in.
    if (!prepared || prepared->append || prepared->recno != recno || prepared->endsDeferral != keysPending(recno)) {
        Result<Prepared> planned = plan(recno, oldRecord, newRecord, false);
        if (!planned)
            return planned.error();
        prepared = std::move(*planned);
    }
    return apply(*prepared);
}

// The old entries are not used at all: each tag is built from the records as they now stand.
Status CdxIndexSet::tableRebuilt()
{
    return reindex();
}

// The counterpart of holdMark() in planOnce(): the collected records are in the table, so the held
// marks can go. A failure does not keep the other files from being served, and the first one is
// returned.
Status CdxIndexSet::tableFlushed()
{
    Status result;
    for (File &file : mFiles) {
        if (!file.file->holdsMark())
            continue;
        if (CdxStatus st = file.file->letGoOfMark(); st.failed() && result.ok())
            result = toError(st.error(), QStringLiteral("COMMIT"));
    }
    return result;
}

} // namespace dbf
