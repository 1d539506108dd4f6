// The central error handler. Expected conflicts on the shared data folder
// (a table held by another workstation, an append that cannot lock) make the
// failing operation fail quietly and set the network-error flag; every other
// error is written to the error log VOERROR.LOG with its call stack and shown
// in the error dialog, whose answer decides how the failing operation goes
// on. The handler keeps no state between calls except the process-wide
// switches, the running error count and the network-error flag.
#pragma once

#include "errorrecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;

// What the failing operation goes on with.
enum class ErrorResolution {
    Default,     // fail and return the operation's own failure value
    Retry,       // try the operation again
    Substitute,  // yield an empty value of the record's SUBSTITUTETYPE
    Abort,       // leave the operation up to the innermost LocalErrorGuard
};

// How the handler reaches the user. The windows install the error dialog;
// without one the handler takes Ignore where it is offered, else Abort.
class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    // Shows the error dialog modally; returns its CHOICE: 1 Ignore, 2 Retry,
    // 3 Abort, 0 closed through the close box.
    virtual unsigned showErrorDialog(const QString &text, const QStringList &callStack, const QString &title,
                                     bool offerIgnore, bool offerRetry, bool offerAbort) = 0;
    // The system's warning sound.
    virtual void warningSound() = 0;
};

// Marks a stretch of code that recovers from an aborted error itself: while
// one is alive, Abort makes MYDEFERROR return ErrorResolution::Abort, and the
// caller passes its failure up to the guard's owner, instead of the program
// ending.
class LocalErrorGuard {
public:
    LocalErrorGuard();
    ~LocalErrorGuard();
    LocalErrorGuard(const LocalErrorGuard &) = delete;
    LocalErrorGuard &operator=(const LocalErrorGuard &) = delete;
};

namespace ErrorHandler {

// Installs the presenter (not owned); nullptr restores the silent default.
void setPresenter(ErrorPresenter *presenter);

// Folder of VOERROR.LOG: the data directory once the folders are set up.
// Empty (the start) means the current directory.
void setLogFolder(const QString &folder);
QString logFolder();

// The beep and error-log switches; both on unless changed.
void setBeepEnabled(bool on);
bool beepEnabled();
void setLogEnabled(bool on);
bool logEnabled();

// Errors handled with a log entry or dialog so far in this process.
int errorCount();

// Set by quiet sharing and lock conflicts; never cleared by the handler.
bool networkError();
void resetNetworkError();

// Exit code after Abort outside any guard (0 until then).
int exitCode();

// What ends the program after Abort outside any guard; the default calls
// std::exit with the code. Tests install one that returns, after which the
// handler returns ErrorResolution::Abort. An empty function restores the default.
void setTerminator(std::function<void(int exitCode)> terminator);

// True while a LocalErrorGuard is alive on this thread.
bool insideLocalGuard();

} // namespace ErrorHandler

// Handles one error (see the file comment). Returns the resolution, or ends
// the program after Abort outside a local guard.
ErrorResolution MYDEFERROR(ErrorRecord &error);

// Installs the handler: exceptions that escape everything end up in it (the
// terminate handler logs them before the program ends). Returns nothing;
// safe to call more than once.
void INSTALLERRORHANDLER();

// Opens or creates VOERROR.LOG in the log folder (in the current directory
// when that folder does not exist) and writes the entry header: 60 "*",
// "Fehler :" and the running error count, no line end. Returns nothing when
// no file can be opened.
std::unique_ptr<QFile> OPENERRORLOG();

// Writes the text in Windows-1252 at the current position, unchanged.
void WRITEERRORLOG(QFile &log, const QString &text);

// An error record for an exception that escaped a command: its text, and the
// stack where it was thrown. Call it inside the catch block.
ErrorRecord errorRecordForException(const QString &what, const QString &operation);
