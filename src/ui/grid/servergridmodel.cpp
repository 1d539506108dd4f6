#include "servergridmodel.h"

#include "ui/core/deletedrecord.h"

#include "platform/dbf/tablefile.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

ServerGridModel::ServerGridModel(dbf::DBSERVER &server, const QStringList &fields, QObject *parent)
    : GridModel(parent), mServer(server)
{
    for (const QString &field : fields) {
        GridColumn column;
        column.field = field.toUpper();
        column.caption = column.field;
        const int position = server.FIELDPOS(field);
        if (position > 0) {
            const QString type = server.FIELDINFO(dbf::DBS_TYPE, position).toString();
            column.type = type.isEmpty() ? 'C' : type.at(0).toLatin1();
            column.length = server.FIELDINFO(dbf::DBS_LEN, position).toInt();
            column.decimals = server.FIELDINFO(dbf::DBS_DEC, position).toInt();
        }
        if (column.type == 'N')
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        mColumns.append(column);
    }
    mServer.attach(this);
    reload();
}

ServerGridModel::~ServerGridModel()
{
    mServer.detach(this);
}

int ServerGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

QVariant ServerGridModel::value(int row, int column) const
{
    if (row < 0 || row >= int(mRows.size()) || column < 0 || column >= int(mRows[row].values.size()))
        return QVariant();
    return mRows[row].values[column];
}

void ServerGridModel::readRow(Row &row) const
{
    row.values.clear();
    row.values.reserve(mColumns.size());
    for (const GridColumn &column : mColumns)
        row.values.push_back(mServer.USED() ? mServer.FIELDGET(column.field) : QVariant());
}

std::vector<ServerGridModel::Row> ServerGridModel::walk(bool exactReturn)
{
    QScopedValueRollback<bool> guard(mOwnMove, true);
    std::vector<Row> rows;
    if (!mServer.USED())
        return rows;
    const bool atEnd = mServer.ISEOF();
    const quint32 current = atEnd ? 0 : mServer.RECNO();
    bool ok = mServer.GOTOP();
    while (ok && !mServer.ISEOF()) {
        Row row;
        row.recno = mServer.RECNO();
        readRow(row);
        rows.push_back(std::move(row));
        ok = mServer.SKIP(1);
    }
    if (exactReturn) {
        if (atEnd) {
            if (mServer.GOBOTTOM())
                mServer.SKIP(1);
        } else {
            mServer.GOTO(current);
        }
        return rows;
    }
    // Back to where the window stood, or to the first listed record.
    const bool listed = std::any_of(rows.begin(), rows.end(), [current](const Row &row) { return row.recno == current; });
    if (current != 0 && listed)
        mServer.GOTO(current);
    else
        mServer.GOTOP();
    return rows;
}

void ServerGridModel::reload()
{
    std::vector<Row> rows = walk();
    beginResetModel();
    mRows = std::move(rows);
    endResetModel();
}

void ServerGridModel::update(bool exactReturn)
{
    std::vector<Row> rows = walk(exactReturn);
    // The record numbers of a list, one position left out.
    const auto recordsWithout = [](const std::vector<Row> &list, size_t skip) {
        std::vector<quint32> records;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i != skip)
                records.push_back(list[i].recno);
        }
        return records;
    };
    const auto sameRecords = [&](const std::vector<Row> &a, size_t skipA, const std::vector<Row> &b, size_t skipB) {
        return recordsWithout(a, skipA) == recordsWithout(b, skipB);
    };
    const auto firstDifference = [](const std::vector<Row> &a, const std::vector<Row> &b) {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i].recno == b[i].recno)
            ++i;
        return i;
    };
    const size_t none = size_t(-1);
    // One record more or less (an append, a deletion, a recall) is told as
    // that row, so that the views keep their selection and scroll position.
    if (rows.size() == mRows.size() + 1) {
        const size_t at = firstDifference(mRows, rows);
        if (sameRecords(mRows, none, rows, at)) {
            beginInsertRows(QModelIndex(), int(at), int(at));
            mRows.insert(mRows.begin() + qsizetype(at), rows[at]);
            endInsertRows();
            // Both lists now hold the same records in the same order.
            takeValues(rows);
            return;
        }
    } else if (rows.size() + 1 == mRows.size()) {
        const size_t at = firstDifference(mRows, rows);
        if (sameRecords(mRows, at, rows, none)) {
            beginRemoveRows(QModelIndex(), int(at), int(at));
            mRows.erase(mRows.begin() + qsizetype(at));
            endRemoveRows();
            takeValues(rows);
            return;
        }
    } else if (rows.size() == mRows.size() && sameRecords(mRows, none, rows, none)) {
        takeValues(rows);
        return;
    } else if (rows.size() == mRows.size()) {
        // One record moved: the first difference is either the record that
        // left its place or the one that arrived there.
        const size_t at = firstDifference(mRows, rows);
        const auto positionIn = [none](const std::vector<Row> &list, quint32 recno) {
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].recno == recno)
                    return i;
            }
            return none;
        };
        for (const auto &[from, to] : {std::pair{at, positionIn(rows, mRows[at].recno)},
                                       std::pair{positionIn(mRows, rows[at].recno), at}}) {
            if (from == none || to == none || from == to || !sameRecords(mRows, from, rows, to))
                continue;
            // Qt counts the destination before the move: below the row, one further.
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
            Row moved = std::move(mRows[from]);
            mRows.erase(mRows.begin() + qsizetype(from));
            mRows.insert(mRows.begin() + qsizetype(to), std::move(moved));
            endMoveRows();
            takeValues(rows);
            return;
        }
    }
    beginResetModel();
    mRows = std::move(rows);
    endResetModel();
}

