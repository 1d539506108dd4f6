// The table model behind every grid of the program: a list of columns, each
// bound to one field of the rows, and the rows themselves, which a subclass
// provides (the visible records of a data server, or an array).
//
// The model shows numbers with the decimal comma and their field's decimals,
// logical columns as check boxes, and gives rows their background from a
// repeating brush list. Edited text reaches setData as typed; the model turns
// it into the field's type (a number accepts a decimal comma or point, and a
// text without a number such as "-" or "" is 0) and hands the value to the
// subclass. Whether a typed text may be taken over at all is decided before,
// by the grid's cell-edit handler (bbrowser.h).
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct GridColumn {
    QString field;        // field name in upper case
    QString caption;      // header text
    char type = 'C';      // 'C', 'N', 'L', 'D' or 'M'
    int length = 10;
    int decimals = 0;
    int width = -1;       // pixels; -1: the grid's default width
    bool editable = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool checkBox = false; // logical shown as a check box
    QString zeroText;      // number column: the text of a stored 0 (the mark grids show "-"); empty: the number
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<GridColumn> &columns() const { return mColumns; }
    // The column bound to field (any letter case); nullptr when none is.
    GridColumn *column(const QString &field);
    const GridColumn *column(const QString &field) const;
    // 0-based position of the field's column; -1 when none shows it.
    int columnOf(const QString &field) const;
    // Drops the field's column; false when none shows it.
    bool removeColumn(const QString &field);
    // Tells the views that captions, alignment or editability changed.
    void columnsChanged();

    // Row backgrounds in turn; empty: the view's own.
    void setRowBrushes(const QList<QBrush> &brushes);
    void setCaptionFont(const std::optional<QFont> &font);
    // False makes every cell read-only whatever its column says.
    void setEditable(bool editable);
    bool isEditable() const { return mEditable; }

    // The stored value of a cell (QString, double, bool, QDate; invalid for none).
    virtual QVariant value(int row, int column) const = 0;
    // Writes a value converted to the column's type; false when refused.
    virtual bool setValue(int row, int column, const QVariant &value) = 0;
    // Reads the rows anew from their source.
    virtual void refresh() = 0;

    // The text of a stored value as the cell shows it.
    static QString displayText(const GridColumn &column, const QVariant &value);
    // The value of an edited text for the column's type; none when the
    // text cannot be one (a date that is no date).
    static std::optional<QVariant> valueFromText(const GridColumn &column, const QString &text);

protected:
    QList<GridColumn> mColumns;

private:
    QList<QBrush> mRowBrushes;
    std::optional<QFont> mCaptionFont;
    bool mEditable = true;
};
