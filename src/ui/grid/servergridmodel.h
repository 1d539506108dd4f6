// The rows of a grid bound to a data server: the records that a walk of the
// server visits (its order, its filter, deleted records hidden), read once
// into the model and read anew on refresh() and whenever the server says
// that many records changed. An appended, deleted or recalled record is
// told to the views as that one row inserted or removed, so that they keep
// their selection and scroll position.
//
// The grid's current row and the server's record pointer are one: the view
// moves the server with moveTo(), and a move made on the server (the
// window's first/previous/next/last record) is heard and reported by
// currentRowChanged. A write goes to the record through the server (record
// lock, changed fields only, over a fresh read of the record), is committed
// when commitEachWrite is on, and the row is read back from the record, so
// the grid shows what the file now holds.
//
// A field written through the server may move its record in the server's
// order (a changed name in a list sorted by name): once the program is back
// in its event loop and the record is written, the rows are compared with a
// walk of the server and a moved row is told to the views as moved, so the
// list shows the table as it is without a reopen. While the record holds
// unwritten changes the check waits for the next move, which writes them.
#pragma once

#include "platform/dbf/dbserver.h"
#include "ui/grid/gridmodel.h"

#include <QStringList>

#include <vector>

class ServerGridModel : public GridModel, public dbf::ServerObserver {
    Q_OBJECT
public:
    // One column per field of fields, in that order, with the field's name as
    // caption. server must outlive the model; the model attaches to it.
    ServerGridModel(dbf::DBSERVER &server, const QStringList &fields, QObject *parent = nullptr);
    ~ServerGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant value(int row, int column) const override;
    bool setValue(int row, int column, const QVariant &value) override;
    void refresh() override;

    // Commit after every accepted write (default true).
    void setCommitEachWrite(bool commit) { mCommitEachWrite = commit; }

    // Record number of a row; 0 for none.
    quint32 recordOf(int row) const;
    // Row of a record number; -1 when the grid does not list it.
    int rowOf(quint32 recno) const;
    // The row the server stands on; -1 at end of file or off the list.
    int currentRow() const;
    // Moves the server to the row's record; false when that fails.
    bool moveTo(int row);
    // The text of the last refused write, for the status bar.
    QString errorText() const { return mError; }

    dbf::DBSERVER &server() const { return mServer; }

    void notify(dbf::DBSERVER &server, dbf::Notification what, quint32 recno) override;

signals:
    // The server stands on another row (-1: none of the list).
    void currentRowChanged(int row);
    // A value was written into the record and, with commitEachWrite, committed.
    void valueWritten(int row, int column);

private:
    struct Row {
        quint32 recno = 0;
        std::vector<QVariant> values;
    };
    void readRow(Row &row) const;
    // The rows of a walk of the server, which is left where it stood. With
    // exactReturn it goes back to that very record (or to the end of file),
    // for a walk that runs between the program's own steps; otherwise a
    // record the list does not show leaves the server on the first row.
    std::vector<Row> walk(bool exactReturn = false);
    void reload();
    // Reads the rows anew and tells the views the difference: one row
    // inserted, removed or moved, changed values, or else a reset.
    void update(bool exactReturn = false);
    // An update once control is back in the event loop, one for many writes.
    void scheduleUpdate();
    // True while the server's current record holds changes the file does not
    // have yet (a walk would write them; they have no place in the order yet).
    bool currentRecordUnwritten() const;
    void takeValues(std::vector<Row> &rows);

    dbf::DBSERVER &mServer;
    std::vector<Row> mRows;
    bool mOwnMove = false;
    bool mCommitEachWrite = true;
    bool mUpdateScheduled = false;
    bool mOrderStale = false; // a record was written since the last check of the order
    bool mJustWritten = false; // the last write was this model's own, committed
    QString mError;
};
