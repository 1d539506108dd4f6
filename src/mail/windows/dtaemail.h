// DTAEMAIL: the serial e-mail window. A grid over the candidates file where
// the user marks the candidates, a subject and a message with placeholders;
// "Mail(s) versenden" sends each marked candidate a personalised mail (and a
// control copy to the control address), "Test-Mail versenden" one mail to
// the control address. The sending runs through a MailSender (libcurl unless
// a test hands in another).
#pragma once

#include "ui/dtawindow.h"
#include "mail/serialmail.h"

#include <memory>

namespace Ui {
class DTAEMAIL_VO;
}
namespace dbf {
class DBSERVER;
}
namespace data {
class DBQVPW_HS;
}
namespace mailer {
class MailSender;
}
class BBROWSER;
class ShellAccess;

class DTAEMAIL : public DTAWINDOW {
    Q_OBJECT
public:
    // sender: nullptr sends over SMTP.
    explicit DTAEMAIL(ShellAccess &shell, std::shared_ptr<mailer::MailSender> sender = nullptr);
    ~DTAEMAIL() override;

    BBROWSER *BROWSER() const;
    dbf::DBSERVER *server() const;
    const mail::MailSettings &settings() const { return mSettings; }

    void PREPAREBROWSER();
    void COLUMNWIDTHAUTO(const QString &field);
    void DATENSATZSUCHEN();
    void GETMAILSETUP();
    QString PERSONALISIEREN(const QString &text) const;
    bool QUERYCLOSE();

    // The modal settings dialog; tests replace it (the result: 1 saved).
    static void setSetupDialogRunner(std::function<int(QWidget *owner)> runner);

public slots:
    void PSHSENDEN();
    void PSHSENDENTEST();
    void PSHBEISPIEL();
    void PSHMAILSETUP();
    void PSHCLOSE();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    mail::CandidateMailReader candidateReader();
    bool move(int how);

    ShellAccess &mShell;
    std::unique_ptr<Ui::DTAEMAIL_VO> mUi;
    std::unique_ptr<data::DBQVPW_HS> mServer;
    std::shared_ptr<mailer::MailSender> mSender;
    mail::MailSettings mSettings;
    bool mLeft = false;
};

// The command EMAIL_VERSAND: opens the window in the shell.
DTAEMAIL *EMAIL_VERSAND(ShellAccess &shell);

// Registers the mail commands on the shell.
void installMailCommands(ShellAccess &shell);
