/*
 * Joins a table view to a model it owns and keeps the view's cursor and the server's record
 * pointer in step. A cursor move reaches the server through currentChanged, and a server move
 * comes back through followServer, with mFollowing breaking the circle. Settings are held in the
 * grid as well as in the model, so they can be made before USE and survive a change of model.
 * Typed text passes checkEdit before writeEdit stores it, and closing the editor may then move the
 * cursor on.
 */
#include "bbrowser.h"

#include "ui/grid/arraygridmodel.h"
#include "ui/grid/gridcelldelegate.h"
#include "ui/grid/servergridmodel.h"
#include "ui/headingwidth.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScopedValueRollback>

#include <algorithm>

namespace {
constexpr int kDefaultColumnWidth = 80;
constexpr int kSelectorWidth = 16;
} // namespace

BBROWSER::BBROWSER(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new GridCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setStretchLastSection(false);
    // Lets columns be narrower than the minimum the style would otherwise impose.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(kSelectorWidth);
    setWordWrap(false);
    setTabKeyNavigation(true);
    applyEditTriggers();
}

BBROWSER::~BBROWSER()
{
    // The view must let go of the model before the model goes; the owner
    // hears nothing of it any more.
    blockSignals(true);
    UNUSE();
}

// Takes ownership of the model. The view is detached first because the assignment destroys the old
// model; the grid's stored settings are then handed to the new one. Widths come last, since the
// header has no sections to size until the model is set.
void BBROWSER::attachModel(std::unique_ptr<GridModel> model)
{
    setModel(nullptr);
    mModel = std::move(model);
    mModel->setRowBrushes(mBrushes);
    mModel->setCaptionFont(mCaptionFont);
    mModel->setEditable(mEditable);
    setModel(mModel.get());
    RECALCULATE();
}

void BBROWSER::USE(dbf::DBSERVER &server, const QStringList &fields)
{
    auto model = std::make_unique<ServerGridModel>(server, fields);
    ServerGridModel *serverModel = model.get();
    attachModel(std::move(model));
    connect(serverModel, &ServerGridModel::currentRowChanged, this, &BBROWSER::followServer);
    // Slots run in the order they were connected, so the view has already handled the reset, which
    // clears its current cell, when followServer puts the cursor back.
    connect(serverModel, &QAbstractItemModel::modelReset, this,
            [this, serverModel] { followServer(serverModel->currentRow()); });
    followServer(serverModel->currentRow());
}

void BBROWSER::USE(const QList<GridColumn> &columns, const QList<QVariantList> &rows)
{
    attachModel(std::make_unique<ArrayGridModel>(columns, rows));
    if (mModel->rowCount() > 0)
        setCurrentIndex(mModel->index(0, 0));
}

void BBROWSER::UNUSE()
{
    // Fetched before the model goes, because serverModel() finds nothing afterwards. The server is
    // closed last, when neither view nor model uses it any more.
    dbf::DBSERVER *server = serverModel() ? &serverModel()->server() : nullptr;
    setModel(nullptr);
    mModel.reset();
    if (server && mAutoClose)
        server->CLOSE();
}

ServerGridModel *BBROWSER::serverModel() const
{
    return qobject_cast<ServerGridModel *>(mModel.get());
}

ArrayGridModel *BBROWSER::arrayModel() const
{
    return qobject_cast<ArrayGridModel *>(mModel.get());
}

