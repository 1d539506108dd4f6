/*
 * Answers the views' questions about cells and headers from mColumns and turns edits back into
 * typed values, while the rows stay with the subclass. Reading goes from data through the
 * subclass's value to displayText; writing goes from setData through valueFromText to the
 * subclass's setValue. Both ways pick the conversion by the column's type letter, so a new type
 * needs a case in each. The setters here report their change through columnsChanged, and code that
 * alters a column through the pointer from column has to call it too.
 */
#include "gridmodel.h"

#include <QDate>
#include <QLocale>

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mColumns.size());
}

QString GridModel::displayText(const GridColumn &column, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (column.type) {
    case 'N': {
        // The stored value is tested, not the rounded text: with two decimals, 0 gives zeroText
        // but 0.004 still gives 0,00.
        if (!column.zeroText.isEmpty() && value.toDouble() == 0.0)
            return column.zeroText;
        // QString::number writes a point and no group separators whatever the locale, so replacing
        // the point is enough: 2.5 with two decimals becomes 2.50, then 2,50.
        QString text = QString::number(value.toDouble(), 'f', column.decimals);
        if (column.decimals > 0)
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
    case 'D': {
        const QDate date = value.toDate();
        // A cleared date is a valid QVariant holding an invalid QDate, so it passes the check at
        // the top and has to be caught here.
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case 'L':
        return value.toBool() ? QStringLiteral("J") : QStringLiteral("N");
    default:
        return value.toString().trimmed();
    }
}

std::optional<QVariant> GridModel::valueFromText(const GridColumn &column, const QString &text)
{
    const QString trimmed = text.trimmed();
    switch (column.type) {
    case 'N': {
        QString number = trimmed;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double parsed = number.toDouble(&ok);
        // An accepted text without a number ("-", "") stands for 0.
        return QVariant(ok ? parsed : 0.0);
    }
    case 'D': {
        // An empty text clears the date and counts as a value; only std::nullopt refuses the edit.
        if (trimmed.isEmpty())
            return QVariant(QDate());
        // Days and months may be typed with one digit: 1.2.2024 is taken and shown again as
        // 01.02.2024.
        const QDate date = QDate::fromString(trimmed, QStringLiteral("d.M.yyyy"));
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    case 'L': {
        const QString upper = trimmed.toUpper();
        return QVariant(upper == QLatin1String("J") || upper == QLatin1String("T") || upper == QLatin1String("Y")
                        || upper == QLatin1String(".T."));
    }
    default:
        // The text is kept with its outer blanks, although displayText trims them for showing.
        return QVariant(text);
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= mColumns.size())
        return QVariant();
    const GridColumn &column = mColumns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column.checkBox)
            return QVariant();
        return displayText(column, value(index.row(), index.column()));
    case Qt::EditRole: {
        if (column.checkBox)
            return value(index.row(), index.column()).toBool();
        const QVariant stored = value(index.row(), index.column());
        // An editor starts empty on a cleared value, not on its dash.
        if (!column.zeroText.isEmpty() && column.type == 'N' && stored.isValid() && stored.toDouble() == 0.0)
            return QString();
        // The editor opens on the rounded text, so 1.239 with two decimals starts as 1,24.
        // GridCellDelegate writes nothing for an unchanged text, which keeps the rounding out of
        // the stored value.
        return displayText(column, stored);
    }
    case Qt::CheckStateRole:
        if (!column.checkBox)
            return QVariant();
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::BackgroundRole:
        if (mRowBrushes.isEmpty())
            return QVariant();
        // With two brushes, rows 0, 2 and 4 take the first. The empty check above also prevents a
        // division by zero.
        return mRowBrushes.at(index.row() % mRowBrushes.size());
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() >= mColumns.size())
        return false;
    const GridColumn &column = mColumns.at(index.column());
    if (!mEditable || !column.editable)
        return false;
    if (role == Qt::CheckStateRole && column.checkBox) {
        // A partially checked state counts as unchecked.
        const bool checked = value.toInt() == Qt::Checked;
        return setValue(index.row(), index.column(), checked);
    }
    if (role != Qt::EditRole)
        return false;
    if (column.checkBox)
        return setValue(index.row(), index.column(), value.toBool());
    const std::optional<QVariant> converted = valueFromText(column, value.toString());
    if (!converted)
        return false;
    // No dataChanged is emitted here; ServerGridModel::setValue emits it itself after reading the
    // row again.
    return setValue(index.row(), index.column(), *converted);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= mColumns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &column = mColumns.at(index.column());
    // A check box column never gets the editable flag, so no text editor opens on it.
    if (mEditable && column.editable)
        result |= column.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The empty text replaces the row numbers that Qt's default would show.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= mColumns.size())
        return QVariant();
    const GridColumn &column = mColumns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::FontRole:
        return mCaptionFont ? QVariant(*mCaptionFont) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return QVariant();
    }
}

GridColumn *GridModel::column(const QString &field)
{
    const int position = columnOf(field);
    // The pointer leads into mColumns and must not be kept across removeColumn.
    return position < 0 ? nullptr : &mColumns[position];
}

const GridColumn *GridModel::column(const QString &field) const
{
    const int position = columnOf(field);
    return position < 0 ? nullptr : &mColumns[position];
}

int GridModel::columnOf(const QString &field) const
{
    for (int i = 0; i < mColumns.size(); ++i) {
        if (mColumns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool GridModel::removeColumn(const QString &field)
{
    const int position = columnOf(field);
    if (position < 0)
        return false;
    // Later columns move down by one, so positions taken from columnOf before this are out of
    // date.
    beginRemoveColumns(QModelIndex(), position, position);
    mColumns.removeAt(position);
    endRemoveColumns();
    return true;
}

void GridModel::columnsChanged()
{
    if (mColumns.isEmpty())
        return;
    emit headerDataChanged(Qt::Horizontal, 0, int(mColumns.size()) - 1);
    // Without rows the last index would be invalid, hence the check.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(mColumns.size()) - 1));
}

void GridModel::setRowBrushes(const QList<QBrush> &brushes)
{
    mRowBrushes = brushes;
    columnsChanged();
}

void GridModel::setCaptionFont(const std::optional<QFont> &font)
{
    mCaptionFont = font;
    columnsChanged();
}

void GridModel::setEditable(bool editable)
{
    mEditable = editable;
    columnsChanged();
}
