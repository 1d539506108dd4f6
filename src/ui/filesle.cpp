/*
 * Edit fields whose value comes from a double click or a clock. The file and folder fields run a
 * modal dialog and store the chosen path as if the user had typed it: value first, then the
 * modified flag, then valueEdited. The search field hands its text to a method found on an owner,
 * and the timer field adds the time of finished runs to that of the current one and repaints
 * itself on every tick.
 */
#include "ui/filesle.h"

#include "ui/core/progresssteps.h"
#include "ui/ownermethods.h"

#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTime>

FILESLE::FILESLE(QWidget *owner) : RIGHTSLE(owner) {}

void FILESLE::prepareDialog(QFileDialog &dialog) const
{
    dialog.setAcceptMode(DIALOGTYPE == 1 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(DIALOGTYPE == 1 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    if (mFilter.isEmpty()) {
        filters << QStringLiteral("All Files (*.*)");
    } else {
        // A pattern without a description stands for itself: "*.dbf" and "*.txt" with the single
        // description "Tables" give "Tables (*.dbf)" and "*.txt (*.txt)".
        for (int i = 0; i < mFilter.size(); ++i) {
            const QString desc = i < mFilterDesc.size() ? mFilterDesc[i] : mFilter[i];
            filters << QStringLiteral("%1 (%2)").arg(desc, mFilter[i]);
        }
    }
    dialog.setNameFilters(filters);
    // A name already in the field wins over the initial directory, which counts only while the
    // field is blank.
    const QString current = text().trimmed();
    if (!current.isEmpty())
        dialog.selectFile(current);
    else if (!mInitDir.isEmpty())
        dialog.setDirectory(mInitDir);
    if (!mTitle.isEmpty())
        dialog.setWindowTitle(mTitle);
}

void FILESLE::SHOWFILEDIALOG()
{
    QFileDialog dialog(popupOwner());
    prepareDialog(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString name = dialog.selectedFiles().constFirst();
        if (!name.isEmpty()) {
            setVALUE(name);
            // Set after the value, because a QLineEdit drops its modified flag when its text is
            // set from code.
            setModified(true);
            emit valueEdited();
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void FILESLE::mouseDoubleClickEvent(QMouseEvent *) { SHOWFILEDIALOG(); }

PBFILESLE::PBFILESLE(QWidget *owner) : FILESLE(owner) { ASSIGNIMAGE(QStringLiteral("rsle_FOLDUP")); }

FOLDERSLE::FOLDERSLE(QWidget *owner) : RIGHTSLE(owner) {}

QString FOLDERSLE::startFolder() const
{
    const QString t = text().trimmed();
    return t.isEmpty() ? QDir::rootPath() : t;
}

void FOLDERSLE::SHOWFOLDERDIALOG()
{
    XSTARTFOLDER = startFolder();
    const QString folder = QFileDialog::getExistingDirectory(popupOwner(), XTITLE, XSTARTFOLDER);
    if (!folder.isEmpty()) {
        setVALUE(folder);
        setModified(true);
        XSTARTFOLDER = folder;
        emit valueEdited();
    }
    setFocus(Qt::OtherFocusReason);
}

void FOLDERSLE::mouseDoubleClickEvent(QMouseEvent *) { SHOWFOLDERDIALOG(); }

PBFOLDERSLE::PBFOLDERSLE(QWidget *owner) : FOLDERSLE(owner) { ASSIGNIMAGE(QStringLiteral("rsle_FOLDUP")); }

SEARCHSLE::SEARCHSLE(QWidget *owner) : RIGHTSLE(owner)
{
    SYMMETHOD = "sleSearch";
    ASSIGNIMAGE(QStringLiteral("rsle_MAGNIFUP"));
}

// A read-only field, or one with no owner offering the method, falls back to the ordinary double
// click; after a search call the base handler is skipped.
void SEARCHSLE::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isReadOnly()) {
        if (QObject *owner = ownermethods::ownerWith(this, SYMMETHOD.constData())) {
            LSENDFROMBUTTON = false;
            QMetaObject::invokeMethod(owner, SYMMETHOD.constData(), Q_ARG(QWidget *, this), Q_ARG(QString, text()));
            return;
        }
    }
    RIGHTSLE::mouseDoubleClickEvent(event);
}

TIMERSLE::TIMERSLE(QWidget *owner) : RIGHTSLE(owner)
{
    connect(&mTimer, &QTimer::timeout, this, &TIMERSLE::SLETIMER);
}

// With 3000 ms kept and a current run of 1250 ms this gives 4.25.
double TIMERSLE::elapsedSeconds() const
{
    const qint64 running = mTimer.isActive() && mClock.isValid() ? mClock.elapsed() : 0;
    return (mElapsedMs + running) / 1000.0;
}

void TIMERSLE::START()
{
    // A second START must not restart the clock, or the time of the current run would be lost.
    if (mTimer.isActive())
        return;
    mTimer.start(INTERVAL);
    mClock.start();
}

void TIMERSLE::STOP()
{
    // The clock stays valid after a stop, so without this test a second STOP would add the same
    // run again. Runs of 2700 ms and 1900 ms leave 3000 ms in total.
    if (!mTimer.isActive())
        return;
    mTimer.stop();
    // Whole seconds of each run are kept, as the clock shows them.
    mElapsedMs += mClock.elapsed() / 1000 * 1000;
}

void TIMERSLE::RESET()
{
    // Stop first: STOP adds the current run to the total, which is then cleared.
    STOP();
    mElapsedMs = 0;
    setVALUE(0);
    setText(QStringLiteral("0"));
}

void TIMERSLE::SLETIMER()
{
    const QTime now = QTime::currentTime();
    if (const auto shown = timerDisplay(STYLE, elapsedSeconds(), now.msecsSinceStartOfDay() / 1000))
        setText(*shown);
}