void BBROWSER::setCURRENTMODE(Mode mode)
{
    mMode = mode;
    setSelectionBehavior(mode == Mode::Cell ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void BBROWSER::ENABLECOLUMNMOVE(bool enable)
{
    horizontalHeader()->setSectionsMovable(enable);
}

void BBROWSER::ENABLECOLUMNRESIZE(bool enable)
{
    // Fixed only stops the user's dragging; RECALCULATE can still set the widths.
    horizontalHeader()->setSectionResizeMode(enable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void BBROWSER::ENABLESELECTOR(bool enable)
{
    verticalHeader()->setVisible(enable);
}

void BBROWSER::ENABLECAPTIONCLICK(bool enable)
{
    horizontalHeader()->setSectionsClickable(enable);
}

void BBROWSER::setEDITABLE(bool editable)
{
    mEditable = editable;
    if (mModel)
        mModel->setEditable(editable);
    applyEditTriggers();
}

bool BBROWSER::EDITABLE() const
{
    return mEditable;
}

void BBROWSER::setAUTOEDIT(AutoEdit mode)
{
    mAutoEdit = mode;
    applyEditTriggers();
}

void BBROWSER::applyEditTriggers()
{
    if (!mEditable) {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    // A double click or the platform's edit key opens an editor; in Excel mode typing into the
    // cell does so too.
    EditTriggers triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    if (mAutoEdit == AutoEdit::Excel)
        triggers |= QAbstractItemView::AnyKeyPressed;
    setEditTriggers(triggers);
}

void BBROWSER::setCAPTIONHEIGHT(int pixels)
{
    horizontalHeader()->setFixedHeight(pixels);
}

void BBROWSER::setCAPTIONFONT(const QFont &font)
{
    mCaptionFont = font;
    horizontalHeader()->setFont(font);
    if (mModel)
        mModel->setCaptionFont(font);
}

void BBROWSER::BACKGROUNDLIST_ADD(const QBrush &brush)
{
    mBrushes.append(brush);
    if (mModel)
        mModel->setRowBrushes(mBrushes);
}

void BBROWSER::setMULTIPLESELECTION(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// The pointer leads into the model's own column list, so do not keep it over REMOVECOLUMN, UNUSE
// or another USE.
GridColumn *BBROWSER::GETCOLUMN(const QString &field)
{
    return mModel ? mModel->column(field) : nullptr;
}

bool BBROWSER::REMOVECOLUMN(const QString &field)
{
    if (!mModel || !mModel->removeColumn(field))
        return false;
    RECALCULATE();
    return true;
}

int BBROWSER::GETOPENCOLUMN(const QString &field) const
{
    // An unknown field has index -1 and so becomes 0; index 2 becomes position 3.
    return mModel ? mModel->columnOf(field) + 1 : 0;
}

QList<GridColumn> BBROWSER::COLUMNOPENLIST() const
{
    return mModel ? mModel->columns() : QList<GridColumn>();
}

int BBROWSER::COLUMNOPENCOUNT() const
{
    return mModel ? int(mModel->columns().size()) : 0;
}

int BBROWSER::DATAAREAWIDTH() const
{
    return viewport()->width();
}

// Needs a model and a valid 0-based column. A column with width -1 is shown 80 wide under a 60
// pixel heading and 95 wide under a 95 pixel one; a fixed width of 40 stays 40 even if that cuts
// the heading.
int BBROWSER::shownWidth(int column) const
{
    const GridColumn &c = mModel->columns().at(column);
    // Columns without a width of their own, and the one that takes the rest
    // of the list, show their heading whole whatever the font and the room.
    if (c.width < 0)
        return std::max(kDefaultColumnWidth, headingWidth(*horizontalHeader(), column));
    if (!mAutoWidthField.isEmpty() && c.field == mAutoWidthField)
        return std::max(c.width, headingWidth(*horizontalHeader(), column));
    return c.width;
}

void BBROWSER::RECALCULATE()
{
    if (!mModel)
        return;
    const QList<GridColumn> &columns = mModel->columns();
    for (int i = 0; i < columns.size(); ++i)
        horizontalHeader()->resizeSection(i, shownWidth(i));
    mModel->columnsChanged();
}

void BBROWSER::REFRESH()
{
    if (mModel)
        mModel->refresh();
}

// With a data area of 500 and other columns shown at 120 and 180, the field gets 500 - 300 - 1 =
// 199; with an area of 250 the rest is negative and it gets 10. The others count as shown, not as
// stored, since headings can widen them.
void BBROWSER::COLUMNWIDTHAUTO(const QString &field)
{
    GridColumn *target = GETCOLUMN(field);
    if (!target)
        return;
    int others = 0;
    const QList<GridColumn> &columns = mModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (&columns.at(i) != target)
            others += shownWidth(i);
    }
    target->width = std::max(10, DATAAREAWIDTH() - others - 1);
    // Remembered before RECALCULATE, because shownWidth treats this field specially, and so that
    // resizeEvent can share out the room again.
    mAutoWidthField = target->field;
    RECALCULATE();
}

int BBROWSER::CURRENTCOLUMN() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() + 1 : 0;
}

void BBROWSER::setCURRENTCOLUMN(int column)
{
    if (!mModel || column < 1 || column > mModel->columnCount())
        return;
    // Kept even when there are no rows yet, so that the cursor lands in this column once a row
    // becomes current.
    mColumn = column - 1;
    const int row = std::max(0, CURRENTROW());
    if (mModel->rowCount() == 0)
        return;
    setCurrentIndex(mModel->index(row, column - 1));
}

int BBROWSER::CURRENTROW() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void BBROWSER::setCURRENTROW(int row)
{
    if (!mModel || row < 0 || row >= mModel->rowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : mColumn;
    // The inner max keeps the upper bound at 0 when there are no columns, as std::clamp needs
    // bounds in order.
    setCurrentIndex(mModel->index(row, std::clamp(column, 0, std::max(0, mModel->columnCount() - 1))));
}

int BBROWSER::GETNEWEDITABLECOLUMN() const
{
    if (!mModel)
        return 0;
    const QList<GridColumn> &columns = mModel->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).editable)
            return i + 1;
    }
    return 0;
}

bool BBROWSER::EDIT()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    // Passing all triggers opens the editor whatever applyEditTriggers has allowed for the user's
    // own keys and clicks.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool BBROWSER::SKIP(int count)
{
    if (!mModel || mModel->rowCount() == 0)
        return false;
    const int row = CURRENTROW();
    // In a grid of 10 rows, SKIP(5) from row 8 stops on row 9, and a further SKIP(1) returns
    // false. Without a current row the start is -1, so SKIP(1) goes to row 0. The server moves
    // along through currentChanged.
    const int target = std::clamp(row + count, 0, mModel->rowCount() - 1);
    if (target == row)
        return false;
    setCURRENTROW(target);
    return true;
}

bool BBROWSER::isEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

void BBROWSER::commitOpenEditor()
{
    if (!isEditing())
        return;
    // Falls back to the focused child when the view reports no widget for the current cell. The
    // text is committed before the editor closes, and NoHint keeps the view from opening a
    // neighbouring cell.
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        editor = focusWidget();
    if (editor && editor != this) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool BBROWSER::PUTEDITVALUE(const QVariant &value)
{
    const QModelIndex index = currentIndex();
    if (!mModel || !index.isValid())
        return false;
    // An editor that is already open is used as it is; its text is replaced. Cells whose editor is
    // not a QLineEdit are turned down below.
    if (!isEditing() && !EDIT())
        return false;
    auto *editor = qobject_cast<QLineEdit *>(indexWidget(index));
    if (!editor)
        return false;
    const QString text = GridModel::displayText(mModel->columns().at(index.column()), value);
    editor->setText(text);
    commitOpenEditor();
    // commitOpenEditor reports no result, so success is read back from the cell: the editor must
    // be closed and the cell must hold the text.
    return !isEditing() && index.data(Qt::EditRole).toString() == text;
}

QList<quint32> BBROWSER::selectedRecords() const
{
    QList<quint32> result;
    if (!selectionModel())
        return result;
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in no promised order, hence the sort. Array rows are numbered
    // from 1, which leaves 0 free as the end mark of SELECTIONNEXTROW.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        result.append(serverModel() ? serverModel()->recordOf(row) : quint32(row + 1));
    return result;
}

int BBROWSER::SELECTIONROWCOUNT() const
{
    return int(selectedRecords().size());
}

quint32 BBROWSER::SELECTIONFIRSTROW()
{
    // The walk runs over a copy, because moving the server to each record can move the grid's
    // cursor and with it the selection.
    mSelectionWalk = selectedRecords();
    mSelectionNext = 0;
    return SELECTIONNEXTROW();
}

quint32 BBROWSER::SELECTIONNEXTROW()
{
    if (mSelectionNext >= mSelectionWalk.size())
        return 0;
    const quint32 record = mSelectionWalk.at(mSelectionNext++);
    if (ServerGridModel *model = serverModel())
        model->server().GOTO(record);
    return record;
}

std::optional<GridColumn> BBROWSER::GETOPENCOLUMNAT(int position) const
{
    if (!mModel || position < 1 || position > mModel->columns().size())
        return std::nullopt;
    return mModel->columns().at(position - 1);
}

QVariant BBROWSER::VALUE(const QString &field) const
{
    if (!mModel)
        return QVariant();
    // Server grids read the record, not the cell, so the field need not have a column here; at end
    // of file there is no value. In an array grid a current row of -1 fails the model's range
    // check and gives an invalid value too.
    if (ServerGridModel *model = serverModel()) {
        dbf::DBSERVER &server = model->server();
        return server.USED() && !server.ISEOF() ? server.FIELDGET(field) : QVariant();
    }
    const int column = mModel->columnOf(field);
    return column < 0 ? QVariant() : mModel->value(CURRENTROW(), column);
}

std::optional<QString> BBROWSER::checkEdit(const QModelIndex &index, const QString &text)
{
    if (!mModel || !index.isValid())
        return std::nullopt;
    CellEditEvent event;
    event.mode = kEditCheck;
    event.text = text;
    event.field = mModel->columns().at(index.column()).field;
    event.row = index.row();
    event.grid = this;
    event.server = serverModel() ? &serverModel()->server() : nullptr;
    if (mCellEdit) {
        // The event is passed by reference, so text replaced by the handler is what gets returned.
        // Only an explicit false refuses; an empty answer counts as acceptance.
        const std::optional<bool> accepted = mCellEdit(event);
        if (accepted && !*accepted)
            return std::nullopt;
    }
    return event.text;
}

bool BBROWSER::writeEdit(const QModelIndex &index, const QString &text)
{
    if (!mModel || !index.isValid())
        return false;
    // A value the model rejects ends here, so the handler hears kEditWritten only for text that
    // was stored. Its answer is ignored at that point.
    if (!mModel->setData(index, text, Qt::EditRole))
        return false;
    if (mCellEdit) {
        CellEditEvent event;
        event.mode = kEditWritten;
        event.text = text;
        event.field = mModel->columns().at(index.column()).field;
        event.row = index.row();
        event.grid = this;
        event.server = serverModel() ? &serverModel()->server() : nullptr;
        mCellEdit(event);
    }
    return true;
}

void BBROWSER::noteEscape()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&BBROWSER::escapePressed)))
        emit escapePressed();
}

