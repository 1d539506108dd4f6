/*
 * Shows a hint file as formatted text and prints it on request. The constructor turns the file
 * into runs with rtfRuns() and inserts them into the text box; text() and printing then work from
 * that box's document, not from the file.
 */
#include "transfer/windows/dlghinweis.h"

#include "transfer/windows/rtftext.h"

#include "ui_dlghinweis_vo.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A hint file is a page or two; anything far larger is not one.
constexpr qint64 kMaxHintBytes = 4 * 1024 * 1024;

std::function<void(QPrintDialog &)> &printDialogHook()
{
    static std::function<void(QPrintDialog &)> hook;
    return hook;
}

} // namespace

DLGHINWEIS::DLGHINWEIS(QWidget *owner, const QString &hintFile)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGHINWEIS_VO>())
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("DLGHINWEIS"));
    QFile file(hintFile);
    // A file of exactly 4 MiB is still read; a larger one is treated like one that cannot be
    // opened.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxHintBytes) {
        QTextCursor cursor(mUi->RICHEDIT1->document());
        for (const transfer::RtfRun &run : transfer::rtfRuns(file.read(kMaxHintBytes))) {
            QTextCharFormat format;
            // Normal weight is set explicitly so that a run after a bold one does not stay bold.
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            cursor.insertText(run.text, format);
        }
        // Inserting leaves the position to chance for the reader, so the view is set to the
        // beginning.
        mUi->RICHEDIT1->moveCursor(QTextCursor::Start);
    }
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGHINWEIS::PSHOK);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DLGHINWEIS::PSHPRINT);
    mUi->PSHOK->setFocus();
}

DLGHINWEIS::~DLGHINWEIS() = default;

QString DLGHINWEIS::text() const
{
    return mUi->RICHEDIT1->toPlainText();
}

void DLGHINWEIS::setPrintDialogHook(std::function<void(QPrintDialog &)> hook)
{
    printDialogHook() = std::move(hook);
}

void DLGHINWEIS::PSHOK()
{
    accept();
}

void DLGHINWEIS::PSHPRINT()
{
    QPrinter device;
    device.setDocName(windowTitle());
    QPrintDialog dialog(&device, this);
    // Both branches are judged by dialog.result(), so a hook has to call accept() on the dialog to
    // get a printout.
    if (printDialogHook())
        printDialogHook()(dialog);
    else
        dialog.exec();
    // The window stays open whether or not anything was printed.
    if (dialog.result() == QDialog::Accepted)
        mUi->RICHEDIT1->document()->print(&device);
}
