// What the transfer runs need of windows: the hint window, the path dialog
// and the folder chooser. The windows install their implementation; tests
// install a scripted one. Without an installed one, the hint is skipped, the
// path dialog answers with the shown path and the chooser is cancelled.
#pragma once

#include <QString>
#include <QStringList>

namespace transfer {

class TransferDisplays {
public:
    virtual ~TransferDisplays() = default;
    // DLGHINWEIS on the hint file; returns when the user has closed it.
    virtual void showHint(const QString &hintFile) = 0;
    // DLGQVPFAD with foundPath in its path line: 1 for the shown path, 2 to
    // look for the folder oneself.
    virtual int choosePathSource(const QString &foundPath) = 0;
    // The folder chooser (folders only); empty when cancelled.
    virtual QString chooseFolder() = 0;
    // The file-open dialog with caption, opening in folder and offering the
    // files whose names match one of patterns (letter case ignored); the
    // chosen file's full name, empty when cancelled.
    virtual QString chooseFile(const QString &caption, const QStringList &patterns, const QString &folder)
    {
        (void)caption, (void)patterns, (void)folder;
        return QString();
    }
    // The completeness protocol written after an import.
    virtual void showProtocol(const QString &protocolFile) { (void)protocolFile; }

    static TransferDisplays &current();
    // Installs displays (not owned); nullptr restores the silent default.
    static void install(TransferDisplays *displays);
};

} // namespace transfer
