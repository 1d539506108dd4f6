// The data server's operations on compound indexes and orders; the index
// files themselves are handled by CdxIndexSet.
#include "platform/dbf/dbserver.h"

#include "platform/dbf/tablefile.h"

#include <QFileInfo>

namespace dbf {

// The set is registered as index maintainer before the production index is opened. Callers run
// this only while mIndexes is null, so one set serves the server.
Status DBSERVER::openIndexes()
{
    mIndexes = std::make_shared<CdxIndexSet>(*this);
    addIndexMaintainer(mIndexes);
    return mIndexes->openProduction();
}

// A blank name means the current order. Null comes back without an index set, without a current
// order or for a name not found, so every caller has to test for it.
CdxIndexSet::Tag *DBSERVER::orderTag(const QString &tagName) const
{
    if (!mIndexes)
        return nullptr;
    const QString name = tagName.trimmed().isEmpty() ? ORDERNAME() : tagName;
    return name.isEmpty() ? nullptr : mIndexes->find(name);
}

bool DBSERVER::SETINDEX(const QString &indexFile)
{
    // The error of an earlier call is cleared first, so lastError() afterwards speaks of this
    // call. The pending edit is then written before the set of indexes changes.
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETINDEX")) || !writeBack())
        return false;
    if (!mIndexes && openIndexes().failed())
        return false;
    if (Status s = mIndexes->open(indexFile); s.failed())
        return fail(s.error());
    return true;
}

bool DBSERVER::SETORDER(const QString &tagName, const QString &indexFile)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETORDER")) || !writeBack())
        return false;
    // An unknown tag gives false with no error recorded, while the two refusals below record one.
    CdxIndexSet::Tag *tag = mIndexes ? mIndexes->find(tagName, indexFile) : nullptr;
    if (!tag)
        return false;
    // A tag can be listed without a usable handle; its problem text then says why.
    if (!tag->handle)
        return fail(makeError(ErrorKind::Corrupt, QStringLiteral("SETORDER"), mFile->path(), tag->problem, 0,
                              SubCodeCorrupt, GenCodeCorruption));
    if (const QString refusal = mIndexes->walkRefusal(*tag); !refusal.isEmpty())
        return fail(makeError(ErrorKind::Corrupt, QStringLiteral("SETORDER"), tag->file->path(), refusal, 0,
                              SubCodeCorrupt, GenCodeCorruption));
    // Order and name are changed together and only after all refusals, so a failed call keeps the
    // previous order. orderTag and SEEK rely on the two matching.
    setOrder(mIndexes->makeOrder(tag->info.name));
    mOrderName = tag->info.name;
    return true;
}

bool DBSERVER::SETORDER(int orderNumber)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETORDER")) || !writeBack())
        return false;
    // Number 0 switches the order off; tags count from 1. Any other number is turned into its name
    // and goes through the checks of the named version.
    if (orderNumber == 0) {
        setOrder(nullptr);
        mOrderName.clear();
        return true;
    }
    CdxIndexSet::Tag *tag = mIndexes ? mIndexes->at(orderNumber) : nullptr;
    return tag && SETORDER(tag->info.name);
}

bool DBSERVER::CLEARINDEX()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("CLEARINDEX")) || !writeBack())
        return false;
    // The order goes first, since it may belong to one of the files closed below.
    setOrder(nullptr);
    mOrderName.clear();
    if (mIndexes)
        mIndexes->closeSecondary();
    return true;
}

QVariant DBSERVER::ORDERINFO(int kind, const QString &tagName) const
{
    const CdxIndexSet::Tag *tag = orderTag(tagName);
    if (!tag)
        return QVariant();
    switch (kind) {
    case DBOI_CONDITION:
        return tag->info.forExpression;
    case DBOI_EXPRESSION:
        return tag->info.keyExpression;
    case DBOI_NAME:
        return tag->info.name;
    case DBOI_NUMBER:
        // The number is found by comparing tags from 1 upwards until at() returns none, so the
        // third tag gives 3.
        for (int n = 1; mIndexes->at(n); ++n)
            if (mIndexes->at(n) == tag)
                return n;
        return QVariant();
    case DBOI_BAGNAME:
        return QFileInfo(tag->file->path()).fileName();
    default:
        return QVariant();
    }
}

bool DBSERVER::ORDERISUNIQUE(const QString &tagName) const
{
    const CdxIndexSet::Tag *tag = orderTag(tagName);
    // False stands for a missing tag as well as for one that is not unique.
    return tag && tag->info.unique;
}

bool DBSERVER::ORDERDESCEND(const QString &tagName) const
{
    const CdxIndexSet::Tag *tag = orderTag(tagName);
    return tag && tag->info.descending;
}

bool DBSERVER::SETORDERCONDITION(const QString &forCondition, std::function<bool()> evalBlock, int evalInterval,
                                 bool descending)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("SETORDERCONDITION")))
        return false;
    // Compiled here only to reject a faulty condition early; what is stored is the text. A blank
    // condition is accepted.
    if (!forCondition.trimmed().isEmpty() && !compileCondition(forCondition, QStringLiteral("SETORDERCONDITION")))
        return false;
    // Kept for the next CREATEORDER and replaced by a further call. No table data is touched, so
    // no pending edit is written.
    mOrderCondition = OrderCondition{forCondition.trimmed(), descending, std::move(evalBlock), evalInterval};
    return true;
}

