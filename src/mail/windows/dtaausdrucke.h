// DTAAUSDRUCKE: the list of mail-merge documents (PruefAusdruck.dbf) with
// its description and file name per row. "Neu", "Bearbeiten" (also a double
// click) and "Löschen" edit the list; the built-in row of the empty
// document stays as it is. The shell's toolbar is hidden while the window
// is open and comes back, with every menu item enabled, when it closes.
#pragma once

#include "ui/dtawindow.h"

#include <functional>
#include <memory>

namespace Ui {
class DTAAUSDRUCKE_VO;
}
namespace data {
class DBPRUEFAUSDRUCK;
}
class BBROWSER;
class DLGNEUAUSDRUCK;
class ShellAccess;

class DTAAUSDRUCKE : public DTAWINDOW {
    Q_OBJECT
public:
    explicit DTAAUSDRUCKE(ShellAccess &shell);
    ~DTAAUSDRUCKE() override;

    BBROWSER *AUSDRUCKEBROWSER() const;
    // The open table, or nullptr when PruefAusdruck.dbf could not be opened.
    data::DBPRUEFAUSDRUCK *server() const;

    void COLUMNWIDTHAUTO(const QString &field);
    void SAVEINPUT(const QString &description, const QString &fileName, const QString &kind, bool newEntry);
    bool QUERYCLOSE();

    // The modal entry dialog; tests drive it in place of exec. It returns
    // the dialog's result (1 OK, 2 cancelled).
    using EntryDialogRunner = std::function<int(DLGNEUAUSDRUCK &dialog)>;
    static void setEntryDialogRunner(EntryDialogRunner runner);

public slots:
    void PSHHILFE();
    void PSHKILL();
    void PSHNEU();
    void PSHEDIT();
    void PSHCLOSE();
    void CELLDOUBLECLICK();
    void GOTOP();
    void SKIPPREVIOUS();
    void SKIPNEXT();
    void GOBOTTOM();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void USE();
    int runEntryDialog(DLGNEUAUSDRUCK &dialog);
    void refreshList();

    ShellAccess &mShell;
    std::unique_ptr<Ui::DTAAUSDRUCKE_VO> mUi;
    std::unique_ptr<data::DBPRUEFAUSDRUCK> mServer;
    bool mLeft = false;
};

// The command AUSDRUCKE: hides the shell's toolbar and opens the window.
DTAAUSDRUCKE *AUSDRUCKE(ShellAccess &shell);
