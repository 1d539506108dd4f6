/*
 * Drives MYDEFERROR with hand-made error records and checks what comes out: the resolution
 * returned, the dialog offered, the log written and the exit code passed on. The handler's
 * settings are static, so the fixture puts in a recording presenter, a terminator that only notes
 * the code and a temporary log folder, and takes them out again. Quiet conflicts leave neither
 * dialog nor log entry; other errors go through the dialog, whose answer decides the resolution.
 * The last part checks that call stacks name the routine and line where an error arose.
 */
#include "maintenance/errorhandler.h"
#include "maintenance/callstack.h"
#include "qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Stands in for the error dialog: it notes what would be shown and answers at once with the preset
// choice, so no test waits for a user.
class FakePresenter : public ErrorPresenter {
public:
    struct Shown {
        QString text;
        QStringList stack;
        QString title;
        bool ignore, retry, abort;
    };
    unsigned showErrorDialog(const QString &text, const QStringList &stack, const QString &title, bool ignore,
                             bool retry, bool abort) override
    {
        shown.push_back({text, stack, title, ignore, retry, abort});
        return choice;
    }
    void warningSound() override { ++beeps; }

    std::vector<Shown> shown;
    // 1 is the ignore answer, so a test that sets nothing goes on without reaching the terminator.
    unsigned choice = 1;
    int beeps = 0;
};

