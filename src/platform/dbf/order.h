// The two extension points through which the index layer plugs into the
// data server.
//
// Order: the sequence in which GOTOP, GOBOTTOM and SKIP visit records.
// Without one the server walks record numbers (physical order). An index
// tag implements it; the server itself still skips deleted records and
// records that fail the filter, so an order only lists candidates.
//
// IndexMaintainer: told of every change of record bytes before and after
// the bytes reached the table file, while the server holds the record (or,
// for appends, the header) lock, so that index tags stay up to date. An
// append is reported with the blank record; the values put afterwards
// arrive as a change of that record when it is written. A maintainer may
// leave an appended record's keys for that first write (keysPending). The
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
    // The order then stands on that entry.
    virtual quint32 first() = 0;
    virtual quint32 last() = 0;
    // The record after or before the entry the order stands on, when that
    // entry is recno's; otherwise (the cursor came to recno some other way)
    // after or before the place of record (its bytes as the cursor read
    // them). 0 when there is none.
    virtual quint32 next(quint32 recno, QByteArrayView record) = 0;
    virtual quint32 previous(quint32 recno, QByteArrayView record) = 0;
    // Whether the entry the order stands on belongs to record recno as it
    // is now (its key, its condition). An index a killed writer left behind
    // may hold entries that no longer fit their record; the cursor passes
    // them over and moves on from the entry's own place, so a walk never
    // visits a record twice and always ends.
    virtual bool holds(quint32 recno, QByteArrayView record)
    {
        (void)recno;
        (void)record;
        return true;
    }
    // The order stands on the entry of key and recno (after a seek).
    virtual void standOn(QByteArrayView key, quint32 recno)
    {
        (void)key;
        (void)recno;
    }
    // The cursor came to its record otherwise, or changed its key: the next
    // move starts from the record's place.
    virtual void forget() {}
    // The error that made the last first, last, next or previous return 0
    // (a damaged index; it was handed to the error listener already), once;
    // nothing when that 0 meant the end of the order.
    virtual Status takeError() { return {}; }
};

class IndexMaintainer {
public:
    virtual ~IndexMaintainer() = default;
    // Called before an append's or a change's bytes reach the table file,
    // with the record as it will be written (an append: the blank record
    // and the number it gets). The index layer computes the keys, takes the
    // locks the change needs and marks the files it will change, so that a
    // writer killed before the keys are in leaves a mark the next open and
    // the database check find. recordAppended / recordChanged or
    // writeAbandoned follows.
    virtual Status prepareAppend(quint32 recno, QByteArrayView record)
    {
        (void)recno;
        (void)record;
        return {};
    }
    virtual Status prepareChange(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord)
    {
        (void)recno;
        (void)oldRecord;
        (void)newRecord;
        return {};
    }
    // The prepared write did not happen.
    virtual void writeAbandoned() {}
    // An append follows the write-back now under way (true), or has been
    // made or given up (false): the index layer may keep the locks of the
    // write-back for the append's own use of the same files until then.
    virtual void holdForAppend(bool hold) { (void)hold; }
    // Whether record recno, appended through this server, still waits for
    // its first write to put it into the index: the server then writes it
    // back on its next move, COMMIT or CLOSE even when nothing changed.
    virtual bool keysPending(quint32 recno) const
    {
        (void)recno;
        return false;
    }
    // A new record was appended (its bytes as written).
    virtual Status recordAppended(quint32 recno, QByteArrayView record) = 0;
    // Record recno changed from oldRecord to newRecord (deletion mark included).
    virtual Status recordChanged(quint32 recno, QByteArrayView oldRecord, QByteArrayView newRecord) = 0;
    // PACK or ZAP renumbered or removed records: every tag must be rebuilt.
    virtual Status tableRebuilt() = 0;
    // The records an exclusive open collected in memory are now in the
    // table file (see TableFile::flush).
    virtual Status tableFlushed() { return {}; }
};

} // namespace dbf
