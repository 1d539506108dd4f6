// An exception deep in a shell command reaches the central error handler at
// the event loop, is logged with the stack of its throw, and the program
// goes on with the next event.
#include "app/windows/winshell.h"
#include "maintenance/errorhandler.h"
#include "recordinguserinterface.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Takes the place of the error dialog, so no window waits for a click: it answers 1 if ignoring is
// offered and 3 if not, and keeps each text so that the dialogs can be counted.
class ChoosingIgnore : public ErrorPresenter {
public:
    unsigned showErrorDialog(const QString &text, const QStringList &, const QString &, bool ignore, bool, bool) override
    {
        texts << text;
        return ignore ? 1 : 3;
    }
    void warningSound() override {}
    QStringList texts;
};

// Set at run time, so the line number expected in the log follows any edit of the file.
int gThrowLine = 0;

// Not inlined, so that it keeps a stack frame of its own for the log to name.
__attribute__((noinline)) int lookUpMark(const std::vector<int> &marks, size_t index)
{
    // Must stay directly above the throwing line, since it records the line after itself. With 3
    // marks and index 7, at() throws std::out_of_range.
    gThrowLine = __LINE__ + 1;
    return marks.at(index);
}

} // namespace

TEST(CommandError, ExceptionInAShellCommandIsLoggedAndTheProgramGoesOn)
{
    QTemporaryDir logFolder;
    ErrorHandler::setLogFolder(logFolder.path());
    ChoosingIgnore presenter;
    ErrorHandler::setPresenter(&presenter);
    RecordingUserInterface ui;

    WINSHELL shell{QString()};
    shell.registerMethod(QStringLiteral("NOTENLISTE"), [] {
        const std::vector<int> marks{1, 2, 3};
        lookUpMark(marks, 7);
    });
    bool nextEventRan = false;
    // Both calls are queued on the same object, so they run in this order from the event loop; the
    // second proves that the loop survived the exception.
    QMetaObject::invokeMethod(&shell, [&shell] { shell.dispatch(QStringLiteral("NOTENLISTE")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&shell, [&nextEventRan] { nextEventRan = true; }, Qt::QueuedConnection);
    // The limit of 100 rounds turns a lost event into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && !nextEventRan; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(nextEventRan);
    ASSERT_EQ(presenter.texts.size(), 1);
    QFile log(logFolder.filePath(QStringLiteral("VOERROR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray entry = log.readAll();
    EXPECT_TRUE(entry.contains("lookUpMark (Zeile: " + QByteArray::number(gThrowLine) + ")\r\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("Fehler :"));
    ErrorHandler::setPresenter(nullptr);
    ErrorHandler::setLogFolder(QString());
}
