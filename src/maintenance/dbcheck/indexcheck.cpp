/*
 * Turns a schema's index files into a list of entries, compares the first entry with the tags read
 * from a table's production index, and flattens all entries into the tags of a new index. The list
 * states the unique and descending flags in the opposite sense, so each step that crosses between
 * the two forms inverts or compares them accordingly. The build itself is left to the index
 * service in force, whose ticks are turned into percentages here.
 */
#include "maintenance/dbcheck/indexcheck.h"

#include "platform/system/userinterface.h"

namespace dbcheck {

namespace {

const dbf::TagSpec *findTag(const QList<dbf::TagSpec> &tags, const QString &name)
{
    for (const dbf::TagSpec &tag : tags)
        if (tag.name.compare(name, Qt::CaseInsensitive) == 0)
            return &tag;
    return nullptr;
}

} // namespace

QList<data::IndexListEntry> indexListOf(const data::TableSchema &schema)
{
    QList<data::IndexListEntry> entries;
    for (const data::IndexFile &index : schema.indexFiles) {
        data::IndexListEntry entry{index.name, index.folder, {}};
        for (const dbf::TagSpec &tag : index.tags)
            entry.tags.append(data::IndexTagEntry{tag.name, !tag.unique, !tag.descending, tag.key, tag.forCondition});
        entries.append(entry);
    }
    return entries;
}

bool ordersDiffer(const QList<data::IndexListEntry> &indexList, const StoredIndex &stored)
{
    if (indexList.isEmpty())
        return false;
    bool fault = false;
    // An index that was not read differs at the first row. An entry without tags has no rows, so
    // it never differs, even when the index file is missing.
    for (const data::IndexTagEntry &row : indexList.first().tags) {
        if (stored.state != StoredIndex::State::Read) {
            fault = true;
            continue;
        }
        const dbf::TagSpec *tag = findTag(stored.tags, row.name);
        if (!tag) {
            fault = true;
            continue;
        }
        // Equal values mean a contradiction because the flags have opposite senses: unique true
        // with duplicatesAllowed true differs, unique true with duplicatesAllowed false agrees.
        if (tag->unique == row.duplicatesAllowed)
            fault = true;
        if (tag->descending == row.ascending)
            fault = true;
        if (tag->key.toUpper() != row.key.toUpper())
            fault = true;
        if (tag->forCondition.toUpper() != row.forCondition.toUpper())
            fault = true;
    }
    return fault;
}

QList<dbf::TagSpec> tagsToCreate(const QList<data::IndexListEntry> &indexList)
{
    QList<dbf::TagSpec> tags;
    for (const data::IndexListEntry &entry : indexList) {
        for (const data::IndexTagEntry &row : entry.tags) {
            const dbf::TagSpec tag{row.name, row.key, row.forCondition, !row.duplicatesAllowed, !row.ascending};
            bool replaced = false;
            // Tags named A, B and a come out as a, B: the later definition takes over the earlier
            // one's position.
            for (dbf::TagSpec &existing : tags) {
                if (existing.name.compare(tag.name, Qt::CaseInsensitive) == 0) {
                    existing = tag;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                tags.append(tag);
        }
    }
    return tags;
}

dbf::Status CREATEINDEX(const QString &tablePath, const QList<dbf::TagSpec> &tags, quint32 recordCount,
                        bool withProgress)
{
    IndexService *service = indexService();
    if (!service || tags.isEmpty())
        return {};
    // Hundredth of the work: tag-record pairs / 100. The service ticks every
    // 100 records of a tag, so a whole build ticks about that many times.
    const qint64 hundredth = qint64(tags.size()) * qint64(recordCount) / 100;
    // The tick holds a reference to this local, so it must not be called after this function has
    // returned.
    qint64 counter = 0;
    std::function<void()> tick;
    // Below 100 tag-record pairs the division gives 0; no tick is set then, which also keeps the
    // percentage from dividing by zero. With 3 tags and 5000 records hundredth is 150, so the 75th
    // tick shows 50 percent.
    if (withProgress && hundredth > 0) {
        tick = [&counter, hundredth] {
            ++counter;
            const double percent = double(counter) * 100.0 / double(hundredth);
            UserInterface::current().progressUpdate(percent > 100.0 ? 100 : int(percent));
        };
    }
    return service->build(tablePath, tags, tick);
}

} // namespace dbcheck
