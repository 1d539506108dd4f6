// The rows of a grid over an array: each row a list of values in column
// order. Edits change the array; the owner reads it back with rows().
#pragma once

#include "ui/grid/gridmodel.h"

#include <QVariantList>

class ArrayGridModel : public GridModel {
    Q_OBJECT
public:
    // columns give field names, captions and types; rows hold one value per column.
    ArrayGridModel(const QList<GridColumn> &columns, const QList<QVariantList> &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant value(int row, int column) const override;
    bool setValue(int row, int column, const QVariant &value) override;
    // The array has no source to read again; the views are told to redraw.
    void refresh() override;

    const QList<QVariantList> &rows() const { return mRows; }
    // Replaces every row.
    void setRows(const QList<QVariantList> &rows);

private:
    QList<QVariantList> mRows;
};
