/*
 * Takes one failed operation and decides how it goes on, leaving a trace in the log where the
 * switch allows. MYDEFERROR turns away re-entrant errors and quiet sharing conflicts first, then
 * counts the error, builds text and stack, writes the log entry, asks the presenter and maps its
 * answer to a resolution. Switches, counters and the re-entry flag sit in one process-wide
 * HandlerState, while the depth of local guards is kept per thread. Exceptions that nothing caught
 * bypass MYDEFERROR and go through onTerminate, which uses the same log functions.
 */
#include "errorhandler.h"

#include "callstack.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

struct HandlerState {
    ErrorPresenter *presenter = nullptr;
    QString logFolder;
    bool beep = true;
    bool log = true;
    int count = 0;
    bool networkError = false;
    int exitCode = 0;
    std::function<void(int)> terminator;
    // True from the end of MYDEFERROR's quiet-conflict check until that call is left; errors
    // arriving meanwhile go to handleReentry.
    bool running = false;
};

// The function-local static is built on first use, so a setter called during static initialisation
// already finds it constructed.
HandlerState &state()
{
    static HandlerState s;
    return s;
}

// A depth rather than a flag, because guards nest: when the inner of two ends, 2 drops to 1 and
// Abort still returns to the outer owner.
thread_local int tGuards = 0;

const QString kCrLf = QStringLiteral("\r\n");

bool isQuietConflict(const ErrorRecord &error)
{
    // Without a failure value to fall back on, the operation cannot fail quietly, so even a
    // sharing conflict goes on to the log and dialog.
    if (!error.CANDEFAULT)
        return false;
    // Opening counts as a conflict only with the sharing violation; a missing file, for instance,
    // is reported in full. A failed append lock needs no particular OS code.
    if (error.GENCODE == GenCode::Open && error.OSCODE == OsCode::SharingViolation)
        return true;
    return error.GENCODE == GenCode::AppendLock;
}

// Answers in the dialog's numbering, so that MYDEFERROR's switch treats both sources alike.
unsigned defaultChoice(bool offerIgnore)
{
    return offerIgnore ? 1u : 3u;
}

// An error raised while the handler runs (writing the log, building the
// dialog) gets one plain log line and the default action: no dialog, no
// recursion.
ErrorResolution handleReentry(const ErrorRecord &error)
{
    // Opens the log directly instead of through OPENERRORLOG, so the line carries no star header,
    // and the error count stays as it is.
    if (state().log) {
        QFile file(pathresolver::resolveIn(state().logFolder.isEmpty() ? QDir::currentPath() : state().logFolder,
                                           QStringLiteral("VOERROR.LOG")));
        if (file.open(QIODevice::Append)) {
            // Only the part before the first CR LF is taken, which keeps the entry to one line
            // however many details the record holds.
            file.write(cp1252::encode(QStringLiteral("Fehler während der Fehlerbehandlung: ") +
                                      ERRORMESSAGE(error).section(kCrLf, 0, 0) + kCrLf));
        }
    }
    return ErrorResolution::Default;
}

// Can return when a terminator is installed, so callers need a result ready for that case.
void endProgram(int code)
{
    if (state().terminator) {
        state().terminator(code);
        return;
    }
    std::exit(code);
}

[[noreturn]] void onTerminate()
{
    // Last stop for an exception that nothing caught: log it, then end.
    static bool once = false;
    // A second entry skips the logging and goes straight to the abort.
    if (!once) {
        once = true;
        // Null when terminate was called with no exception in flight; then there is nothing to
        // log.
        if (std::exception_ptr escaped = std::current_exception()) {
            QString what = QStringLiteral("Unbekannte Ausnahme");
            try {
                // Rethrowing is how the type behind an exception_ptr is found. Anything not
                // derived from std::exception keeps the general text set above.
                std::rethrow_exception(escaped);
            } catch (const std::exception &e) {
                what = QString::fromLocal8Bit(e.what());
            } catch (...) {
            }
            ErrorRecord error = errorRecordForException(what, QStringLiteral("Programmende"));
            error.CANDEFAULT = false;
            if (auto log = OPENERRORLOG()) {
                WRITEERRORLOG(*log, ERRORMESSAGE(error) + kCrLf);
                for (const QString &level : callstack::describe(*error.origin))
                    WRITEERRORLOG(*log, level + kCrLf);
            }
        }
    }
    // A terminate handler must not return to its caller.
    std::abort();
}

} // namespace

LocalErrorGuard::LocalErrorGuard()
{
    ++tGuards;
}

LocalErrorGuard::~LocalErrorGuard()
{
    --tGuards;
}

