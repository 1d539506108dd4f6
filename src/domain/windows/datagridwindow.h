// The frame of the grid windows over the candidates file: a window beside
// its owner with the grid windows' menu MENDATA2 (record moves F5 to F8
// and the help items, which go on to the owner) and its toolbar, a form in
// the middle, and the close query: every close (button, close box, Alt+F4,
// Escape) asks QUERYCLOSE, whose true lets the window close. Escape takes
// the way of the window's "Schließen" button (PSHCLOSE), and Enter presses
// the focused button, as in a dialog.
//
// The two mark grids (year or exam marks, corrector marks) share their
// set-up here: the listed candidates of the data folder, the class and name
// columns before the mark columns, the entry keys of a mark grid and the
// cursor in the first candidate's mark when the window first shows.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class BBROWSER;
class MarkEntryOwner;
namespace dbf {
class DBSERVER;
}

class DataGridWindow : public QMainWindow {
    Q_OBJECT
public:
    // form becomes the central widget; the window deletes itself when closed.
    DataGridWindow(MarkEntryOwner *owner, QWidget *form);
    ~DataGridWindow() override;

    // SETNONRESIZE with FALSE: the window keeps its size and has no maximise box.
    void SETNONRESIZE();

    // The grid the record moves act on.
    virtual BBROWSER *grid() const = 0;
    // The window's server; nullptr once closed or when it could not open.
    dbf::DBSERVER *server() const { return mServer.get(); }

    // The record moves; the grid follows the server.
    void GOTOP();
    void SKIPPREVIOUS();
    void SKIPNEXT();
    void GOBOTTOM();
    // Runs a menu command by its event name.
    void dispatch(const QString &eventName);
    // The record moves of the menu; false for any other command.
    bool handleOwnCommand(const QString &eventName);

protected:
    // True lets the window close.
    virtual bool QUERYCLOSE() = 0;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // A mark column of a mark grid: field, caption and width (-1: the
    // grid's default).
    struct MarkColumn {
        QString field;
        QString caption;
        int width = -1;
    };
    // Opens the candidates file of the data folder shared, in the order that
    // DATSORT chooses, filtered to subjectFilter's candidates below status 3,
    // on the first record. False (and no server) when it cannot be opened.
    bool openListedCandidates(const QString &subjectFilter);
    // Binds grid() to the server: Klasse, Zuname and Vorname read-only,
    // then the mark columns, editable, a cleared mark shown as "-". The
    // settings and the typed-mark check of the mark grids; restField's column
    // takes the width the others leave; the cell cursor stands in the first
    // mark column and, once the window shows, edits the first candidate's mark.
    void useMarkGrid(const QList<MarkColumn> &marks, const QString &restField);
    // The grid lets go of the server, which is closed (written) and released.
    void closeServer();
    // Escape's way out: the window's "Schließen" button, else a plain close.
    void closeLikeCloseButton();

    MarkEntryOwner *mOwner;
    std::unique_ptr<dbf::DBSERVER> mServer;

private:
    QString mRestField;
    bool mMarkGrid = false;
    bool mShownOnce = false;
};