void BBROWSER::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The flag holds for one closing only: it is read and cleared first, or a later editor left by
    // other means would also move down. The step waits until the base class has closed the editor.
    const bool moveDown = mEntryNavigation && mEnterAccepted;
    mEnterAccepted = false;
    QTableView::closeEditor(editor, hint);
    if (moveDown)
        SKIP(1);
}

QModelIndex BBROWSER::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!mEntryNavigation || !mModel || !current.isValid()
        || (cursorAction != MoveNext && cursorAction != MovePrevious))
        return QTableView::moveCursor(cursorAction, modifiers);
    // Read-only columns (class, names) are not stops of the entry.
    const int columns = mModel->columnCount();
    const int rows = mModel->rowCount();
    const int step = cursorAction == MoveNext ? 1 : -1;
    int row = current.row();
    int column = current.column();
    // Walks cell by cell, wrapping at the row ends, until an editable column turns up or the first
    // or last row is passed. With four columns of which only 1 and 2 are editable, Tab from row 0,
    // column 2 passes column 3 and column 0 of row 1 and stops at row 1, column 1.
    for (int tries = 0; tries < rows * columns; ++tries) {
        column += step;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            break;
        if (mModel->columns().at(column).editable)
            return mModel->index(row, column);
    }
    return current; // no further stop: Tab leaves the grid
}

