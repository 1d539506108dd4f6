// DLGAUSDRUCK: the choice of the mail-merge document for the merge buttons
// of the master-data windows, from the descriptions collected under
// GAVORGABE. OK only after a selection; a double click chooses as well.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class DLGAUSDRUCK_VO;
}
class QListWidgetItem;

class DLGAUSDRUCK : public QDialog {
    Q_OBJECT
public:
    // help: opens the help page of a keyword (nothing when empty).
    explicit DLGAUSDRUCK(QWidget *owner, std::function<void(const QString &)> help = {});
    ~DLGAUSDRUCK() override;

    // Description, file name and two empty texts of the first document-list
    // row whose description equals the chosen one exactly; "nix" four times
    // when none does.
    QStringList AUSDRUCK() const;

public slots:
    void PSHOK();
    void PSHCANCEL();
    // Escape and the close box cancel like the cancel button, with its result.
    void reject() override;
    void PSHHELP();

private:
    QListWidgetItem *chosenItem() const;

    std::unique_ptr<Ui::DLGAUSDRUCK_VO> mUi;
    std::function<void(const QString &)> mHelp;
};