class ErrorHandlerTest : public ::testing::Test {
protected:
    // The terminator must return instead of ending the process, or an abort would take the whole
    // test program with it. The network error flag is cleared because a quiet case before would
    // leave it set.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        ErrorHandler::setLogFolder(mFolder.path());
        ErrorHandler::setPresenter(&mPresenter);
        ErrorHandler::setTerminator([this](int code) { mExitCodes.push_back(code); });
        ErrorHandler::resetNetworkError();
    }
    // The presenter and the terminator point into this fixture, so the handler has to let go of
    // them before the fixture is destroyed.
    void TearDown() override
    {
        ErrorHandler::setPresenter(nullptr);
        ErrorHandler::setTerminator({});
        ErrorHandler::setLogFolder(QString());
    }
    // A log that was never written reads as empty, which the tests for quiet errors and for the
    // switched-off log rely on.
    QByteArray log() const
    {
        QFile file(mFolder.filePath(QStringLiteral("VOERROR.LOG")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mFolder;
    FakePresenter mPresenter;
    std::vector<int> mExitCodes;
};

// With LockViolation and canDefault true this is the ordinary loud error of most tests here.
// SharingViolation with canDefault true would be quiet and show no dialog.
ErrorRecord openError(int osCode, bool canDefault)
{
    ErrorRecord e;
    e.GENCODE = GenCode::Open;
    e.OSCODE = osCode;
    e.CANDEFAULT = canDefault;
    e.CANRETRY = true;
    e.SUBSYSTEM = QStringLiteral("DBFCDX");
    e.FILENAME = QStringLiteral("/daten/QVPW_HS.DBF");
    return e;
}

} // namespace

// --- quiet conflicts -------------------------------------------------------

struct QuietCase {
    int genCode;
    int osCode;
    bool canDefault;
    bool quiet;
};

class QuietConflictTest : public ErrorHandlerTest, public ::testing::WithParamInterface<QuietCase> {};

// Quiet means all of it together: network error flag set, no dialog, no sound, no log entry, and
// Default as the answer. A loud case must show the opposite in each of the four.
TEST_P(QuietConflictTest, OnlySharingAndAppendLockConflictsWithDefaultAreQuiet)
{
    const QuietCase c = GetParam();
    ErrorRecord e = openError(c.osCode, c.canDefault);
    e.GENCODE = c.genCode;
    const ErrorResolution r = MYDEFERROR(e);
    EXPECT_EQ(ErrorHandler::networkError(), c.quiet);
    EXPECT_EQ(mPresenter.shown.empty(), c.quiet);
    EXPECT_EQ(mPresenter.beeps == 0, c.quiet);
    EXPECT_EQ(log().isEmpty(), c.quiet);
    if (c.quiet) {
        EXPECT_EQ(r, ErrorResolution::Default);
    }
}

// The second and third rows each change one value of the first, the system code or the default
// permission, and either change makes the error loud. The append lock has system code 0, so there
// the general code and the permission decide.
INSTANTIATE_TEST_SUITE_P(Cases, QuietConflictTest,
                         ::testing::Values(QuietCase{GenCode::Open, OsCode::SharingViolation, true, true},
                                           QuietCase{GenCode::Open, OsCode::LockViolation, true, false},
                                           QuietCase{GenCode::Open, OsCode::SharingViolation, false, false},
                                           QuietCase{GenCode::AppendLock, 0, true, true},
                                           QuietCase{GenCode::AppendLock, 0, false, false}));

// --- dialog, title and offers ---------------------------------------------

TEST_F(ErrorHandlerTest, WarningIsTitledWarnungAndTextStartsWithTwoBlanks)
{
    // Severity 1 makes a warning. Its text begins with "Warnung :" and the two blanks follow the
    // colon.
    ErrorRecord e = openError(OsCode::LockViolation, true);
    e.SEVERITY = 1;
    MYDEFERROR(e);
    ASSERT_EQ(mPresenter.shown.size(), 1u);
    EXPECT_EQ(mPresenter.shown[0].title, "Warnung");
    EXPECT_TRUE(mPresenter.shown[0].text.startsWith("Warnung :  "));
}

// The title follows the severity the record came with, the text the raised one. The new severity 3
// is written back into the caller's record.
TEST_F(ErrorHandlerTest, PointerSubstituteRaisesSeverityButKeepsWarningTitle)
{
    ErrorRecord e = openError(OsCode::LockViolation, true);
    e.SEVERITY = 1;
    e.SUBSTITUTETYPE = ValueType::Pointer;
    MYDEFERROR(e);
    ASSERT_EQ(mPresenter.shown.size(), 1u);
    EXPECT_EQ(mPresenter.shown[0].title, "Warnung");
    EXPECT_TRUE(mPresenter.shown[0].text.startsWith("Fehlermeldung: "));
    EXPECT_EQ(e.SEVERITY, 3);
}

// The record allows a retry, but the handler withdraws it for this code, in the dialog and in the
// record itself. Ignore is not offered either, as CANDEFAULT was not set, which leaves only abort.
TEST_F(ErrorHandlerTest, UndefinedVariableNeverOffersRetry)
{
    ErrorRecord e;
    e.GENCODE = GenCode::UndefinedVariable;
    e.CANRETRY = true;
    MYDEFERROR(e);
    ASSERT_EQ(mPresenter.shown.size(), 1u);
    EXPECT_FALSE(mPresenter.shown[0].retry);
    EXPECT_FALSE(mPresenter.shown[0].ignore);
    EXPECT_TRUE(mPresenter.shown[0].abort);
    EXPECT_FALSE(e.CANRETRY);
}

// One answer of the dialog with its result; ends tells whether the terminator must have been
// called.
struct ChoiceCase {
    unsigned choice;
    bool canSubstitute;
    ErrorResolution expected;
    bool ends;
};

class ChoiceTest : public ErrorHandlerTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ChoiceDecidesTheResolution)
{
    const ChoiceCase c = GetParam();
    mPresenter.choice = c.choice;
    ErrorRecord e = openError(OsCode::LockViolation, true);
    e.CANSUBSTITUTE = c.canSubstitute;
    EXPECT_EQ(MYDEFERROR(e), c.expected);
    // The terminator only notes the code here, so MYDEFERROR still returns and its result can be
    // compared. The code passed on is the record's GENCODE.
    EXPECT_EQ(mExitCodes.size(), c.ends ? 1u : 0u);
    if (c.ends) {
        EXPECT_EQ(mExitCodes[0], GenCode::Open);
    }
}

// Answer 1 gives Substitute if the record allows it, otherwise Default. Answer 0, no button
// chosen, counts as an abort just like 3.
INSTANTIATE_TEST_SUITE_P(Cases, ChoiceTest,
                         ::testing::Values(ChoiceCase{1, false, ErrorResolution::Default, false},
                                           ChoiceCase{1, true, ErrorResolution::Substitute, false},
                                           ChoiceCase{2, false, ErrorResolution::Retry, false},
                                           ChoiceCase{3, false, ErrorResolution::Abort, true},
                                           ChoiceCase{0, false, ErrorResolution::Abort, true}));

// Inside a guard an abort is only returned to the caller and the terminator is not called. The
// inner block ends the guard's life, so that the last line can see the handler back outside it.
TEST_F(ErrorHandlerTest, AbortInsideLocalGuardReturnsToTheGuard)
{
    mPresenter.choice = 3;
    ErrorRecord e = openError(OsCode::LockViolation, true);
    {
        LocalErrorGuard guard;
        EXPECT_EQ(MYDEFERROR(e), ErrorResolution::Abort);
    }
    EXPECT_TRUE(mExitCodes.empty());
    EXPECT_FALSE(ErrorHandler::insideLocalGuard());
}

