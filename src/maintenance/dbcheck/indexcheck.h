// The comparison of a table's production index with its class's index list
// and the creation of all listed tags, with the progress a long build shows.
#pragma once

#include "data/schemaserver.h"
#include "maintenance/dbcheck/indexservice.h"

#include <QList>

namespace dbcheck {

// The index list of a schema, as its server class's INDEXLIST gives it.
QList<data::IndexListEntry> indexListOf(const data::TableSchema &schema);

// True when the production index lacks a tag of the first entry of the
// index list, or holds it with another unique or descending flag, another
// key or another condition (both compared in upper case, blanks counting).
// A missing or unreadable index differs. Tags the list does not name are
// not looked at.
bool ordersDiffer(const QList<data::IndexListEntry> &indexList, const StoredIndex &stored);

// The tags a build creates: every tag of every entry in list order; a tag
// whose name an earlier entry already gave replaces that one in its place,
// as a second creation of an order replaces the first.
QList<dbf::TagSpec> tagsToCreate(const QList<data::IndexListEntry> &indexList);

// Builds the production index of the table at tablePath with tags through
// the installed service. When withProgress is set, the progress window in
// force (opened by the caller) shows the share of the work done: every 100
// records of a tag add 100 / (tags × recordCount / 100) percent. Returns the
// service's error; without a service nothing is built and no error given.
dbf::Status CREATEINDEX(const QString &tablePath, const QList<dbf::TagSpec> &tags, quint32 recordCount,
                        bool withProgress);

} // namespace dbcheck
