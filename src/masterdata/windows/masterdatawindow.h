// What the two master-data windows share: the shell they live in, the way
// they leave it (toolbar back, FENSTEROFFEN cleared), the list look and the
// buttons that hand the list to the spreadsheet or the mail merge.
#pragma once

#include "ui/dtawindow.h"

#include <QStringList>

class BBROWSER;
class ShellAccess;
namespace dbf {
class DBSERVER;
}

class MasterDataWindow : public DTAWINDOW {
    Q_OBJECT
public:
    MasterDataWindow(ShellAccess &shell, DataMenu menu);

    ShellAccess &shell() const { return mShell; }

    // Removes the close box of the window (and of the frame the shell puts
    // around it): "Schließen" closes.
    void removeCloseBox();
    // Closes the window, with the frame the shell put around it.
    bool closeWindow();

protected:
    // The list of the window and the fields of its open columns.
    static QStringList openColumnFields(const BBROWSER &grid);
    // The list look both windows share: several rows selectable, light-blue
    // and white rows, captions neither clickable nor movable.
    static void applyListLook(BBROWSER &grid, bool editable);
    // Registers the record moves F5 to F8 of the menu.
    void registerMoves(const std::function<bool(int)> &move);
    // Runs a move of server that writes the record left. When that record
    // was deleted elsewhere, its edits are dropped with the one sentence
    // that says so and the move is made; any other refusal is said ("Die
    // Änderung wurde NICHT gespeichert.") and the server stays. The move's
    // success.
    static bool moveSaying(dbf::DBSERVER &server, const std::function<bool()> &step);
    // Writes the current record of server before the window closes. True
    // when the window may close: written, or deleted elsewhere (said, edits
    // dropped); false, with the refusal said, when the edits would be lost.
    static bool saveBeforeClose(dbf::DBSERVER &server);
    // Runs on every close; true lets the window close.
    virtual bool QUERYCLOSE() = 0;
    void closeEvent(QCloseEvent *event) override;
    // Esc that no control took leaves as the window's "Schließen" button
    // does, and only while that button can be pressed.
    void keyPressEvent(QKeyEvent *event) override;
    // Toolbar back and FENSTEROFFEN cleared; every close ends with it.
    void leaveShell();

private:
    ShellAccess &mShell;
    bool mLeft = false;
};
