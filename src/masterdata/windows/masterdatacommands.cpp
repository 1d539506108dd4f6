/*
 * Provides the shell commands for master data and registers each one by name with the shell. The
 * window commands hide the toolbar, hand a new self-deleting window to the shell and then remove
 * its close box. The completeness check writes a protocol, tries the desktop's program for it and
 * falls back to a plain text window; the transfer windows receive the same opening routine as a
 * callback.
 */
#include "masterdata/windows/masterdatacommands.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "data/serverclasses.h"
#include "domain/today.h"
#include "masterdata/democandidates.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/dtwfreebrowser.h"
#include "platform/system/userinterface.h"
#include "transfer/completeness.h"
#include "transfer/windows/transferwindows.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// An empty function stands for the desktop default. The function-local static is built on first
// use, so a replacement can be set at any time.
std::function<bool(const QString &)> &protocolOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

bool openWithDesktop(const QString &path)
{
    if (protocolOpener())
        return protocolOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The protocol in a read-only window, for a desktop without a program for
// text files.
void showProtocolWindow(QWidget *owner, const QString &path)
{
    QFile file(path);
    // A file that cannot be read ends the attempt silently; no empty window appears.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decoder("windows-1252");
    auto *window = new QDialog(owner);
    // Nobody keeps a pointer to the dialog, so closing it must free it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("PROTOKOLLANZEIGE"));
    window->setWindowTitle(QStringLiteral("CheckVollständigkeit.txt"));
    auto *text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    text->setPlainText(QString(decoder(file.readAll())).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(text);
    window->resize(640, 480);
    window->show();
}

} // namespace

void setProtocolOpener(std::function<bool(const QString &)> opener)
{
    protocolOpener() = std::move(opener);
}

bool CHECKVOLLSTAENDIGKEIT(ShellAccess &shell)
{
    QString error;
    // The date comes from domain::today(), only the time of day from the system clock.
    const QDateTime now(domain::today(), QTime::currentTime());
    const std::optional<QString> path = transfer::writeCompletenessProtocol(
        data::currentDataFolder(), globalText(QStringLiteral("DATSORT")), now, &error);
    if (!path) {
        UserInterface::current().error(QStringLiteral("Fehler"), error);
        return false;
    }
    // The result reports only the writing: it is true however the display turns out.
    if (!openWithDesktop(*path))
        showProtocolWindow(shell.shellWindow(), *path);
    return true;
}

DTASTAMMDATEN *EDITSTAMMDATEN(ShellAccess &shell)
{
    shell.hideToolbar();
    auto *window = new DTASTAMMDATEN(shell);
    window->setAttribute(Qt::WA_DeleteOnClose);
    shell.addDataWindow(window);
    // Must follow addDataWindow, because removeCloseBox changes the shell's frame only if the
    // window already sits in one.
    window->removeCloseBox();
    return window;
}

DTASTAMMDATENL *EDITSTAMMDATENL(ShellAccess &shell)
{
    shell.hideToolbar();
    auto *window = new DTASTAMMDATENL(shell);
    window->setAttribute(Qt::WA_DeleteOnClose);
    shell.addDataWindow(window);
    window->removeCloseBox();
    return window;
}

void installMasterDataCommands(ShellAccess &shell)
{
    // The registered commands keep this bare pointer, so the shell must outlive them. The owner is
    // a QPointer and turns null once the shell window is gone.
    ShellAccess *host = &shell;
    QPointer<QWidget> owner = shell.shellWindow();
    transfer::installTransferWindows(owner, [owner](const QString &path) {
        if (!openWithDesktop(path))
            showProtocolWindow(owner, path);
    });
    shell.registerMethod(QStringLiteral("EDITSTAMMDATEN"), [host] { EDITSTAMMDATEN(*host); });
    shell.registerMethod(QStringLiteral("EDITSTAMMDATENL"), [host] { EDITSTAMMDATENL(*host); });
    shell.registerMethod(QStringLiteral("CHECKVOLLSTAENDIGKEIT"), [host] { CHECKVOLLSTAENDIGKEIT(*host); });
    // The data folder is asked for at each call, not once at installation.
    shell.registerMethod(QStringLiteral("DEMODATEI"), [] { masterdata::DEMODATEI(data::currentDataFolder()); });
    shell.registerMethod(QStringLiteral("FREIERZUGRIFF"), [host] { FREIERZUGRIFF(*host); });
}
