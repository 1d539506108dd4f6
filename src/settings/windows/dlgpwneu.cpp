#include "dlgpwneu.h"

#include "ui_dlgpwneu_vo.h"

#include "platform/system/userinterface.h"
#include "settings/logincheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

std::function<void(const QString &)> &helpOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

const QString kUnset = QStringLiteral("..");

} // namespace

DLGPWNEU::DLGPWNEU(QWidget *owner, PasswordCheck checkCurrent)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGPWNEU_VO>()), mCheckCurrent(std::move(checkCurrent))
{
    mUi->setupUi(this);
    // No close command: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mUi->PSHOK->setEnabled(false);
    mUi->SLEPWNEU->setEnabled(false);
    mUi->SLEPWNEU2->setEnabled(false);
    mUi->SLEPWALT->installEventFilter(this);
    mUi->SLEPWNEU->installEventFilter(this);
    connect(mUi->SLEPWALT, &QLineEdit::textEdited, this, &DLGPWNEU::currentPasswordEdited);
    connect(mUi->SLEPWNEU, &QLineEdit::textChanged, this, &DLGPWNEU::firstEntryChanged);
    connect(mUi->SLEPWNEU2, &QLineEdit::textChanged, this, &DLGPWNEU::secondEntryChanged);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGPWNEU::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGPWNEU::PSHCANCEL);
    connect(mUi->PSHHELP, &QPushButton::clicked, this, &DLGPWNEU::PSHHELP);
    mUi->SLEPWALT->setFocus();
}

DLGPWNEU::~DLGPWNEU() = default;

QString DLGPWNEU::PASSWORT() const
{
    return mUi->SLEPWNEU->text();
}

void DLGPWNEU::setHelpOpener(std::function<void(const QString &)> opener)
{
    helpOpener() = std::move(opener);
}

void DLGPWNEU::PSHOK()
{
    if (!mUi->PSHOK->isEnabled())
        return;
    mClosing = true;
    done(kConfirmed);
}

void DLGPWNEU::PSHCANCEL()
{
    mClosing = true;
    done(kCancelled);
}

void DLGPWNEU::reject()
{
    PSHCANCEL();
}

void DLGPWNEU::PSHHELP()
{
    if (helpOpener())
        helpOpener()(QStringLiteral("Passwort"));
}

bool DLGPWNEU::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the current-password field checks it; the field would
    // otherwise only move the focus on.
    // Tab checks it as Enter does: the new-password fields are still
    // disabled, so Tab would otherwise pass them by to the buttons.
    if (watched == mUi->SLEPWALT && event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        const bool tab = key == Qt::Key_Tab && keyEvent->modifiers() == Qt::NoModifier;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || tab) && !mUi->SLEPWNEU->isEnabled() &&
            !mUi->SLEPWALT->text().trimmed().isEmpty()) {
            checkCurrentPassword();
            return true;
        }
    }
    // Switching windows (a message box coming up) is no leaving of the field.
    const bool leftField = event->type() == QEvent::FocusOut &&
                           static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason &&
                           static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
    if (leftField && !mClosing && !mChecking) {
        // Leaving towards the cancel or help button checks nothing.
        QWidget *next = QApplication::focusWidget();
        const bool towardsExit = next == mUi->PSHCANCEL || next == mUi->PSHHELP;
        if (watched == mUi->SLEPWALT && !towardsExit && mUi->SLEPWALT->isEnabled())
            checkCurrentPassword();
        else if (watched == mUi->SLEPWNEU)
            firstEntryLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void DLGPWNEU::keyPressEvent(QKeyEvent *event)
{
    // The buttons take no part in Qt's default-button handling, so that Enter
    // in the fields only moves on; on a button itself Enter still presses it.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (button && button->isEnabled() && button->window() == this) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DLGPWNEU::checkCurrentPassword()
{
    const QString typed = mUi->SLEPWALT->text();
    if (mChecking || mUi->SLEPWNEU->isEnabled() || typed.trimmed().isEmpty())
        return;  // already confirmed, or nothing typed yet
    mChecking = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } guard{mChecking};
    if (mCheckCurrent && mCheckCurrent(typed)) {
        mUi->TXT2->setText(QStringLiteral("Neues Passwort?"));
        mUi->SLEPWNEU->setEnabled(true);
        mUi->SLEPWNEU2->setEnabled(true);
        mUi->SLEPWNEU->setFocus();
        return;
    }
    UserInterface::current().information(QStringLiteral("Hinweis"), QStringLiteral("Falsches Passwort!"));
    mUi->TXT2->setText(kUnset);
    mUi->SLEPWALT->setText(QString(10, QLatin1Char(' ')));
    mUi->SLEPWALT->setFocus();
    mUi->SLEPWALT->selectAll();
}

void DLGPWNEU::currentPasswordEdited()
{
    // A changed current password must be confirmed again.
    if (!mUi->SLEPWNEU->isEnabled())
        return;
    mUi->TXT2->setText(kUnset);
    mUi->SLEPWNEU->setEnabled(false);
    mUi->SLEPWNEU2->setEnabled(false);
    mUi->PSHOK->setEnabled(false);
}

void DLGPWNEU::firstEntryChanged()
{
    mUi->SLEPWALT->setEnabled(false);
    mUi->PSHOK->setEnabled(newPasswordRuleHolds(mUi->SLEPWNEU->text(), mUi->SLEPWNEU2->text(), true));
}

void DLGPWNEU::secondEntryChanged()
{
    const bool holds = newPasswordRuleHolds(mUi->SLEPWNEU->text(), mUi->SLEPWNEU2->text(), true);
    mUi->PSHOK->setEnabled(holds);
    if (holds)
        mUi->TXT3->setText(QStringLiteral("2. Eingabe"));
}

void DLGPWNEU::firstEntryLeft()
{
    mUi->TXT3->setText(QStringLiteral("2. Eingabe"));
    mUi->PSHOK->setEnabled(newPasswordRuleHolds(mUi->SLEPWNEU->text(), mUi->SLEPWNEU2->text(), false));
}
