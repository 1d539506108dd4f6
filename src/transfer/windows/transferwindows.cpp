/*
 * Supplies the dialogs that a transfer run asks for through the TransferDisplays and
 * ClassFileDisplays interfaces. Installing builds one object for each interface, registers its raw
 * pointer and keeps ownership in a function-local static, so the objects outlive the call. A
 * request that needs a dialog runs it modally and hands back the answer. In TransferWindows, two
 * replaceable chooser functions take precedence over the Qt dialogs.
 */
#include "transfer/windows/transferwindows.h"

#include "data/windows/dlgklasse.h"
#include "transfer/classfiles.h"
#include "transfer/transferdisplays.h"
#include "transfer/windows/dlghinweis.h"
#include "transfer/windows/dlgimporttexte.h"
#include "transfer/windows/dlgqvpfad.h"
#include "ui/casefreefilter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>

// Stays outside the namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope. Repeated calls are allowed.
static void initTransferResources()
{
    Q_INIT_RESOURCE(transfer_windows);
}

namespace transfer {

namespace {

std::function<QString(QWidget *)> &folderChooser()
{
    static std::function<QString(QWidget *)> chooser;
    return chooser;
}

std::function<QString(QWidget *, const QString &, const QStringList &)> &fileChooser()
{
    static std::function<QString(QWidget *, const QString &, const QStringList &)> chooser;
    return chooser;
}

class TransferWindows : public TransferDisplays {
public:
    TransferWindows(QWidget *owner, std::function<void(const QString &)> protocol)
        : mOwner(owner), mProtocol(std::move(protocol))
    {
    }
    void showHint(const QString &hintFile) override
    {
        // An empty file counts as missing: a hint file of 0 bytes, like a folder of that name,
        // leads to the built-in text.
        const QFileInfo info(hintFile);
        DLGHINWEIS dialog(mOwner, info.isFile() && info.size() > 0 ? hintFile : builtInHintFile());
        dialog.exec();
    }
    int choosePathSource(const QString &foundPath) override
    {
        DLGQVPFAD dialog(mOwner);
        dialog.setPFAD(foundPath);
        dialog.exec();
        // The exec() result is not looked at, so WERT() alone has to tell the caller what was
        // chosen.
        return dialog.WERT();
    }
    QString chooseFolder() override
    {
        if (folderChooser())
            return folderChooser()(mOwner);
        return QFileDialog::getExistingDirectory(mOwner, QString(), QString(), QFileDialog::ShowDirsOnly);
    }
    QString chooseFile(const QString &caption, const QStringList &patterns, const QString &folder) override
    {
        if (fileChooser())
            return fileChooser()(mOwner, caption, patterns);
        QFileDialog dialog(mOwner, caption, folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        setCaseFreeNameFilter(dialog, patterns);
        // Cancelling gives an empty string, the same answer as an accepted dialog with nothing
        // selected.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
    void showProtocol(const QString &protocolFile) override
    {
        if (mProtocol)
            mProtocol(protocolFile);
    }

private:
    // Turns null when the owner window is destroyed, so later dialogs open without a parent
    // instead of using a dangling pointer.
    QPointer<QWidget> mOwner;
    std::function<void(const QString &)> mProtocol;
};

std::unique_ptr<TransferWindows> &installed()
{
    static std::unique_ptr<TransferWindows> windows;
    return windows;
}

class ClassFileWindows : public ClassFileDisplays {
public:
    explicit ClassFileWindows(QWidget *owner) : mOwner(owner) {}
    std::optional<QString> chooseClass(const QString &caption, const QStringList &entries) override
    {
        DLGKLASSE dialog(mOwner, entries);
        dialog.setWindowTitle(caption);
        // nullopt marks a cancelled dialog, which keeps it apart from a chosen entry whose text is
        // empty.
        if (dialog.Show() != DLGKLASSE::kOk)
            return std::nullopt;
        return dialog.ERGEBNIS();
    }
    TextChoice chooseTexts() override
    {
        DLGIMPORTTEXTE dialog(mOwner);
        dialog.exec();
        return TextChoice{dialog.BEMERKUNGEN(), dialog.EBA(), dialog.PROJEKT()};
    }
    QString chooseFile(const QString &caption, const QString &folder) override
    {
        return QFileDialog::getOpenFileName(mOwner, caption, folder, caseFreeNameFilter({QStringLiteral("*.dbf")}),
                                            nullptr, QFileDialog::HideNameFilterDetails);
    }

private:
    QPointer<QWidget> mOwner;
};

std::unique_ptr<ClassFileWindows> &installedClassFiles()
{
    static std::unique_ptr<ClassFileWindows> windows;
    return windows;
}

} // namespace

void installTransferWindows(QWidget *ownerWindow, std::function<void(const QString &)> showProtocol)
{
    initTransferResources();
    auto windows = std::make_unique<TransferWindows>(ownerWindow, std::move(showProtocol));
    TransferDisplays::install(windows.get());
    // Registration comes before this assignment, which destroys the object of an earlier call; the
    // other order would leave the old pointer registered after its object is gone.
    installed() = std::move(windows);
    auto classFiles = std::make_unique<ClassFileWindows>(ownerWindow);
    ClassFileDisplays::install(classFiles.get());
    installedClassFiles() = std::move(classFiles);
}

QString builtInHintFile()
{
    // Makes the path usable even when installTransferWindows has not run yet.
    initTransferResources();
    return QStringLiteral(":/transfer/Hinweis_DatenEinlesen.rtf");
}

void setFolderChooser(std::function<QString(QWidget *)> chooser)
{
    folderChooser() = std::move(chooser);
}

void setFileChooser(std::function<QString(QWidget *, const QString &, const QStringList &)> chooser)
{
    fileChooser() = std::move(chooser);
}

} // namespace transfer
