// How the plan's windows show that a change of the plan waits for a table
// that another workstation holds: the wait sleeps in the GUI thread (up to
// the engine's lock timeout), so before it the busy cursor is set and the
// status bar names the file, painted at once; both end with the wait.
#pragma once

#include "platform/dbf/dbserver.h"

namespace examplan {

// While it lives, every lock wait of the engine in this thread is shown so.
// Handlers installed before it are still told, after it has shown the wait.
// Lives on the stack of the window handler that starts a change.
class LockWaitNotice {
public:
    LockWaitNotice();
    ~LockWaitNotice();
    LockWaitNotice(const LockWaitNotice &) = delete;
    LockWaitNotice &operator=(const LockWaitNotice &) = delete;

    // The status bar's text while the program waits for the file of path.
    static QString waitText(const QString &path);

private:
    void onWait(const QString &path, bool waiting);

    dbf::LockWaitHandler mPrevious;
    int mWaits = 0;  // waits begun and not yet ended
};

} // namespace examplan
