/*
 * Carries out the core's requests for messages, questions, tones and progress with Qt widgets.
 * Message boxes are modal and live on the stack for one call, while the progress window and the
 * busy box stay open between calls and are held in QPointers. Each of these two follows the order
 * start, update, finish; a start first finishes the window before it, so at most one of each kind
 * exists. Updates and finishes without an open window do nothing.
 */
#include "ui/widgetuserinterface.h"

#include "ui/dlganzeige.h"
#include "ui/dlgprogress.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

WidgetUserInterface::~WidgetUserInterface()
{
    // The windows are created with an owner window as parent and may be destroyed along with it.
    // The QPointer is then null, which prevents a second delete.
    if (mProgress)
        delete mProgress;
    if (mBusy)
        delete mBusy;
}

QWidget *WidgetUserInterface::ownerWindow()
{
    // A modal dialog takes precedence, so that a new box belongs to the dialog that blocks the
    // rest. The result is nullptr when the application has no active window.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

int WidgetUserInterface::exec(QMessageBox &box)
{
    // The box is a child of the owner window, so the window system centres it there.
    return box.exec();
}

namespace {

void messageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, WidgetUserInterface::ownerWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

void WidgetUserInterface::information(const QString &title, const QString &text)
{
    messageBox(QMessageBox::Information, title, text);
}

void WidgetUserInterface::warning(const QString &title, const QString &text)
{
    messageBox(QMessageBox::Warning, title, text);
}

void WidgetUserInterface::error(const QString &title, const QString &text)
{
    messageBox(QMessageBox::Critical, title, text);
}

namespace {

// The answers' buttons with their Alt letters, as the program's other
// buttons have them.
const QString kYes = QStringLiteral("&Ja");
const QString kNo = QStringLiteral("&Nein");
const QString kCancel = QStringLiteral("&Abbrechen");

}  // namespace

UserInterface::Answer WidgetUserInterface::question(const QString &title, const QString &text, Answer defaultAnswer)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, ownerWindow());
    QPushButton *yes = box.addButton(kYes, QMessageBox::YesRole);
    QPushButton *no = box.addButton(kNo, QMessageBox::NoRole);
    // Any default other than Yes, Cancel included, puts the default on No.
    box.setDefaultButton(defaultAnswer == Answer::Yes ? yes : no);
    // Escape and the close box count as No, so the question always yields one of its two answers.
    box.setEscapeButton(no);
    exec(box);
    // With custom buttons the return value of exec does not name the answer, so the clicked button
    // is compared.
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

UserInterface::Answer WidgetUserInterface::questionWithCancel(const QString &title, const QString &text,
                                                              Answer defaultAnswer)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, ownerWindow());
    QPushButton *yes = box.addButton(kYes, QMessageBox::YesRole);
    QPushButton *no = box.addButton(kNo, QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(kCancel, QMessageBox::RejectRole);
    box.setDefaultButton(defaultAnswer == Answer::Yes ? yes : defaultAnswer == Answer::No ? no : cancel);
    box.setEscapeButton(cancel);
    exec(box);
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    // Reached for the cancel button, which Escape and the close box also stand for.
    return Answer::Cancel;
}

void WidgetUserInterface::errorTone() { QApplication::beep(); }
void WidgetUserInterface::systemErrorTone() { QApplication::beep(); }

void WidgetUserInterface::statusMessage(const QString &text)
{
    QMainWindow *main = nullptr;
    // Climbs from the active window through its parents, so a message sent while a dialog is
    // active reaches the main window that owns the dialog.
    for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget()) {
        if ((main = qobject_cast<QMainWindow *>(w)))
            break;
    }
    if (!main) {
        // Otherwise the first visible main window is taken. The else branch resets the pointer, so
        // that a hidden main window met last is not used after the loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((main = qobject_cast<QMainWindow *>(w)) && main->isVisible())
                break;
            else
                main = nullptr;
    }
    if (main)
        main->statusBar()->showMessage(text);
}

void WidgetUserInterface::progressStart(const QString &caption, const QString &message, bool cancellable)
{
    progressFinish();
    mProgress = new DLGPROGRESS(ownerWindow());
    // The window must outlive a close by the user, because progressFinish still calls it and
    // deletes it.
    mProgress->setAttribute(Qt::WA_DeleteOnClose, false);
    mProgress->setWindowTitle(caption);
    mProgress->setCANCEL(cancellable);
    // A count of 100 matches the percent values that progressUpdate passes on.
    mProgress->setCOUNT(100);
    mProgress->show();
    mProgress->UPDATETEXT(message);
}

bool WidgetUserInterface::progressUpdate(int percent, const QString &message)
{
    // Without a window the answer is true; otherwise the caller gets the result of UPDATE.
    if (!mProgress)
        return true;
    return mProgress->UPDATE(percent, message);
}

void WidgetUserInterface::progressFinish()
{
    if (!mProgress)
        return;
    mProgress->ENDDIALOG();
    delete mProgress;
    mProgress = nullptr;
}

void installWidgetUserInterface()
{
    // The static object is built on the first call and lives until the process ends, so the
    // installed pointer stays valid.
    static WidgetUserInterface ui;
    UserInterface::install(&ui);
}

DLGPROGRESS *WidgetUserInterface::progressWindow() const
{
    return mProgress;
}

DLGANZEIGE *WidgetUserInterface::busyWindow() const
{
    return mBusy;
}

void WidgetUserInterface::busyStart(const QString &caption, const QString &text)
{
    busyFinish();
    mBusy = new DLGANZEIGE(ownerWindow());
    mBusy->CAPTION(caption);
    mBusy->ENABLECANCEL(false);
    mBusy->SHOW();
    mBusy->ANZEIGE(text);
}

void WidgetUserInterface::busyText(const QString &text)
{
    if (mBusy)
        mBusy->ANZEIGE(text);
}

void WidgetUserInterface::busyFinish()
{
    if (!mBusy)
        return;
    mBusy->ENDDIALOG();
    // The QPointer becomes null by itself when the box is deleted, so busyWindow() then returns
    // nullptr.
    delete mBusy;
}
