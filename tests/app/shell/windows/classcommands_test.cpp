/*
 * Runs the KILLKLASSE command from the shell through its class dialog and confirmation question,
 * against real tables in a temporary folder. SetUp lets the data check create the tables and adds
 * three candidates in two classes. A test then queues the answer, arms a timer that operates the
 * dialog, and calls handleCommand; both preparations must come first, because the whole
 * conversation happens inside that call. The outcome is read back from the table and from the
 * recorded messages.
 */
#include "base/globalstore.h"
#include "app/windows/datacheckcommands.h"
#include "app/windows/shellcommands.h"
#include "app/windows/winshell.h"
#include "data/classlist.h"
#include "data/windows/dlgklasse.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ClassCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        // The data check creates its tables in this folder, so the path has to be set before
        // runDataCheck, with the closing slash.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        ASSERT_TRUE(runDataCheck(false));
        dbf::DBSERVER candidates(mData.path() + QStringLiteral("/QVPW_HS.dbf"));
        ASSERT_TRUE(candidates.USED());
        // 9a is entered twice so that a deletion has to remove more than the first match and still
        // leave 9b alone.
        for (const char *name : {"9a", "9b", "9a"}) {
            ASSERT_TRUE(candidates.APPEND());
            candidates.FIELDPUT(QStringLiteral("KLASSE"), QString::fromLatin1(name));
        }
        candidates.CLOSE();
        mUi.messages.clear();
        installClassCommands(mShell);
    }
    // The global store outlives the fixture, so the path is cleared before the temporary folder
    // disappears.
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QVariant()); }

    // Chooses className in the class choice dialog once it is open (the
    // list shows the names as stored, padded to the field width).
    static void chooseWhenShown(const QString &className)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, className] {
            DLGKLASSE *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *candidate = qobject_cast<DLGKLASSE *>(widget); candidate && candidate->isVisible())
                    dialog = candidate;
            }
            if (!dialog)
                return;
            // The timer is retired before PSHOK, so no later tick can operate the dialog a second
            // time. deleteLater keeps the timer alive while its own slot is still running.
            poll->deleteLater();
            poll->stop();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Klasse löschen"));
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
            const auto items = list ? list->findItems(className, Qt::MatchStartsWith) : QList<QListWidgetItem *>();
            // One item is expected although two candidates are in 9a, so the list must name each
            // class once. Being an EXPECT, it still lets PSHOK be reached when nothing matches.
            EXPECT_EQ(items.size(), 1);
            if (!items.isEmpty())
                list->setCurrentItem(items.first());
            dialog->PSHOK();
        });
        poll->start(10);
    }

    QStringList remainingClasses()
    {
        QStringList classes;
        dbf::DBSERVER candidates(mData.path() + QStringLiteral("/QVPW_HS.dbf"));
        for (candidates.GOTOP(); !candidates.ISEOF(); candidates.SKIP())
            classes << candidates.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed();
        return classes;
    }

    RecordingUserInterface mUi;
    QTemporaryDir mData;
    // Members are destroyed in reverse order, so the shell goes before the data folder and the
    // message recorder.
    WINSHELL mShell{QString()};
};

TEST_F(ClassCommandsTest, DeletingAClassRemovesItsCandidatesAfterTheQuestion)
{
    mUi.answers = {UserInterface::Answer::Yes};
    chooseWhenShown(QStringLiteral("9a"));
    ASSERT_TRUE(mShell.handleCommand(QStringLiteral("KILLKLASSE")));
    EXPECT_EQ(remainingClasses(), QStringList{QStringLiteral("9b")});
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klasse 9a wurde gelöscht!"));
    // The class list that every class choice offers no longer holds it.
    QStringList offered;
    for (const QString &name : data::KLASSENLISTE())
        offered << name.trimmed();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("9b"), QStringLiteral("ALLE")}));
}

TEST_F(ClassCommandsTest, AnsweringNoKeepsTheClass)
{
    mUi.answers = {UserInterface::Answer::No};
    chooseWhenShown(QStringLiteral("9a"));
    // The command counts as handled even when the user declines, so true does not mean that
    // something was deleted.
    ASSERT_TRUE(mShell.handleCommand(QStringLiteral("KILLKLASSE")));
    EXPECT_EQ(remainingClasses().size(), 3);
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klasse 9a wurde NICHT gelöscht!"));
}

} // namespace
