// The cell delegate of BBROWSER: a line editor for text, number and date
// cells whose text passes the grid's cell-edit check before it is taken
// over. Enter or Tab with a refused text keeps the editor open on the old
// value; leaving the cell otherwise with a refused text keeps the old value.
// An editor whose text is still the one it opened with writes nothing,
// however it is left.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class BBROWSER;
class QLineEdit;

class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(BBROWSER *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    BBROWSER *mGrid;
    // The editor whose text already passed the check by Enter or Tab, and
    // the text it passed with, so the tone and the check run once.
    mutable QPointer<QLineEdit> mChecked;
    mutable QString mCheckedText;
    mutable QPersistentModelIndex mEditing;
};
