#include "gridcelldelegate.h"

#include "ui/grid/bbrowser.h"

#include <QKeyEvent>
#include <QLineEdit>

GridCellDelegate::GridCellDelegate(BBROWSER *grid) : QStyledItemDelegate(grid), mGrid(grid) {}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(option);
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    mEditing = index;
    return editor;
}

namespace {

// The property that keeps the text an editor was opened with.
constexpr const char *kOpenedWith = "gridCellOpenedWith";

} // namespace

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        line->setText(text);
        line->setProperty(kOpenedWith, text);
    }
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    Q_UNUSED(model);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    // An editor left as it opened (the grid opens one on the first mark by
    // itself) writes nothing: an empty mark would otherwise become 0.
    if (line->text() == line->property(kOpenedWith).toString()) {
        mChecked = nullptr;
        return;
    }
    std::optional<QString> text;
    if (mChecked == line && mCheckedText == line->text())
        text = line->text();
    else
        text = mGrid->checkEdit(index, line->text());
    mChecked = nullptr;
    if (!text)
        return; // refused: the field keeps its value
    mGrid->writeEdit(index, *text);
}

bool GridCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *line = qobject_cast<QLineEdit *>(object);
    if (line && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool untouched = line->text() == line->property(kOpenedWith).toString();
        if (untouched && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Nothing typed: no check, no write; Enter still moves on.
            mGrid->noteEnterAccepted();
        } else if (!untouched
                   && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            const std::optional<QString> text = mGrid->checkEdit(mEditing, line->text());
            if (!text) {
                // Refused: the editor goes without writing, so the cell shows
                // its stored value again under the cursor, the grid has the
                // keys, and the next key starts a new entry.
                mChecked = nullptr;
                emit closeEditor(line, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
            line->setText(*text);
            mChecked = line;
            mCheckedText = *text;
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                mGrid->noteEnterAccepted();
        } else if (key == Qt::Key_Escape) {
            const bool handled = QStyledItemDelegate::eventFilter(object, event);
            // The editor is gone (its typing dropped) before the grid's owner
            // hears of the key, which may close the window.
            QMetaObject::invokeMethod(mGrid, &BBROWSER::noteEscape, Qt::QueuedConnection);
            return handled;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
