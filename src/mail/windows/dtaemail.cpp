/*
 * Lets the user mark candidates in a grid, write subject and message, and send them as serial or
 * test mail. The window owns the candidate table, lends it to the grid and gives the send runs a
 * reader that moves this same table. A run therefore changes the current record, and the send
 * methods decide afterwards where the grid stands. The mail settings are held in mSettings and
 * read again only after the setup dialog was confirmed. The sender can be passed in; without one,
 * mail goes through CurlMailSender.
 */
#include "mail/windows/dtaemail.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "candidate/windows/dlgsuche.h"
#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "mail/placeholders.h"
#include "mail/serialmail.h"
#include "mail/windows/dlgemail_setup.h"
#include "mail/windows/dtaausdrucke.h"
#include "platform/mail/mailsender.h"
#include "platform/system/userinterface.h"
#include "ui/grid/bbrowser.h"

#include "ui_dtaemail_vo.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

std::function<int(QWidget *)> &setupRunner()
{
    // Empty unless setSetupDialogRunner filled it; PSHMAILSETUP then opens the real dialog.
    static std::function<int(QWidget *)> runner;
    return runner;
}

// The two narrow buttons beside the grid carry captions on two lines; a
// desktop font wider than the form's would cut their longer line, so their
// font gets smaller, the same for both, until each line fits.
void fitTwoLineCaptions(const QList<QPushButton *> &buttons)
{
    // The list must not be empty: the first button's font is the starting point for them all.
    QFont font = buttons.first()->font();
    auto fits = [&buttons](const QFont &f) {
        const QFontMetrics metrics(f);
        for (QPushButton *button : buttons) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = QRect(QPoint(0, 0), button->size());
            // Asks the style for the area inside the button's frame and keeps 2 pixels spare, so
            // the room follows the desktop theme.
            const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
            // text() returns a copy, so removing the mnemonic mark here leaves the button's
            // caption as it is. The "&" must go because it is not drawn and would make the line
            // measure too wide.
            for (const QString &line : button->text().remove(QLatin1Char('&')).split(QLatin1Char('\n')))
                if (metrics.horizontalAdvance(line) > room)
                    return false;
        }
        return true;
    };
    if (fits(font))
        return;
    // Goes down in half points until the lines fit or the size is no longer above 6. From 9 points
    // that is 8.5, 8 and so on to 6 at the least; a caption that is still too wide then stays so.
    while (!fits(font) && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QPushButton *button : buttons)
        button->setFont(font);
}

} // namespace

void DTAEMAIL::setSetupDialogRunner(std::function<int(QWidget *owner)> runner)
{
    setupRunner() = std::move(runner);
}

DTAEMAIL::DTAEMAIL(ShellAccess &shell, std::shared_ptr<mailer::MailSender> sender)
    : DTAWINDOW(shell.commandTarget(), DataMenu::MENDATA), mShell(shell), mUi(std::make_unique<Ui::DTAEMAIL_VO>()),
      mServer(std::make_unique<data::DBQVPW_HS>()), mSender(std::move(sender))
{
    // Runs before anything can send, so mSender is not null in the send methods.
    if (!mSender)
        mSender = std::make_shared<mailer::CurlMailSender>();
    mUi->setupUi(surface());
    fitTwoLineCaptions({mUi->PSHBEISPIEL, mUi->PSHMAILSETUP});
    GETMAILSETUP();
    setWindowTitle(QStringLiteral("EMail-Versand"));
    // The window takes the size of its form, then keeps it (fixed before
    // it has a size of its own, it would keep a default that cuts the form).
    surface()->setMinimumSize(surface()->size());
    adjustSize();
    SETNONRESIZE();
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), true);
    if (mServer->USED()) {
        // The order is chosen before GOTOP, because the first record depends on it.
        domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
        mServer->GOTOP();
    }
    PREPAREBROWSER();
    mUi->BROWSER->setFocus();

    // The numbers are the codes of move: 0 is the first record, 2 the last, 1 and -1 are steps.
    registerMethod(QStringLiteral("GOTOP"), [this] { move(0); });
    registerMethod(QStringLiteral("SKIPNEXT"), [this] { move(1); });
    registerMethod(QStringLiteral("SKIPPREVIOUS"), [this] { move(-1); });
    registerMethod(QStringLiteral("GOBOTTOM"), [this] { move(2); });
    registerMethod(QStringLiteral("DATENSATZSUCHEN"), [this] { DATENSATZSUCHEN(); });
    connect(mUi->PSHSENDEN, &QPushButton::clicked, this, &DTAEMAIL::PSHSENDEN);
    connect(mUi->PSHSENDENTEST, &QPushButton::clicked, this, &DTAEMAIL::PSHSENDENTEST);
    connect(mUi->PSHBEISPIEL, &QPushButton::clicked, this, &DTAEMAIL::PSHBEISPIEL);
    connect(mUi->PSHMAILSETUP, &QPushButton::clicked, this, &DTAEMAIL::PSHMAILSETUP);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAEMAIL::PSHCLOSE);
}

