// The two extension points through which the index layer plugs into the
// data server.
//
// Order: the sequence in which GOTOP, GOBOTTOM and SKIP visit records.
// Without one the server walks record numbers (physical order). An index
// tag implements it; the server itself still skips deleted records and
// records that fail the filter, so an order only lists candidates.
//
// IndexMaintainer: told of every change of record bytes, after the bytes
// reached the table file and while the server still holds the record (or,
// for appends, the header) lock, so that index tags stay up to date. An
// append is reported with the blank record; the values put afterwards
// arrive as a change of that record when it is written. The
// deletion mark is byte 0 of the record, so deleting and recalling are
// changes like any other.
#pragma once

#include "platform/dbf/dbferror.h"

#include <QByteArrayView>

namespace dbf {

class Order {
public:
    virtual ~Order() = default;
    // First or last record number of the order; 0 when the order is empty.
    virtual quint32 first() = 0;
    virtual quint32 last() = 0;
    // The record after or before recno, whose bytes are record (as the
    // cursor read them); 0 when there is none.
    virtual quint32 next(quint32 recno, QByteArrayView record) = 0;
    virtual quint32 previous(quint32 recno, QByteArrayView record) = 0;
};

class IndexMaintainer {
public:
    virtual ~IndexMaintainer() = default;
    // A new record was appended (its bytes as written).
    virtual Status recordAppended(quint32 recno, QByteArrayView record) = 0;
    // Record recno changed from oldRecord to newRecord (deletion mark included).
    virtual Status recordChanged(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord) = 0;
    // PACK or ZAP renumbered or removed records: every tag must be rebuilt.
    virtual Status tableRebuilt() = 0;
};

} // namespace dbf