void BBROWSER::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed only when escapePressed has a listener; accepting it keeps it from also
    // closing the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && isSignalConnected(QMetaMethod::fromSignal(&BBROWSER::escapePressed))) {
        event->accept();
        emit escapePressed();
        return;
    }
    // Inside an editor Enter has to commit first, so that case is left to closeEditor.
    if (mEntryNavigation && !isEditing() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        SKIP(1);
        event->accept();
        return;
    }
    if (mTabHandler && event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        mTabHandler();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool BBROWSER::focusNextPrevChild(bool next)
{
    // Tab inside the grid goes to the owner's Tab rule when there is one.
    if (mTabHandler && next && !isEditing()) {
        mTabHandler();
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

void BBROWSER::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // If the remembered column has been removed, COLUMNWIDTHAUTO finds no target and does nothing.
    if (!mAutoWidthField.isEmpty())
        COLUMNWIDTHAUTO(mAutoWidthField);
}

void BBROWSER::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        mColumn = current.column();
    // Going from row 4, column 1 to row 4, column 2 only updates mColumn; the server is not moved
    // and no signal goes out. After a reset previous is invalid, so even the same row is announced
    // again.
    if (current.row() == previous.row() && previous.isValid())
        return;
    // While the grid is following the server, moving it again would send its own move back. The
    // signal below is emitted in both cases.
    if (!mFollowing) {
        if (ServerGridModel *model = serverModel(); model && current.isValid())
            model->moveTo(current.row());
    }
    emit currentRowChanged(current.isValid() ? current.row() : -1);
}

void BBROWSER::followServer(int row)
{
    // A row outside the model, such as -1 for no current record, leaves the cursor where it is.
    if (!mModel || row < 0 || row >= mModel->rowCount())
        return;
    // Restores the flag on leaving the function; it must cover setCurrentIndex, which calls
    // currentChanged before it returns.
    QScopedValueRollback<bool> guard(mFollowing, true);
    // After a reset the view has no current cell; the cursor keeps its column.
    const int column = currentIndex().isValid() ? currentIndex().column() : mColumn;
    setCurrentIndex(mModel->index(row, std::min(column, mModel->columnCount() - 1)));
}
