// The compound index files a data server has open, and how they serve it:
// the tags' key and FOR expressions compiled against the table, the orders
// the server walks, seeks, order creation and rebuilding, and the upkeep of
// every tag on each append, record change, pack and zap.
//
// The production index (the .cdx of the table's base name) is opened with
// the table and stays open while the table is; further index files come
// and go with SETINDEX and CLEARINDEX. Every change of one file's tags is
// made under that file's index lock, so another workstation's cursor sees
// either none or all of it and finds the new order on its next move.
//
// Tags keep what building them anew gives: every record (deleted ones
// included) that meets the FOR condition, and in unique tags for each key
// only the record with the lowest number.
#pragma once

#include "platform/dbf/cdxfile.h"
#include "platform/dbf/dbferror.h"
#include "platform/dbf/expression.h"
#include "platform/dbf/order.h"
#include "platform/dbf/tableformat.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace dbf {

class DBSERVER;

// The conditions SETORDERCONDITION sets for the next order created.
struct OrderCondition {
    QString forCondition;
    bool descending = false;
    // Called every evalInterval records while an order is built; false stops the build.
    std::function<bool()> evalBlock;
    int evalInterval = 0;
};

// One order to create: its tag name, key expression, uniqueness and conditions.
struct OrderDefinition {
    QString name;
    QString keyExpression;
    bool unique = false;
    OrderCondition condition;
};

class CdxIndexSet : public IndexMaintainer, public std::enable_shared_from_this<CdxIndexSet> {
public:
    struct Tag {
        CdxFile *file = nullptr;
        CdxTagInfo info;
        std::optional<CdxTag> handle;
        std::optional<Expression> key;
        std::optional<Expression> condition;
        CdxKeyType type = CdxKeyType::Character;
        QString problem; // why the tag can not be used; empty when it can
        // A key made of character fields joined is their bytes: (offset,
        // width) of each in the record; empty for any other key.
        std::vector<std::pair<int, int>> keyBytes;
        // A key of character fields and STR() of number fields joined, made
        // from the record's bytes: its parts (see Expression::joinedParts),
        // and the length the expression gives its value; empty for a key
        // of character fields alone and for any other key.
        struct KeyPart {
            FieldLayout field; // a copy: the table's layout goes with a reopen
            Expression::JoinedPart part;
        };
        std::vector<KeyPart> keyParts;
        int keyTextLength = 0;
        // A key of one number field: the field's layout.
        std::optional<FieldLayout> numberField;
        // The record bytes (offset, width) the key and the FOR condition
        // read, when nothing else feeds them (no memo); a write that leaves
        // them alone leaves the tag alone. inputsKnown false: always compute.
        std::vector<std::pair<int, int>> inputBytes;
        bool inputsKnown = false;
    };

    explicit CdxIndexSet(DBSERVER &server);

    // The production index path of the table (resolved in any letter case).
    QString productionPath() const;
    // Opens the production index when it exists; nothing when it does not.
    Status openProduction();
    // Opens an index file (".cdx" added to a name without extension, a
    // name without folder taken from the table's folder). Corrupt when it
    // is not a sound compound index; already open files are not opened twice.
    Status open(const QString &file);
    // Closes every index file but the production index.
    void closeSecondary();
    bool isEmpty() const { return mFiles.empty(); }

    // The tag of that name (any letter case) in the given index file or in
    // any open one; nullptr when there is none.
    Tag *find(const QString &name, const QString &indexFile = QString());
    // Tag number n (1-based) in the order the open files hold their tags
    // (creation order); nullptr when out of range.
    Tag *at(int number);

    // Why no order may walk tag: the open found its file out of step with
    // the table (the message said so); empty when it may.
    QString walkRefusal(const Tag &tag) const;
    // An order walking tag name for the server; nullptr when it can not be used.
    std::unique_ptr<Order> makeOrder(const QString &name);
    // The tag an order walks (name in upper case), looked up again only
    // when the open files' tags changed since version; cached and version
    // are the order's own.
    Tag *orderTag(const QString &name, std::uint64_t &version, Tag *&cached);

    // Key of a record for a tag (nothing when the tag is unusable).
    std::optional<QByteArray> keyOf(const Tag &tag, QByteArrayView record, quint32 recno) const;
    bool belongs(const Tag &tag, QByteArrayView record, quint32 recno) const;
    // Whether key is the key of the record for the tag (compared in place when it can).
    bool keyIs(const Tag &tag, QByteArrayView record, quint32 recno, QByteArrayView key) const;
    // The key bytes a seek of value looks for in tag: text as Windows-1252
    // bytes (a prefix of the key), numbers, dates and logicals in their key
    // form. InvalidArgument when the value's type does not fit the tag.
    Result<QByteArray> seekValue(const Tag &tag, const QVariant &value) const;

    // Creates (or replaces) an order from every record of the table.
    Status createOrder(const QString &name, const QString &indexFile, const QString &keyExpression, bool unique,
                       const OrderCondition &condition);
    // Creates several orders in indexFile as createOrder would one after
    // the other (the file comes out the same), reading the table once for
    // all of them. No order is created when an expression is refused or
    // the build is stopped.
    Status createOrders(const std::vector<OrderDefinition> &orders, const QString &indexFile);
    // Builds every usable tag of every open index file anew.
    Status reindex();