namespace ErrorHandler {

void setPresenter(ErrorPresenter *presenter) { state().presenter = presenter; }
void setLogFolder(const QString &folder) { state().logFolder = folder; }
QString logFolder() { return state().logFolder; }
void setBeepEnabled(bool on) { state().beep = on; }
bool beepEnabled() { return state().beep; }
void setLogEnabled(bool on) { state().log = on; }
bool logEnabled() { return state().log; }
int errorCount() { return state().count; }
bool networkError() { return state().networkError; }
void resetNetworkError() { state().networkError = false; }
int exitCode() { return state().exitCode; }
void setTerminator(std::function<void(int)> terminator) { state().terminator = std::move(terminator); }
bool insideLocalGuard() { return tGuards > 0; }

} // namespace ErrorHandler

std::unique_ptr<QFile> OPENERRORLOG()
{
    const QString name = QStringLiteral("VOERROR.LOG");
    const QString folder = state().logFolder;
    QString path = folder.isEmpty() ? name : pathresolver::resolveIn(folder, name);
    if (!folder.isEmpty() && !QFileInfo(path).absoluteDir().exists())
        path = name;  // the folder is gone: the current directory instead
    auto file = std::make_unique<QFile>(path);
    // Append mode keeps earlier entries. The file closes when the returned pointer is destroyed.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    // The count has been raised by then, so the first error's header ends in "Fehler :1" and the
    // message text follows on the same line.
    WRITEERRORLOG(*file, QString(60, QLatin1Char('*')) + QStringLiteral("Fehler :") +
                             QString::number(state().count));
    return file;
}

void WRITEERRORLOG(QFile &log, const QString &text)
{
    log.write(cp1252::encode(text));
}

ErrorRecord errorRecordForException(const QString &what, const QString &operation)
{
    ErrorRecord error;
    error.GENCODE = GenCode::Exception;
    error.SEVERITY = 3;
    // Makes Ignore available, which is also the answer taken when no presenter is installed.
    // CANRETRY stays false, so Retry is not offered.
    error.CANDEFAULT = true;
    error.DESCRIPTION = what;
    error.SUBSYSTEM = QStringLiteral("Programm");
    error.OPERATION = operation;
    error.origin = callstack::lastThrowOrigin();
    return error;
}

ErrorResolution MYDEFERROR(ErrorRecord &error)
{
    HandlerState &s = state();
    if (s.running)
        return handleReentry(error);

    // Tested before the count goes up, so conflicts leave no number, sound, log entry or dialog,
    // only the flag.
    if (isQuietConflict(error)) {
        s.networkError = true;
        return ErrorResolution::Default;
    }

    // The destructor clears the flag on every return and when an exception passes through; a flag
    // left set would send all later errors to handleReentry.
    struct Running {
        Running() { state().running = true; }
        ~Running() { state().running = false; }
    } running;

    ++s.count;
    // Chosen before the severity can be raised below, so a warning with a pointer substitute keeps
    // the title "Warnung" while its text starts with "Fehlermeldung:".
    const QString title = error.SEVERITY == 1 ? QStringLiteral("Warnung") : QStringLiteral("Fehler");
    if (error.SUBSTITUTETYPE == ValueType::Pointer)
        error.SEVERITY = 3;
    const QString text = ERRORMESSAGE(error);
    const QStringList stack = callstack::describe(error.origin ? *error.origin : callstack::capture());

    if (s.beep && s.presenter)
        s.presenter->warningSound();

    const bool offerIgnore = error.CANDEFAULT || error.CANSUBSTITUTE;
    // Changes the caller's record too, so the caller sees that a retry is ruled out.
    if (error.GENCODE == GenCode::UndefinedVariable)
        error.CANRETRY = false;
    const bool offerRetry = error.CANRETRY;
    const bool offerAbort = true;

    // Logged before the dialog opens: the entry is written and the file closed even if the program
    // is ended while the user is still reading.
    if (s.log) {
        if (std::unique_ptr<QFile> log = OPENERRORLOG()) {
            log->seek(log->size());
            WRITEERRORLOG(*log, text + kCrLf);
            for (const QString &level : stack)
                WRITEERRORLOG(*log, level + kCrLf);
        }
    }

    const unsigned choice = s.presenter
        ? s.presenter->showErrorDialog(text, stack, title, offerIgnore, offerRetry, offerAbort)
        : defaultChoice(offerIgnore);

    switch (choice) {
    case 1:
        // Substitution wins when the record permits both it and the default.
        return error.CANSUBSTITUTE ? ErrorResolution::Substitute : ErrorResolution::Default;
    case 2:
        // A Retry that was not offered is handled as Abort, as is 0 from the close box.
        if (offerRetry)
            return ErrorResolution::Retry;
        break;
    default:
        break;
    }
    // Floating-point exception flags are sticky; clearing them keeps those of the aborted
    // calculation from showing up in later checks.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!ErrorHandler::insideLocalGuard()) {
        // Stored before ending, because an installed terminator may return and exitCode() must
        // already hold the value.
        s.exitCode = error.GENCODE;
        endProgram(error.GENCODE);
    }
    return ErrorResolution::Abort;
}

void INSTALLERRORHANDLER()
{
    std::set_terminate(onTerminate);
}
