// The windows of the transfer runs: the hint window (our own hint text when
// the per-machine folder has no hint file), the path dialog, the folder
// chooser and the protocol display, installed as the runs' displays.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace transfer {

// Installs the windows as the transfer displays, owned by ownerWindow (the
// shell window). showProtocol shows a completeness protocol file.
void installTransferWindows(QWidget *ownerWindow, std::function<void(const QString &file)> showProtocol);

// The program's own hint text, shown when the hint file is missing.
QString builtInHintFile();

// Replaces the folder chooser (tests script it); empty restores the dialog.
void setFolderChooser(std::function<QString(QWidget *owner)> chooser);

// Replaces the file-open dialog (tests script it; it gets the caption and
// the patterns); empty restores the dialog.
void setFileChooser(std::function<QString(QWidget *owner, const QString &caption, const QStringList &patterns)> chooser);

} // namespace transfer