// --- the error log ---------------------------------------------------------

TEST_F(ErrorHandlerTest, LogEntryHasHeaderTextEmptyLineAndStack)
{
    ErrorRecord e = openError(OsCode::LockViolation, true);
    e.origin = callstack::Frames{};  // a routine without line information
    MYDEFERROR(e);
    const QByteArray text = log();
    // The count is read after the call, so it is the number of the entry just written. The text
    // follows it without a separator: for count 7 the line goes on as "Fehler :7Fehlermeldung: ".
    const QByteArray header = QByteArray(60, '*') + "Fehler :" + QByteArray::number(ErrorHandler::errorCount());
    ASSERT_TRUE(text.startsWith(header + "Fehlermeldung: ")) << text.constData();
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
    EXPECT_TRUE(mPresenter.shown[0].stack.isEmpty());
    // Umlauts are stored in Windows-1252.
    EXPECT_TRUE(text.contains("Fehler beim \xD6" "ffnen") || text.contains("FEHLER BEIM \xD6" "FFNEN"));
}

TEST_F(ErrorHandlerTest, LaterEntriesCarryHigherCountsAndAppend)
{
    ErrorRecord first = openError(OsCode::LockViolation, true);
    // Copied before the first call, because the handler may change the record it is given.
    ErrorRecord second = first;
    MYDEFERROR(first);
    // The count runs on through the whole test program and SetUp does not reset it, so the test
    // works from the value read here instead of expecting 1.
    const int firstCount = ErrorHandler::errorCount();
    MYDEFERROR(second);
    const QByteArray text = log();
    EXPECT_TRUE(text.contains("Fehler :" + QByteArray::number(firstCount)));
    EXPECT_TRUE(text.contains("Fehler :" + QByteArray::number(firstCount + 1)));
    EXPECT_EQ(text.count(QByteArray(60, '*')), 2);
}

TEST_F(ErrorHandlerTest, MissingDataFolderWritesLogIntoCurrentDirectory)
{
    QTemporaryDir current;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // The folder does not exist, so the log has to fall back to the current directory, which was
    // moved to a temporary one to keep the file out of the real one.
    ErrorHandler::setLogFolder(mFolder.filePath(QStringLiteral("gone/away")));
    ErrorRecord e = openError(OsCode::LockViolation, true);
    MYDEFERROR(e);
    // Set back before the temporary directory is removed, and before the check, so that a failure
    // does not affect later tests.
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(current.filePath(QStringLiteral("VOERROR.LOG"))));
}

TEST_F(ErrorHandlerTest, SwitchedOffLogWritesNothingButShowsTheDialog)
{
    ErrorHandler::setLogEnabled(false);
    ErrorRecord e = openError(OsCode::LockViolation, true);
    MYDEFERROR(e);
    // The switch is static and TearDown does not touch it; left off, it would silence the log of
    // the tests that follow.
    ErrorHandler::setLogEnabled(true);
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(mPresenter.shown.size(), 1u);
}

// An error raised while the dialog is up gets a plain log line, no dialog.
class ReentrantPresenter : public FakePresenter {
public:
    unsigned showErrorDialog(const QString &text, const QStringList &stack, const QString &title, bool ignore,
                             bool retry, bool abort) override
    {
        ErrorRecord inner;
        inner.GENCODE = GenCode::Write;
        inner.DESCRIPTION = QStringLiteral("innen");
        // This runs while the outer MYDEFERROR waits for its dialog. If the inner call opened a
        // dialog too, it would come back here and recurse without end.
        innerResult = MYDEFERROR(inner);
        return FakePresenter::showErrorDialog(text, stack, title, ignore, retry, abort);
    }
    // Starts with a value the inner call must not give, so that Default shows the call was really
    // made.
    ErrorResolution innerResult = ErrorResolution::Retry;
};

