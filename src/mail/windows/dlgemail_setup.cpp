/*
 * Shows the stored mail settings in four edits and writes them back on request. The constructor
 * loads them, and they reach the file only through PSHSPEICHERN. The result 1 stands for settings
 * that were written, and the mail window reads them again only on that value.
 */
#include "mail/windows/dlgemail_setup.h"

#include "mail/mailsettings.h"
#include "platform/system/userinterface.h"

#include "ui_dlgemail_setup_vo.h"

#include <QDir>

DLGEMAIL_SETUP::DLGEMAIL_SETUP(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGEMAIL_SETUP_VO>())
{
    mUi->setupUi(this);
    setFixedSize(size());
    connect(mUi->PSHSPEICHERN, &QPushButton::clicked, this, &DLGEMAIL_SETUP::PSHSPEICHERN);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGEMAIL_SETUP::PSHCANCEL);
    GETMAILSETUP();
}

DLGEMAIL_SETUP::~DLGEMAIL_SETUP() = default;

void DLGEMAIL_SETUP::GETMAILSETUP()
{
    const mail::MailSettings s = mail::readMailSettings();
    mUi->SLEHOST->setText(s.host);
    mUi->SLEBENUTZER->setText(s.user);
    mUi->SLEPASSWORT->setText(s.password);
    mUi->SLEKONTROLL->setText(s.controlAddress);
}

bool DLGEMAIL_SETUP::SAVEMAILSETUP()
{
    // The values are passed by position, so their order must match the members of MailSettings:
    // host, user, password, control address. The texts go in as typed, without trimming.
    return mail::writeMailSettings({mUi->SLEHOST->text(), mUi->SLEBENUTZER->text(), mUi->SLEPASSWORT->text(),
                                    mUi->SLEKONTROLL->text()});
}

void DLGEMAIL_SETUP::PSHSPEICHERN()
{
    // Settings that did not reach the file must not look saved: the dialog
    // stays open with its entries, and "Abbrechen" leaves it.
    if (!SAVEMAILSETUP()) {
        UserInterface::current().warning(
            QStringLiteral("Hinweis"),
            QStringLiteral("Die Mail-Einstellungen können nicht in %1 gespeichert werden.")
                .arg(QDir::toNativeSeparators(mail::mailSettingsFile())));
        return;
    }
    done(1);
}

void DLGEMAIL_SETUP::PSHCANCEL()
{
    done(2);
}

void DLGEMAIL_SETUP::reject()
{
    // Keeps the result at 2, where QDialog's own reject would give 0.
    PSHCANCEL();
}
