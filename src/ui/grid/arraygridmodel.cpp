/*
 * Serves a grid from its own copy of the rows, so edits never reach the caller's list. Rows may be
 * shorter than the column list: reading a gap gives an invalid value, writing fills it.
 */
#include "arraygridmodel.h"

ArrayGridModel::ArrayGridModel(const QList<GridColumn> &columns, const QList<QVariantList> &rows, QObject *parent)
    : GridModel(parent), mRows(rows)
{
    mColumns = columns;
}

int ArrayGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

QVariant ArrayGridModel::value(int row, int column) const
{
    if (row < 0 || row >= mRows.size() || column < 0 || column >= mRows.at(row).size())
        return QVariant();
    return mRows.at(row).at(column);
}

bool ArrayGridModel::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= mRows.size() || column < 0 || column >= mColumns.size())
        return false;
    QVariantList &values = mRows[row];
    // Writing column 3 of a row with one value first pads it to four, leaving columns 1 and 2
    // invalid.
    while (values.size() <= column)
        values.append(QVariant());
    values[column] = value;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

void ArrayGridModel::refresh()
{
    beginResetModel();
    endResetModel();
}

void ArrayGridModel::setRows(const QList<QVariantList> &rows)
{
    beginResetModel();
    mRows = rows;
    endResetModel();
}
