/*
 * Checks that an exception thrown inside an event or a guarded call ends in the error handler and
 * not in the end of the program. The fixture sends the log to a temporary folder and the dialog to
 * a presenter that answers at once, so a test can compare what was logged with what was shown. The
 * tests need a QvApplication as the running application object.
 */
#include "maintenance/windows/qvapplication.h"
#include "maintenance/errorhandler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Answers 1, the choice of PSHIGNORE in the error dialog, and keeps texts and stacks in step:
// entry i of both belongs to the same error.
class IgnoringPresenter : public ErrorPresenter {
public:
    unsigned showErrorDialog(const QString &text, const QStringList &stack, const QString &, bool, bool,
                             bool) override
    {
        texts.append(text);
        stacks.append(stack.join(QLatin1Char('\n')));
        return 1;
    }
    void warningSound() override {}
    QStringList texts;
    QStringList stacks;
};

int gThrowLine = 0;

// noinline keeps the function as a stack level of its own, which the log check looks for by name.
__attribute__((noinline)) void commandThatFails()
{
    // Names the line of the throw, so the two statements must stay directly below each other.
    gThrowLine = __LINE__ + 1;
    throw std::out_of_range("Index ausserhalb der Liste");
}

class QvApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        ErrorHandler::setLogFolder(mFolder.path());
        ErrorHandler::setPresenter(&mPresenter);
    }
    void TearDown() override
    {
        // The handler holds a pointer to mPresenter, which is destroyed with the fixture after
        // this method.
        ErrorHandler::setPresenter(nullptr);
        ErrorHandler::setLogFolder(QString());
    }
    QByteArray log() const
    {
        QFile file(mFolder.filePath(QStringLiteral("VOERROR.LOG")));
        // A missing log reads as empty, so the contains checks fail normally.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mFolder;
    IgnoringPresenter mPresenter;
};

} // namespace

TEST_F(QvApplicationTest, ExceptionInACommandIsLoggedWithItsStackAndTheProgramGoesOn)
{
    ASSERT_NE(qobject_cast<QvApplication *>(QCoreApplication::instance()), nullptr);
    bool laterEventRan = false;
    QTimer::singleShot(0, [] { commandThatFails(); });
    // Queued behind the failing command, this runs only if the event loop survived the exception.
    QTimer::singleShot(0, [&laterEventRan] { laterEventRan = true; });
    // The limit of 100 passes turns a lost event into a failed check instead of a hang.
    for (int i = 0; i < 100 && !laterEventRan; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(laterEventRan);
    ASSERT_EQ(mPresenter.texts.size(), 1);
    EXPECT_TRUE(mPresenter.texts[0].contains(QStringLiteral("Index ausserhalb der Liste")));
    const QByteArray expectedLevel = "commandThatFails (Zeile: " + QByteArray::number(gThrowLine) + ")\r\n";
    EXPECT_TRUE(log().contains(expectedLevel)) << log().constData();
    // The throwing function comes first, with no levels of the exception machinery above it.
    EXPECT_TRUE(mPresenter.stacks[0].startsWith(QStringLiteral("commandThatFails (Zeile: ")));
}

TEST_F(QvApplicationTest, RunGuardedReturnsTheFailureResult)
{
    // A throw yields the given 7, a normal return its own 3. Only the throw may add a dialog,
    // hence the single text below.
    EXPECT_EQ(QvApplication::runGuarded([]() -> int { throw std::runtime_error("kaputt"); }, 7), 7);
    EXPECT_EQ(QvApplication::runGuarded([] { return 3; }), 3);
    ASSERT_EQ(mPresenter.texts.size(), 1);
    EXPECT_TRUE(log().contains("kaputt"));
}
