// DTWFREEBROWSER: the free data access, any table of the data folder in an
// editable grid, one column per field. Edits go through the grid's type
// checks and the table engine, nothing else; this is the tool of last
// resort for correcting a table by hand.
#pragma once

#include "ui/dtawindow.h"

#include <memory>

namespace Ui {
class DTWFREEBROWSER_VO;
}
namespace dbf {
class DBSERVER;
}
class BBROWSER;
class ShellAccess;

class DTWFREEBROWSER : public DTAWINDOW {
    Q_OBJECT
public:
    // Shows server (taken over) in the grid.
    DTWFREEBROWSER(ShellAccess &shell, std::unique_ptr<dbf::DBSERVER> server);
    ~DTWFREEBROWSER() override;

    BBROWSER *BROWSER() const;
    dbf::DBSERVER *server() const { return mServer.get(); }

public slots:
    void PSHCLOSE();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool move(int how);

    ShellAccess &mShell;
    std::unique_ptr<Ui::DTWFREEBROWSER_VO> mUi;
    std::unique_ptr<dbf::DBSERVER> mServer;
    bool mToolbarBack = false;
};

// The command FREIERZUGRIFF: the file choice on the data folder, the table
// opened shared (Bestand.dbf in the order "Bereich" of Bestand.cdx), the
// window, or the box "Datenbank öffnen". The process's current folder is
// never changed. Returns the window, or nullptr.
DTWFREEBROWSER *FREIERZUGRIFF(ShellAccess &shell);

// Seams for tests: the file choice (caption, folder; an empty path is a
// cancel) and the screen width. Empty functions restore the defaults.
void setFreeAccessFileChooser(std::function<QString(QWidget *, const QString &, const QString &)> chooser);
void setScreenWidthProvider(std::function<int()> provider);
