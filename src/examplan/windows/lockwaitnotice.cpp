#include "examplan/windows/lockwaitnotice.h"

#include "platform/system/userinterface.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

namespace examplan {

namespace {

// The thread is about to sleep: the status bars are painted now, not when
// the event loop next runs.
void paintStatusBars()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QStatusBar *bar : window->findChildren<QStatusBar *>())
                if (bar->isVisible())
                    bar->repaint();
}

} // namespace

LockWaitNotice::LockWaitNotice()
{
    mPrevious = dbf::setLockWaitHandler([this](const QString &path, bool waiting) { onWait(path, waiting); });
}

LockWaitNotice::~LockWaitNotice()
{
    dbf::setLockWaitHandler(std::move(mPrevious));
    // The engine ends every wait it begins; should one be left open, the
    // cursor is not left busy for good.
    while (mWaits > 0) {
        --mWaits;
        QApplication::restoreOverrideCursor();
    }
}

QString LockWaitNotice::waitText(const QString &path)
{
    return QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz bearbeitet. Bitte warten …")
        .arg(QFileInfo(path).fileName());
}

void LockWaitNotice::onWait(const QString &path, bool waiting)
{
    if (waiting) {
        ++mWaits;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        UserInterface::current().statusMessage(waitText(path));
        paintStatusBars();
    } else if (mWaits > 0) {
        --mWaits;
        QApplication::restoreOverrideCursor();
        UserInterface::current().statusMessage(QString());
    }
    if (mPrevious)
        mPrevious(path, waiting);
}

} // namespace examplan
