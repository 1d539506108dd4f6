// Expressions read records through a RecordContext. BufferRecordContext
// reads a record's bytes directly: the index layer computes keys of old and
// new record bytes with it, and filters read the cursor's record with it.
#pragma once

#include "platform/dbf/expression.h"
#include "platform/dbf/memofile.h"
#include "platform/dbf/tableformat.h"

#include <QByteArrayView>

namespace dbf {

class BufferRecordContext : public RecordContext {
public:
    // record must stay valid while the context is used; memo may be null
    // (memo fields then read as "").
    BufferRecordContext(const QList<FieldLayout> &fields, QByteArrayView record, quint32 recno,
                        const MemoFile *memo = nullptr)
        : mFields(fields), mRecord(record), mRecno(recno), mMemo(memo)
    {
    }
    QVariant fieldValue(int index) const override;
    int recordNumber() const override { return int(mRecno); }
    bool isDeleted() const override { return !mRecord.isEmpty() && mRecord.at(0) == '*'; }

private:
    const QList<FieldLayout> &mFields;
    QByteArrayView mRecord;
    quint32 mRecno;
    const MemoFile *mMemo;
};

} // namespace dbf
