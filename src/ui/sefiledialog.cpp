/*
 * Turns a start path and a flag word into QFileDialog settings. The constructor derives folder,
 * filter or preselected file and then calls setFLAGS, which maps the flags to Qt's accept and file
 * modes. SHOW fills mChosen, which the name getters read, so they return nothing until it has
 * succeeded.
 */
#include "sefiledialog.h"

#include <QFileInfo>

SEFILEDIALOG::SEFILEDIALOG(QWidget *owner, const QString &initialPath, bool open)
    : QFileDialog(owner), mFlags(EnableSizing | Explorer | PathMustExist), mOpen(open)
{
    setOption(QFileDialog::DontUseNativeDialog, false);
    const QFileInfo initial(initialPath);
    if (initialPath.contains(QLatin1Char('*'))) {
        setDirectory(initial.path());
        setNameFilter(initial.fileName());
    } else if (initial.isDir()) {
        setDirectory(initialPath);
    } else if (!initialPath.isEmpty()) {
        setDirectory(initial.path());
        selectFile(initial.fileName());
    }
    setFLAGS(mFlags | (open ? FileMustExist : HideReadOnly));
}

void SEFILEDIALOG::setFLAGS(unsigned flags)
{
    mFlags = flags;
    setAcceptMode(mOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (mOpen)
        setFileMode((flags & AllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::ReadOnly, false);
}

bool SEFILEDIALOG::SHOW()
{
    // Cleared first so that a cancelled repeat does not leave the earlier choice behind.
    mChosen.clear();
    if (exec() != QDialog::Accepted)
        return false;
    mChosen = selectedFiles();
    if (mFlags & PathMustExist) {
        for (const QString &file : std::as_const(mChosen)) {
            if (!QFileInfo(file).absoluteDir().exists()) {
                mChosen.clear();
                return false;
            }
        }
    }
    return !mChosen.isEmpty();
}
