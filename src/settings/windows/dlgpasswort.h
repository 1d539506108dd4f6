// The login dialog: the user's name (display only) and the program
// password, three attempts. Result 1: accepted; 2: cancelled or refused
// three times. The rules live in settings/logincheck.h.
#pragma once

#include "settings/logincheck.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DLGPASSWORT_VO;
}

class DLGPASSWORT : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAccepted = 1;
    static constexpr int kCancelled = 2;

    // Opens with the attempt counter at 0, the default check (accepts
    // everything), Ok disabled and the focus in the password field.
    explicit DLGPASSWORT(QWidget *owner = nullptr);
    ~DLGPASSWORT() override;

    QString BENUTZER() const;
    void setBENUTZER(const QString &user);
    // The password exactly as typed.
    QString PASSWORT() const;
    // Installs the check; an empty function keeps the previous one.
    void setCHECK(LoginCheck::Check check);
    // The installation's initial password: accepting it asks for a change.
    void setInitialPassword(const QString &initialPassword);

    int attempts() const { return mLogin.attempts(); }

public slots:
    void PSHOK();
    void PSHCANCEL();
    void reject() override;

private:
    void updateButtons(bool userChanged);

    std::unique_ptr<Ui::DLGPASSWORT_VO> mUi;
    LoginCheck mLogin;
};