bool DBSERVER::CREATEORDER(const QString &tagName, const QString &indexFile, const QString &keyExpression, bool unique)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("CREATEORDER")) || !writeBack())
        return false;
    if (!mIndexes && openIndexes().failed())
        return false;
    const OrderCondition condition = mOrderCondition.value_or(OrderCondition());
    // The condition serves one creation: it is taken out before the attempt, so it does not reach
    // a later order even when this one fails.
    mOrderCondition.reset();
    if (Status s = mIndexes->createOrder(tagName, indexFile, keyExpression, unique, condition); s.failed())
        return fail(s.error());
    return SETORDER(tagName, indexFile) && GOTOP();
}

bool DBSERVER::createOrders(const QList<TagSpec> &tags, const QString &indexFile, std::function<bool()> evalBlock,
                            int evalInterval)
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("CREATEORDER")) || !writeBack())
        return false;
    if (!mIndexes && openIndexes().failed())
        return false;
    // Each TagSpec brings its own condition and direction, so one left by SETORDERCONDITION is
    // discarded, even when the list is empty.
    mOrderCondition.reset();
    if (tags.isEmpty())
        return true;
    std::vector<OrderDefinition> orders;
    for (const TagSpec &tag : tags)
        orders.push_back(OrderDefinition{tag.name, tag.key, tag.unique,
                                         OrderCondition{tag.forCondition.trimmed(), tag.descending, evalBlock, evalInterval}});
    if (Status s = mIndexes->createOrders(orders, indexFile); s.failed())
        return fail(s.error());
    // The last tag of the list becomes the current order, on its first record: after creating A
    // and B, B is active.
    return SETORDER(tags.last().name, indexFile) && GOTOP();
}

bool DBSERVER::REINDEX()
{
    mLastError.reset();
    if (!ensureOpen(QStringLiteral("REINDEX")) || !writeBack())
        return false;
    // Rebuilding needs the table exclusively, so a shared one is refused before any index is
    // touched.
    if (mFile->isShared())
        return fail(makeError(ErrorKind::NeedsExclusive, QStringLiteral("REINDEX"), mFile->path(),
                              QStringLiteral("Die Tabelle %1 muss zum Neuaufbau der Indizes exklusiv geöffnet sein.")
                                  .arg(mFile->path()),
                              OsSharingViolation, 0, GenCodeShared));
    // Without indexes there is nothing to rebuild, and the call only goes to the top.
    if (mIndexes) {
        if (Status s = mIndexes->reindex(); s.failed())
            return fail(s.error());
    }
    return GOTOP();
}

bool DBSERVER::SEEK(const QVariant &value, bool softSeek, bool last)
{
    mLastError.reset();
    // Cleared before the first exit, so a failed search cannot leave the result of an earlier one.
    mFound = false;
    if (!ensureOpen(QStringLiteral("SEEK")) || !writeBack())
        return false;
    CdxIndexSet::Tag *tag = orderTag(QString());
    // Both are needed: the handle finds the entry, and mOrder carries the walk on from there.
    if (!tag || !tag->handle || !mOrder)
        return fail(makeError(ErrorKind::InvalidArgument, QStringLiteral("SEEK"), mFile->path(),
                              QStringLiteral("Für die Suche in %1 ist keine Indexordnung gesetzt.").arg(mFile->path()),
                              0, 0, GenCodeArgument));
    Result<QByteArray> key = mIndexes->seekValue(*tag, value);
    if (!key)
        return fail(key.error());
    // No count read here: a record another workstation appended is counted
    // when the seek lands on it.
    auto result = last ? tag->handle->seekLast(*key) : tag->handle->seek(*key);
    if (!result)
        return fail(mIndexes->toError(result.error(), QStringLiteral("SEEK")));
    // Judges the record actually reached, not the index entry: the walk to a visible record may
    // have left the matching keys. The key is computed anew from the record buffer, and the record
    // must also belong to the tag.
    auto matches = [&] {
        if (mEof)
            return false;
        const std::optional<QByteArray> current = mIndexes->keyOf(*tag, QByteArrayView(mRecord), mRecno);
        return current && cdxComparePrefix(tag->type, *current, *key) == 0
            && mIndexes->belongs(*tag, QByteArrayView(mRecord), mRecno);
    };
    mBof = false;
    bool placed = false;
    if (last && result->found) {
        // The last visible match lies at or before the last match in the tag.
        mOrder->standOn(result->entry->key, result->entry->recno);
        // If no visible match lies backwards, the search starts again from the front. mLastError
        // was cleared on entry, so if it is set now the walk itself failed.
        if (seekVisibleBackward(result->entry->recno) && matches())
            placed = true;
        else if (mLastError)
            return false;
        if (!placed) {
            result = tag->handle->seek(*key);
            if (!result)
                return fail(mIndexes->toError(result.error(), QStringLiteral("SEEK")));
        }
    }
    if (!placed) {
        if (!result->entry) {
            goEof();
        } else {
            // The order must stand on the entry before the walk, which may pass over records that
            // are not visible.
            mOrder->standOn(result->entry->key, result->entry->recno);
            if (!seekVisibleForward(result->entry->recno))
                return false;
        }
    }
    const bool found = matches();
    // A miss normally ends at the end of the file. With softSeek the server stays on the record
    // reached, for example the next larger key, but the call still returns false.
    if (!found && !softSeek)
        goEof();
    mFound = found;
    // Sent after mFound is set, so a listener that asks for it sees this search.
    announce(Notification::RecordMoved);
    return found;
}

bool DBSERVER::CHECKINDEX()
{
    mLastError.reset();
    // Unlike the calls that change orders, this writes no pending edit first. A table without
    // indexes passes.
    if (!ensureOpen(QStringLiteral("CHECKINDEX")))
        return false;
    if (mIndexes) {
        if (Status s = mIndexes->check(); s.failed())
            return fail(s.error());
    }
    return true;
}

} // namespace dbf