DTAEMAIL::~DTAEMAIL()
{
    // The grid widget outlives mServer, so it must drop the table before the table is closed.
    mUi->BROWSER->UNUSE();
    if (mServer)
        mServer->CLOSE();
}

BBROWSER *DTAEMAIL::BROWSER() const
{
    return mUi->BROWSER;
}

dbf::DBSERVER *DTAEMAIL::server() const
{
    return mServer.get();
}

void DTAEMAIL::PREPAREBROWSER()
{
    // Without an open table the grid stays empty, and the methods that send or move return at the
    // same test.
    if (!mServer || !mServer->USED())
        return;
    BBROWSER &g = *mUi->BROWSER;
    g.ENABLECAPTIONCLICK(false);
    g.ENABLECOLUMNMOVE(false);
    g.setCURRENTMODE(BBROWSER::Mode::Row);
    // The marked rows are the recipients: PSHSENDEN takes them from selectedRecords.
    g.setMULTIPLESELECTION(true);
    g.setEDITABLE(false);
    g.USE(*mServer, {QStringLiteral("PRNR"), QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"),
                     QStringLiteral("VORNAME_S")});
    g.BACKGROUNDLIST_ADD(QBrush(QColor(197, 240, 255)));
    g.BACKGROUNDLIST_ADD(QBrush(Qt::white));
    // Grid units of the captions table are pixels of the grid's font here.
    if (GridColumn *c = g.GETCOLUMN(QStringLiteral("PRNR"))) {
        c->caption = QStringLiteral("PrNr");
        c->width = 45;
    }
    if (GridColumn *c = g.GETCOLUMN(QStringLiteral("KLASSE")))
        c->caption = QStringLiteral("Klasse");
    if (GridColumn *c = g.GETCOLUMN(QStringLiteral("ZUNAME_S"))) {
        c->caption = QStringLiteral("Zuname");
        c->width = 165;
    }
    if (GridColumn *c = g.GETCOLUMN(QStringLiteral("VORNAME_S")))
        c->caption = QStringLiteral("Vorname");
    g.REFRESH();
    g.RECALCULATE();
    // Comes last, when the grid has its columns and the other widths are set.
    COLUMNWIDTHAUTO(QStringLiteral("VORNAME_S"));
}

void DTAEMAIL::COLUMNWIDTHAUTO(const QString &field)
{
    mUi->BROWSER->COLUMNWIDTHAUTO(field);
}

bool DTAEMAIL::move(int how)
{
    if (!mServer || !mServer->USED())
        return false;
    if (how == 0)
        return mServer->GOTOP();
    if (how == 2)
        return mServer->GOBOTTOM();
    // Steps go through the grid and not the table. Only 1 and -1 arrive here from the registered
    // commands; a step of 2 is not possible, since that value means the last record.
    return mUi->BROWSER->SKIP(how);
}

void DTAEMAIL::DATENSATZSUCHEN()
{
    if (!mServer || !mServer->USED())
        return;
    ShellAccess *host = &mShell;
    searchCandidate(this, *mServer, [host](const QString &text) { host->showStatus(text); });
}

void DTAEMAIL::GETMAILSETUP()
{
    mSettings = mail::readMailSettings();
}

QString DTAEMAIL::PERSONALISIEREN(const QString &text) const
{
    // Fills the text from the table's current record, so the caller must have moved the table
    // first. mServer is not tested here.
    return mail::PERSONALISIEREN(*mServer, text);
}

mail::CandidateMailReader DTAEMAIL::candidateReader()
{
    // The function holds this window's address and may be used only while the window lives; here
    // it is passed straight into a send run.
    return [this](qint64 recno, const QString &message) {
        mail::CandidateMail c;
        // Must come first: the fields and the personalised text below are all read from the record
        // the table stands on. The test mail passes 0 when nothing is marked.
        mServer->GOTO(quint32(recno));
        c.name = mServer->FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed() + QStringLiteral(", ") +
                 mServer->FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed();
        c.address = mServer->FIELDGET(QStringLiteral("EMAIL_S")).toString().trimmed();
        c.text = PERSONALISIEREN(message);
        return c;
    };
}

