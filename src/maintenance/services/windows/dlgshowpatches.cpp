/*
 * Loads BitteLesen.txt into a text field while the dialog is constructed and prints what that
 * field holds. The print button takes the text back out as lines and hands them to the print
 * function given to the constructor, or to printLines without one. printLines is static and needs
 * no open dialog.
 */
#include "dlgshowpatches.h"
#include "ui_dlgshowpatches_vo.h"

#include "platform/report/pageprinters.h"
#include "platform/report/windows/pagecanvas.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"
#include "platform/system/systemerrortext.h"
#include "platform/system/userinterface.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTextBlock>

DLGSHOWPATCHES::DLGSHOWPATCHES(QWidget *owner, const QString &updateFolder,
                               std::function<void(const QStringList &, const QString &)> print)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSHOWPATCHES_VO>()), mPrint(std::move(print))
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Calling an empty std::function throws, so the default set here lets PSHPRINT call mPrint
    // without a check.
    if (!mPrint)
        mPrint = [](const QStringList &lines, const QString &title) { printLines(lines, title); };
    const QString path = pathresolver::resolveIn(updateFolder, QStringLiteral("BitteLesen.txt"));
    QString text;
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            text = cp1252::decode(file.readAll());
            // The file is opened without QIODevice::Text, so its CR LF pairs arrive as they are
            // and are reduced to line feeds here.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        } else {
            UserInterface::current().warning(
                QStringLiteral("Fehler"),
                QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2.").arg(path, systemerror::text(file)));
            text = QString(int(QFileInfo(path).size()), QLatin1Char(' '));
        }
    } else {
        text = QStringLiteral("BitteLesen.txt nicht gefunden!");
    }
    mUi->MLTEXT->setPlainText(text);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DLGSHOWPATCHES::PSHPRINT);
}

DLGSHOWPATCHES::~DLGSHOWPATCHES() = default;

// One entry per paragraph, however it looks on screen: "a", an empty line and "b" give three
// entries, the middle one empty.
QStringList DLGSHOWPATCHES::lines() const
{
    QStringList result;
    for (QTextBlock block = mUi->MLTEXT->document()->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

bool DLGSHOWPATCHES::printLines(const QStringList &lines, const QString &title, QPrinter *printer)
{
    // Owns the default printer and is declared before the canvas, so the printer outlives the
    // canvas drawing on it. A printer passed in stays the caller's.
    std::unique_ptr<QPrinter> fallback;
    if (!printer) {
        fallback = report::defaultPrinter();
        printer = fallback.get();
    }
    report::PaintDeviceCanvas canvas(printer);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The report is printed by this constructor. The wait cursor is taken back before the outcome
    // is examined, so that a warning appears with the normal pointer.
    const report::RPTBITTELESEN print(&canvas, lines, title);
    QApplication::restoreOverrideCursor();
    if (print.outcome() != report::RPTBITTELESEN::Outcome::Printed) {
        UserInterface::current().warning(QStringLiteral("Druckerfehler"), print.message());
        return false;
    }
    return true;
}

void DLGSHOWPATCHES::PSHPRINT()
{
    mPrint(lines(), QStringLiteral("BitteLesen-Datei"));
}
