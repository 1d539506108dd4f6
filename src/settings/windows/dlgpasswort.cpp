/*
 * Asks for the program password and turns the verdict of LoginCheck into the dialog's result.
 * Typing in either field runs updateButtons, which decides what is enabled; PSHOK hands both texts
 * to mLogin, which counts the attempts, and then ends the dialog or lets the user try again. The
 * caller has to install its check before the first submit.
 */
#include "dlgpasswort.h"

#include "ui_dlgpasswort_vo.h"

#include "platform/system/userinterface.h"

DLGPASSWORT::DLGPASSWORT(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGPASSWORT_VO>())
{
    mUi->setupUi(this);
    // Caption bar without close button: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    mUi->PSHOK->setEnabled(false);
    mUi->TXTPASSWORT->setEnabled(false);
    // Connected before the caller sets the user name, so a name given through setBENUTZER also
    // runs updateButtons and opens the password field.
    connect(mUi->SLEBENUTZER, &QLineEdit::textChanged, this, [this] { updateButtons(true); });
    connect(mUi->SLEPASSWORT, &QLineEdit::textChanged, this, [this] { updateButtons(false); });
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGPASSWORT::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGPASSWORT::PSHCANCEL);
    mUi->SLEPASSWORT->setFocus();
}

DLGPASSWORT::~DLGPASSWORT() = default;

QString DLGPASSWORT::BENUTZER() const
{
    return mUi->SLEBENUTZER->text();
}

void DLGPASSWORT::setBENUTZER(const QString &user)
{
    mUi->SLEBENUTZER->setText(user);
}

QString DLGPASSWORT::PASSWORT() const
{
    return mUi->SLEPASSWORT->text();
}

void DLGPASSWORT::setCHECK(LoginCheck::Check check)
{
    mLogin.setCheck(std::move(check));
}

void DLGPASSWORT::setInitialPassword(const QString &initialPassword)
{
    mLogin.setInitialPassword(initialPassword);
}

void DLGPASSWORT::updateButtons(bool userChanged)
{
    const bool hasUser = !BENUTZER().isEmpty();
    mUi->PSHOK->setEnabled(hasUser && !PASSWORT().isEmpty());
    if (userChanged) {
        mUi->TXTPASSWORT->setEnabled(hasUser);
        mUi->SLEPASSWORT->setEnabled(hasUser);
    }
}

void DLGPASSWORT::PSHOK()
{
    // The slot is public and can be called without the button, so the enabled state is tested here
    // as well.
    if (!mUi->PSHOK->isEnabled())
        return;
    UserInterface &ui = UserInterface::current();
    switch (mLogin.submit(BENUTZER(), PASSWORT())) {
    case LoginCheck::Outcome::AcceptedInitial:
        ui.warning(QStringLiteral("Wichtiger Hinweis"), QStringLiteral("Bitte ändern Sie unbedingt Ihr Passwort!"));
        done(kAccepted);
        break;
    case LoginCheck::Outcome::Accepted:
        done(kAccepted);
        break;
    case LoginCheck::Outcome::Refused:
        ui.warning(QStringLiteral("Passwort-Eingabe"), LoginCheck::refusedText(mLogin.attempts()));
        // Clearing fires textChanged, so updateButtons disables Ok until something is typed again.
        mUi->SLEPASSWORT->clear();
        mUi->SLEPASSWORT->setFocus();
        break;
    case LoginCheck::Outcome::RefusedFinal:
        ui.error(QStringLiteral("Passwort-Eingabe"), LoginCheck::finalText());
        PSHCANCEL();
        break;
    }
}

void DLGPASSWORT::PSHCANCEL()
{
    done(kCancelled);
}

// Escape would otherwise end the dialog with QDialog's own result 0; here it gives kCancelled.
void DLGPASSWORT::reject()
{
    PSHCANCEL();
}
