// BBROWSER: the program's grid control, a table view over a GridModel (the
// records of a data server or an array), with the operations the entry
// grids, the master-data lists and the exam plan use.
//
// Cell edits: before a typed text is taken over, the owner's cell-edit
// handler is asked (mode kEditCheck); it may replace the text, accept it
// (true) or refuse it (false: the field keeps its value, the editor stays
// open on the old value so the user can type again). After the value is in
// the record the handler hears mode kEditWritten. Check-box cells toggle
// with the mouse and the space bar and write at once without a check.
//
// Column operations take field names and count positions from 1, as the
// windows' code does; widths are pixels.
#pragma once

#include "ui/grid/gridmodel.h"

#include <QList>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

namespace dbf {
class DBSERVER;
}
class ServerGridModel;
class ArrayGridModel;
class BBROWSER;

struct CellEditEvent {
    int mode = 0;            // BBROWSER::kEditCheck or kEditWritten
    QString text;            // kEditCheck: the edited text; the handler may replace it
    QString field;           // the column's field
    int row = -1;            // 0-based row
    BBROWSER *grid = nullptr;
    dbf::DBSERVER *server = nullptr; // the grid's server; nullptr for an array grid
};

class BBROWSER : public QTableView {
    Q_OBJECT
public:
    static constexpr int kEditCheck = 3;
    static constexpr int kEditWritten = 7;

    enum class Mode { Row, Cell };
    enum class AutoEdit { None, Excel };

    // True accepts, false refuses, nothing lets the grid go on by default (accept).
    using CellEditHandler = std::function<std::optional<bool>(CellEditEvent &)>;

    explicit BBROWSER(QWidget *parent = nullptr);
    ~BBROWSER() override;

    // USE: binds the grid to server with one column per field, in order. The
    // grid follows the server's order, filter and record pointer.
    void USE(dbf::DBSERVER &server, const QStringList &fields);
    // Binds the grid to an array.
    void USE(const QList<GridColumn> &columns, const QList<QVariantList> &rows);
    // Lets go of the server or array; the grid is empty afterwards. Windows
    // call it before their server goes.
    void UNUSE();
    GridModel *gridModel() const { return mModel.get(); }
    // The server model; nullptr for an array grid or before USE.
    ServerGridModel *serverModel() const;
    ArrayGridModel *arrayModel() const;

    // --- grid-wide settings
    void setCURRENTMODE(Mode mode);
    Mode CURRENTMODE() const { return mMode; }
    void ENABLECOLUMNMOVE(bool enable);
    void ENABLECOLUMNRESIZE(bool enable);
    void ENABLESELECTOR(bool enable);
    void ENABLECAPTIONCLICK(bool enable);
    void setEDITABLE(bool editable);
    bool EDITABLE() const;
    void setAUTOEDIT(AutoEdit mode);
    void setCAPTIONHEIGHT(int pixels);
    void setCAPTIONFONT(const QFont &font);
    // Rows take the brushes of the background list in turn.
    void BACKGROUNDLIST_ADD(const QBrush &brush);
    // Several rows can be selected (row mode lists).
    void setMULTIPLESELECTION(bool multiple);
    // The keys of an entry grid: Enter takes over the typed value and moves
    // to the same column of the next row (outside an editor it only moves);
    // Tab and Shift+Tab walk the editable cells only, row by row, and leave
    // the grid after the last one.
    void setENTRYNAVIGATION(bool on) { mEntryNavigation = on; }
    bool ENTRYNAVIGATION() const { return mEntryNavigation; }

    // --- columns (by field name)
    // The column bound to field, nullptr when none is; change it, then RECALCULATE.
    GridColumn *GETCOLUMN(const QString &field);
    // Drops the field's column; false when none shows it.
    bool REMOVECOLUMN(const QString &field);
    // 1-based position of the field's displayed column; 0 when none.
    int GETOPENCOLUMN(const QString &field) const;
    // The displayed columns in order.
    QList<GridColumn> COLUMNOPENLIST() const;
    int COLUMNOPENCOUNT() const;
    // Width of the data area (inside the row selector and the frame), pixels.
    int DATAAREAWIDTH() const;
    // Applies captions, widths and editability of the columns.
    void RECALCULATE();
    // Reads the rows anew from the server or array and redraws.
    void REFRESH();
    // Gives the field's column the width the other columns leave:
    // max(10, data area − sum of the others − 1), shown no narrower than its
    // heading; nothing when none shows it.
    void COLUMNWIDTHAUTO(const QString &field);