void ServerGridModel::takeValues(std::vector<Row> &rows)
{
    // The same records in the same order: only values can have changed.
    for (size_t i = 0; i < rows.size() && i < mRows.size(); ++i) {
        if (mRows[i].values != rows[i].values) {
            mRows[i].values = std::move(rows[i].values);
            emit dataChanged(index(int(i), 0), index(int(i), int(mColumns.size()) - 1));
        }
    }
}

bool ServerGridModel::currentRecordUnwritten() const
{
    const dbf::TableFile *file = mServer.tableFile();
    if (!file || mServer.ISEOF() || mServer.RECNO() == 0)
        return false;
    const QByteArrayView held = mServer.recordBytes();
    QByteArray stored(file->recordLength(), '\0');
    if (held.size() != stored.size() || file->readRecord(mServer.RECNO(), stored.data()).failed())
        return true; // unreadable now: no walk either
    return QByteArrayView(stored) != held;
}

void ServerGridModel::scheduleUpdate()
{
    if (mUpdateScheduled)
        return;
    mUpdateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mUpdateScheduled = false;
            // A record still holding unwritten changes has not taken its
            // place in the order yet, and a walk would write it: the check
            // waits for the window's own move or commit.
            const bool written = std::exchange(mJustWritten, false);
            if (!mServer.USED() || (!written && currentRecordUnwritten()))
                return;
            mOrderStale = false;
            update(true);
            emit currentRowChanged(currentRow());
        },
        Qt::QueuedConnection);
}

void ServerGridModel::refresh()
{
    reload();
    emit currentRowChanged(currentRow());
}

quint32 ServerGridModel::recordOf(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows[row].recno : 0;
}

int ServerGridModel::rowOf(quint32 recno) const
{
    for (size_t i = 0; i < mRows.size(); ++i) {
        if (mRows[i].recno == recno)
            return int(i);
    }
    return -1;
}

int ServerGridModel::currentRow() const
{
    if (!mServer.USED() || mServer.ISEOF())
        return -1;
    return rowOf(mServer.RECNO());
}

bool ServerGridModel::moveTo(int row)
{
    const quint32 recno = recordOf(row);
    if (recno == 0 || !mServer.USED())
        return false;
    if (mServer.RECNO() == recno && !mServer.ISEOF())
        return true;
    QScopedValueRollback<bool> guard(mOwnMove, true);
    if (mServer.GOTO(recno))
        return true;
    // The record left was deleted elsewhere: what was typed into it is said
    // to be lost, and the move goes on.
    return dropEditsOfDeletedRecord(mServer) && mServer.GOTO(recno);
}

bool ServerGridModel::setValue(int row, int column, const QVariant &value)
{
    mError.clear();
    if (row < 0 || row >= int(mRows.size()) || column < 0 || column >= mColumns.size())
        return false;
    if (!moveTo(row)) {
        mError = mServer.lastError() ? mServer.lastError()->message : QStringLiteral("Der Datensatz ist nicht erreichbar.");
        return false;
    }
    bool ok = false;
    {
        QScopedValueRollback<bool> guard(mOwnMove, true);
        ok = mServer.FIELDPUT(mColumns.at(column).field, value).isValid();
        if (ok && mCommitEachWrite)
            ok = mServer.COMMIT();
    }
    if (!ok && dropEditsOfDeletedRecord(mServer))
        mError = dbf::deletedElsewhereText();  // said once; the typing is dropped
    else if (!ok)
        mError = mServer.lastError() ? mServer.lastError()->message
                                     : QStringLiteral("Der Wert passt nicht in das Feld %1.").arg(mColumns.at(column).field);
    // Show what the record holds now, whether the write went through or not.
    readRow(mRows[row]);
    emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
    if (ok) {
        emit valueWritten(row, column);
        mOrderStale = true;
        // Written and committed here: the order can be checked at once when
        // the event loop comes back (unless the write is kept for a commit).
        mJustWritten = mCommitEachWrite;
        scheduleUpdate();
    }
    return ok;
}

void ServerGridModel::notify(dbf::DBSERVER &server, dbf::Notification what, quint32 recno)
{
    Q_UNUSED(server);
    if (mOwnMove)
        return;
    switch (what) {
    case dbf::Notification::RecordMoved:
        emit currentRowChanged(rowOf(recno));
        if (mOrderStale)
            scheduleUpdate();
        break;
    case dbf::Notification::FieldChanged: {
        const int row = rowOf(recno);
        if (row >= 0) {
            readRow(mRows[row]);
            emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
        }
        mOrderStale = true;
        scheduleUpdate();
        break;
    }
    case dbf::Notification::RecordAppended:
    case dbf::Notification::RecordDeleted:
        update();
        emit currentRowChanged(currentRow());
        break;
    case dbf::Notification::Closed:
        beginResetModel();
        mRows.clear();
        endResetModel();
        break;
    default:
        refresh();
        break;
    }
}
