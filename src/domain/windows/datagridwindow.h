// The frame of the grid windows over the candidates file: a window beside
// its owner with the grid windows' menu MENDATA2 (record moves F5 to F8
// and the help items, which go on to the owner) and its toolbar, a form in
// the middle, and the close query: every close (button, close box, Alt+F4)
// asks QUERYCLOSE, whose true lets the window close.
#pragma once

#include <QMainWindow>

class BBROWSER;
class MarkEntryOwner;

class DataGridWindow : public QMainWindow {
    Q_OBJECT
public:
    // form becomes the central widget; the window deletes itself when closed.
    DataGridWindow(MarkEntryOwner *owner, QWidget *form);
    ~DataGridWindow() override;

    // SETNONRESIZE with FALSE: the window keeps its size and has no maximise box.
    void SETNONRESIZE();

    // The record moves; the grid follows the server.
    void GOTOP();
    void SKIPPREVIOUS();
    void SKIPNEXT();
    void GOBOTTOM();
    // Runs a menu command by its event name.
    void dispatch(const QString &eventName);

protected:
    // The grid the record moves act on.
    virtual BBROWSER *grid() const = 0;
    // True lets the window close.
    virtual bool QUERYCLOSE() = 0;
    void closeEvent(QCloseEvent *event) override;

    MarkEntryOwner *mOwner;
};