    // Structure check of every open index file.
    Status check();

    // Compares every tag of the open index files (or of indexFile only)
    // with the keys computed from the table: every record that meets a
    // tag's condition has exactly one entry, under the key of its current
    // values (in a unique tag only the lowest record of each key has one),
    // no entry names another record or one the table lacks, and the entries
    // ascend in the tag's order. The table is read under the index files'
    // read locks, so writers of this engine are never caught half-way.
    // Corrupt naming the index file and the first disagreement found; a tag
    // whose expressions do not compile disagrees too.
    Status compareWithTable(const CdxFile *indexFile = nullptr);

    Status prepareAppend(quint32 recno, QByteArrayView record) override;
    Status prepareChange(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord) override;
    void writeAbandoned() override;
    void holdForAppend(bool hold) override;
    bool keysPending(quint32 recno) const override;
    Status recordAppended(quint32 recno, QByteArrayView record) override;
    Status recordChanged(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord) override;
    Status tableRebuilt() override;
    Status tableFlushed() override;

    // The engine's error record for an index error.
    Error toError(const CdxError &error, const QString &operation) const;
    // The table's record count, read anew (records other workstations
    // appended included).
    Result<quint32> recordCount() const;

private:
    struct File {
        std::unique_ptr<CdxFile> file;
        QString path;
        bool production = false;
        int reopenCount = 0; // of the file when its tags were loaded
        // Set when the open found the file not matching its table: the
        // message. Its tags are kept, not walked.
        QString notMatching{};
    };
    // The keys one write changes, computed before the record is written,
    // with the write locks of the files they lie in (marked pending).
    struct Step {
        Tag *tag;
        bool wasIn, isIn;
        QByteArray oldKey, newKey;
    };
    struct Prepared {
        quint32 recno = 0;
        bool append = false;
        std::vector<Step> steps;
        std::vector<CdxFile::Lock> locks;
        std::vector<CdxFile *> files; // those locked, in lock order
        Status firstError; // a tag that can not be kept up to date
        bool endsDeferral = false; // the first write of a record appended with its keys deferred
    };
    // A record appended through a shared open in record order: its keys go
    // into the tags at its first write, when its values are known, and not
    // as blank keys at the append (which the write would only move again).
    // Until then a slot in each index file marks it as pending (see
    // CdxFile::beginPendingKeys); other opens see it in record order only.
    struct Deferred {
        quint32 recno = 0;
        bool appending = true; // prepared, the table's append not yet done
        std::vector<CdxFile *> files;
    };
    // Takes the slots for an append about to happen; false when the keys
    // must go in at once (an order is walked, the table is held alone, no
    // slot is free).
    Result<bool> deferKeys(quint32 recno);
    void dropDeferral();
    Result<Prepared> plan(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord, bool append);
    Result<Prepared> planOnce(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord, bool append);
    Status apply(Prepared &prepared);
    Status applySteps(Prepared &prepared);

    void followReplacedFiles();
    // Fills the shortcuts of a tag whose expressions are compiled.
    void prepareShortcuts(Tag &tag) const;
    Status openFile(const QString &path, bool production, bool create);
    Status loadTags(File &file);
    // Builds every usable tag of file anew (under its write lock).
    Status reindexFile(File &file);
    // The check of a file found marked by an interrupted write (see
    // CdxFile::markPending): compared with the table, and cleared when it
    // agrees; built anew on an exclusive open when it does not, else
    // Corrupt asking for the database check.
    Status repairInterrupted(File &file);
    QString indexPathFor(const QString &file) const;
    // The keys of one tag being built, and its build's progress block.
    struct Build {
        const Tag *tag;
        const OrderCondition *progress;
        CdxKeyList keys;
    };
    // Builds the tags into file in their order, reading the table once for
    // as many of them as the keys held in memory at once allow; between
    // runs after each tag but the last. op names the operation in errors.
    Status buildTags(CdxFile &file, std::vector<Build> &builds, const QString &op,
                     const std::function<Status()> &between);
    // Gathers the keys of builds [first, last) with one pass over the table.
    Status collectKeys(std::vector<Build> &builds, size_t first, size_t last, quint32 count) const;
    // Writes the key of a record for a usable tag into out (keyLength bytes).
    void keyInto(const Tag &tag, QByteArrayView record, quint32 recno, char *out) const;
    // The same for a tag with keyParts, from the record's bytes alone.
    void joinedKeyInto(const Tag &tag, QByteArrayView record, char *out) const;
    Status refillUnique(Tag &tag, const QByteArray &key, quint32 removed);
    void markProduction();

    DBSERVER &mServer;
    std::vector<File> mFiles;
    std::vector<std::unique_ptr<Tag>> mTags;
    std::vector<std::unique_ptr<Tag>> mRetired;
    std::optional<Prepared> mPrepared;
    std::optional<Deferred> mDeferred;
    // The write lock of each file a record's first write changed, kept when
    // an append follows: the append takes its slot in the same hold, and
    // the release writes both with one write of the header.
    bool mHoldForAppend = false;
    std::list<std::pair<CdxFile *, CdxFile::Lock>> mHeld;
    std::uint64_t mTagsVersion = 1; // raised whenever mTags changes
};

} // namespace dbf
