// SnapshotOrder: a fixed sequence of record numbers, sorted once by the
// caller. Used where a table has no index tag for the wanted order (a list
// sorted in memory); records appended later are not in it.
#pragma once

#include "platform/dbf/order.h"

#include <QHash>

#include <vector>

namespace dbf {

class SnapshotOrder final : public Order {
public:
    explicit SnapshotOrder(std::vector<quint32> records);

    quint32 first() override;
    quint32 last() override;
    quint32 next(quint32 recno, QByteArrayView record) override;
    quint32 previous(quint32 recno, QByteArrayView record) override;

private:
    std::vector<quint32> mRecords;
    QHash<quint32, int> mPosition;
};

} // namespace dbf