void DTAEMAIL::PSHSENDEN()
{
    if (!mServer || !mServer->USED())
        return;
    QList<qint64> rows;
    // The table knows records as quint32, while the send run takes qint64 so that 0 or less can
    // end the list.
    for (const quint32 recno : mUi->BROWSER->selectedRecords())
        rows << qint64(recno);
    const int sent = mail::sendSerialMail(*mSender, mSettings, mUi->SLEBETREFF->text(),
                                          mUi->MLENACHRICHT->toPlainText(), rows, candidateReader());
    // After a missing address the table stays on that candidate.
    if (sent >= 0 && (rows.isEmpty() || mServer->RECNO() == quint32(rows.constLast())))
        mUi->BROWSER->setCURRENTROW(0);
}

void DTAEMAIL::PSHSENDENTEST()
{
    if (!mServer || !mServer->USED())
        return;
    const QList<quint32> rows = mUi->BROWSER->selectedRecords();
    // Only the first marked candidate serves as the example; the others are ignored.
    mail::sendTestMail(*mSender, mSettings, mUi->SLEBETREFF->text(), mUi->MLENACHRICHT->toPlainText(),
                       rows.isEmpty() ? 0 : qint64(rows.first()), candidateReader());
    // The test moved the table to that candidate, so the grid is set back to its first row whether
    // or not the mail went out.
    mUi->BROWSER->setCURRENTROW(0);
}

void DTAEMAIL::PSHBEISPIEL()
{
    // Asks only when there is text to lose; blanks alone are replaced without a question. Any
    // answer but Yes leaves message and subject untouched.
    if (!mUi->MLENACHRICHT->toPlainText().trimmed().isEmpty()) {
        const auto answer = UserInterface::current().question(
            QStringLiteral("Abfrage"),
            QStringLiteral("Hierdurch wird der jetzige Inhalt der Nachricht gelöscht..\r\nWollen Sie dies?"),
            UserInterface::Answer::No);
        if (answer != UserInterface::Answer::Yes)
            return;
        mUi->MLENACHRICHT->clear();
    }
    // The edit keeps lines with LF; the mail gets CR LF again when it is built.
    mUi->MLENACHRICHT->setPlainText(mail::sampleMessage().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    mUi->SLEBETREFF->setText(mail::sampleSubject());
}

void DTAEMAIL::PSHMAILSETUP()
{
    int result = 0;
    if (setupRunner()) {
        result = setupRunner()(this);
    } else {
        DLGEMAIL_SETUP dialog(this);
        result = dialog.exec();
    }
    // Only 1 means that new settings reached the file; after a cancel the values in mSettings
    // still hold.
    if (result == 1)
        GETMAILSETUP();
}

void DTAEMAIL::PSHCLOSE()
{
    // Closes the MDI frame when there is one, so that no empty frame stays behind; closing it
    // closes this widget and leads to closeEvent.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

bool DTAEMAIL::QUERYCLOSE()
{
    SETGLOBAL(QStringLiteral("FENSTEROFFEN"), false);
    // The toolbar is brought back only once, even if closing is asked for again.
    if (!mLeft) {
        mLeft = true;
        mShell.showToolbar();
    }
    return true;
}

void DTAEMAIL::closeEvent(QCloseEvent *event)
{
    // QUERYCLOSE returns true on its only path, so the close goes through after the shell was
    // restored.
    if (QUERYCLOSE())
        event->accept();
    else
        event->ignore();
}

DTAEMAIL *EMAIL_VERSAND(ShellAccess &shell)
{
    auto *window = new DTAEMAIL(shell);
    // Closing deletes the window, so callers must not keep the returned pointer beyond that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    shell.addDataWindow(window);
    return window;
}

void installMailCommands(ShellAccess &shell)
{
    ShellAccess *host = &shell;
    // The commands are registered at the shell they point to, and each call opens a new window.
    shell.registerMethod(QStringLiteral("EMAIL_VERSAND"), [host] { EMAIL_VERSAND(*host); });
    shell.registerMethod(QStringLiteral("AUSDRUCKE"), [host] { AUSDRUCKE(*host); });
}
