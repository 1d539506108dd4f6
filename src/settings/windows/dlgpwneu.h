// The password change dialog: the current password, then the new one twice.
// The fields are the standard edit fields (Enter moves on to the next one).
// The current password is checked when Enter or Tab is pressed in its field
// or the field is left; the new fields open only after it matched. OK is enabled
// while the new entries agree and have 4 to 10 characters. The dialog stores
// nothing: result 1 hands PASSWORT back to the caller, 2 cancels.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DLGPWNEU_VO;
}

class DLGPWNEU : public QDialog {
    Q_OBJECT
public:
    static constexpr int kConfirmed = 1;
    static constexpr int kCancelled = 2;

    // Takes the typed current password; true when it is the program password.
    using PasswordCheck = std::function<bool(const QString &typed)>;

    DLGPWNEU(QWidget *owner, PasswordCheck checkCurrent);
    ~DLGPWNEU() override;

    // The first new entry exactly as typed.
    QString PASSWORT() const;

    // Opens the help at a keyword; installed by the shell.
    static void setHelpOpener(std::function<void(const QString &keyword)> opener);

public slots:
    void PSHOK();
    void PSHCANCEL();
    void PSHHELP();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter on a focused button presses it; the dialog has no default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkCurrentPassword();
    void currentPasswordEdited();
    void firstEntryChanged();
    void secondEntryChanged();
    void firstEntryLeft();

    std::unique_ptr<Ui::DLGPWNEU_VO> mUi;
    PasswordCheck mCheckCurrent;
    bool mClosing = false;
    bool mChecking = false;
};