TEST_F(ErrorHandlerTest, ErrorWhileHandlingIsLoggedWithoutDialog)
{
    ReentrantPresenter presenter;
    ErrorHandler::setPresenter(&presenter);
    ErrorRecord e = openError(OsCode::LockViolation, true);
    MYDEFERROR(e);
    EXPECT_EQ(presenter.innerResult, ErrorResolution::Default);
    // Only the outer error reached the dialog; the inner one is found in the log alone.
    EXPECT_EQ(presenter.shown.size(), 1u);
    // The log is in Windows-1252, where \xE4 is the a umlaut. The escape may be followed directly
    // by h, which is no hex digit; before an f the literal would have to be split.
    EXPECT_TRUE(log().contains("Fehler w\xE4hrend der Fehlerbehandlung"));
}

// --- call stacks -----------------------------------------------------------

namespace {

int gThrowLine = 0;

// Must not be inlined, or it would have no frame of its own and the stack would begin with its
// caller.
__attribute__((noinline)) void failingCommand()
{
    // Holds the line of the throw, so the two statements must stay on neighbouring lines.
    gThrowLine = __LINE__ + 1;
    throw std::runtime_error("Datei kaputt");
}

__attribute__((noinline)) void menuDispatch()
{
    failingCommand();
    asm volatile("");  // keeps the call from becoming a tail call
}

} // namespace

// The handler is called only after the catch block, when the throwing routines are long gone from
// the stack. The record must therefore bring along the frames of the throw.
TEST_F(ErrorHandlerTest, ExceptionCarriesTheStackOfItsThrowIntoTheLog)
{
    ErrorRecord e;
    try {
        menuDispatch();
    } catch (const std::exception &ex) {
        e = errorRecordForException(QString::fromUtf8(ex.what()), QStringLiteral("Menübefehl"));
    }
    MYDEFERROR(e);
    ASSERT_EQ(mPresenter.shown.size(), 1u);
    const QStringList stack = mPresenter.shown[0].stack;
    // Two entries are needed, as the throwing routine and its caller are read by position below.
    ASSERT_GE(stack.size(), 2);
    EXPECT_EQ(stack[0], QStringLiteral("failingCommand (Zeile: %1)").arg(gThrowLine));
    // Only the beginning is compared, since the line of the call inside menuDispatch is not
    // recorded.
    EXPECT_TRUE(stack[1].startsWith("menuDispatch (Zeile: ")) << stack.join(" | ").toStdString();
    EXPECT_TRUE(log().contains(stack[0].toLatin1() + "\r\n"));
    EXPECT_TRUE(mPresenter.shown[0].text.contains("Datei kaputt"));
}

// Without an exception the stack begins with the routine that called MYDEFERROR, not with the
// handler's own frames.
TEST_F(ErrorHandlerTest, DirectCallListsTheCallerFirst)
{
    ErrorRecord e = openError(OsCode::LockViolation, true);
    // Counts on the call standing on the very next line; nothing may be put between them.
    const int line = __LINE__ + 1;
    MYDEFERROR(e);
    ASSERT_FALSE(mPresenter.shown.empty());
    ASSERT_FALSE(mPresenter.shown[0].stack.isEmpty());
    // The expected name is the class GoogleTest forms from fixture and test name, so renaming
    // either means changing this text.
    EXPECT_EQ(mPresenter.shown[0].stack[0],
              QStringLiteral("ErrorHandlerTest_DirectCallListsTheCallerFirst_Test::TestBody (Zeile: %1)").arg(line));
}

struct NameCase {
    const char *demangled;
    const char *routine;
};

class RoutineNameTest : public ::testing::TestWithParam<NameCase> {};

// Template arguments belong to the name and stay, while a return type before it and the final
// parameter list with a const after it go.
TEST_P(RoutineNameTest, StripsReturnTypeParametersAndQualifiers)
{
    EXPECT_EQ(callstack::routineName(QString::fromUtf8(GetParam().demangled)), QString::fromUtf8(GetParam().routine));
}

// Brackets do not always mean parameters: the anonymous namespace, the enclosing b() and the
// lambda keep theirs. In the last case only the final pair and the const are cut, leaving
// operator() whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineNameTest,
    ::testing::Values(NameCase{"WINSHELL::ENDE()", "WINSHELL::ENDE"}, NameCase{"main", "main"},
                      NameCase{"DLGERROR::count(int, QString const&) const", "DLGERROR::count"},
                      NameCase{"void foo<int>(std::vector<int, std::allocator<int> > const&)", "foo<int>"},
                      NameCase{"(anonymous namespace)::helper(int)", "(anonymous namespace)::helper"},
                      NameCase{"A::b()::{lambda()#1}::operator()() const", "A::b()::{lambda()#1}::operator()"}));
