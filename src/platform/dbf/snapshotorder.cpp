/*
 * Steps through a fixed list of record numbers by way of a hash from number to index, built once
 * in the constructor, and answers 0 for an empty list, past either end and for a number the list
 * lacks.
 */
#include "snapshotorder.h"

namespace dbf {

SnapshotOrder::SnapshotOrder(std::vector<quint32> records) : mRecords(std::move(records))
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        mPosition.insert(mRecords[i], int(i));
}

quint32 SnapshotOrder::first()
{
    return mRecords.empty() ? 0 : mRecords.front();
}

quint32 SnapshotOrder::last()
{
    return mRecords.empty() ? 0 : mRecords.back();
}

quint32 SnapshotOrder::next(quint32 recno, QByteArrayView)
{
    const int position = mPosition.value(recno, -1);
    return position < 0 || position + 1 >= int(mRecords.size()) ? 0 : mRecords[position + 1];
}

quint32 SnapshotOrder::previous(quint32 recno, QByteArrayView)
{
    const int position = mPosition.value(recno, -1);
    return position <= 0 ? 0 : mRecords[position - 1];
}

} // namespace dbf