    // --- cursor
    // 1-based current column; 0 when none.
    int CURRENTCOLUMN() const;
    void setCURRENTCOLUMN(int column);
    // 0-based current row; -1 when none.
    int CURRENTROW() const;
    void setCURRENTROW(int row);
    // 1-based position of the first editable column; 0 when none is.
    int GETNEWEDITABLECOLUMN() const;
    // Starts editing the current cell; false when it cannot be edited.
    bool EDIT();
    // Moves the cursor (and the server) count rows; stays on the last or
    // first row at the ends. Returns false when it could not move.
    bool SKIP(int count = 1);
    // Takes over an open editor's text through the cell-edit check, as
    // leaving the cell would; nothing when no editor is open.
    void commitOpenEditor();
    // Opens the cell editor of the current cell, puts value into it as the
    // cell would show it and closes the editor again, so the value goes
    // through the cell-edit check like typed text. The popup calendar of a
    // date field inside the grid hands its date over this way. False when
    // the current cell cannot be edited or the check refused the value.
    Q_INVOKABLE bool PUTEDITVALUE(const QVariant &value);
    bool isEditing() const;

    // --- selection (row mode)
    // Record numbers (server grids) or 1-based row numbers (array grids) of
    // the selected rows, in row order.
    QList<quint32> selectedRecords() const;
    int SELECTIONROWCOUNT() const;
    // The first, then each next selected record: its number (server grids;
    // the server is left on it) or 1-based row; 0 after the last.
    quint32 SELECTIONFIRSTROW();
    quint32 SELECTIONNEXTROW();

    // --- values (export)
    // The displayed column at 1-based position; nothing outside 1..count.
    std::optional<GridColumn> GETOPENCOLUMNAT(int position) const;
    // The value of the field's column in the current row (the server's
    // current record for server grids); invalid when none.
    QVariant VALUE(const QString &field) const;
    // AUTOCLOSE: the grid closes its server when it lets go of it.
    void setAUTOCLOSE(bool autoClose) { mAutoClose = autoClose; }

    // --- owner hooks
    void setCellEditHandler(CellEditHandler handler) { mCellEdit = std::move(handler); }
    // Called for Tab (outside an editor) instead of the grid's own move; the
    // handler moves the cursor itself.
    void setTabHandler(std::function<void()> handler) { mTabHandler = std::move(handler); }

    // The cell-edit check for a text typed into the cell at index: runs the
    // handler (mode kEditCheck) and returns the text to take over, or nothing
    // when the handler refused it. Used by the cell delegate.
    std::optional<QString> checkEdit(const QModelIndex &index, const QString &text);
    // Writes an accepted text into the cell and tells the handler (mode kEditWritten).
    bool writeEdit(const QModelIndex &index, const QString &text);
    // Called by the cell delegate: the editor's text passed the check by
    // Enter, so closing the editor moves on (entry navigation).
    void noteEnterAccepted() { mEnterAccepted = true; }
    // Called by the cell delegate when Escape ended an editor.
    void noteEscape();

signals:
    // The current row changed (0-based; -1 for none).
    void currentRowChanged(int row);
    // Escape, in a cell editor or on the grid. Unless something listens, the
    // key goes on to the window as usual (a dialog's Escape).
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // Width column is shown at: its own, or the default or the rest of the
    // list, but never less than its heading.
    int shownWidth(int column) const;
    void attachModel(std::unique_ptr<GridModel> model);
    void followServer(int row);
    void applyEditTriggers();

    std::unique_ptr<GridModel> mModel;
    QList<QBrush> mBrushes;
    std::optional<QFont> mCaptionFont;
    Mode mMode = Mode::Row;
    AutoEdit mAutoEdit = AutoEdit::None;
    bool mEditable = false;
    bool mFollowing = false;
    int mColumn = 0; // column of the cell cursor, kept over resets
    bool mAutoClose = false;
    bool mEntryNavigation = false;
    bool mEnterAccepted = false;
    QList<quint32> mSelectionWalk;
    int mSelectionNext = 0;
    CellEditHandler mCellEdit;
    std::function<void()> mTabHandler;
    QString mAutoWidthField;
};
