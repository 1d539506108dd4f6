// The program from start to end as a new user meets it: the initial
// password from the installation file, the warning to change it, the shell,
// the close query, and the user log and check-in afterwards.
#include "app/globalstore.h"
#include "app/installation.h"
#include "app/windows/programstartup.h"
#include "app/windows/winshell.h"
#include "maintenance/windows/qvapplication.h"
#include "platform/dbf/dbserver.h"
#include "settings/windows/dlgpasswort.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Plays the user: answers whatever window is in front.
class User : public QObject {
public:
    explicit User(QString password) : mPassword(std::move(password))
    {
        connect(&mTimer, &QTimer::timeout, this, &User::act);
        mTimer.start(20);
    }

    QStringList messages;
    bool sawShell = false;
    int passwordAttempts = 0;

private:
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *login = qobject_cast<DLGPASSWORT *>(modal)) {
            ++passwordAttempts;
            login->findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"))->setText(mPassword);
            // Clicked after this tick: the click opens modal boxes, and a
            // timer does not fire again while its own slot still runs.
            QMetaObject::invokeMethod(login->findChild<QPushButton *>(QStringLiteral("PSHOK")), "click",
                                      Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            const QString wanted = box->text() == QStringLiteral("Programm wirklich beenden?") ? QStringLiteral("Ja")
                                                                                              : QStringLiteral("Nein");
            QAbstractButton *answer = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == wanted || (!answer && box->buttons().size() == 1))
                    answer = button;
            }
            if (answer)
                QMetaObject::invokeMethod(answer, "click", Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
            return;
        }
        if (modal)
            return;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *shell = qobject_cast<WINSHELL *>(window);
            if (shell && shell->isVisible() && !sawShell) {
                sawShell = true;
                QTimer::singleShot(0, shell, &QWidget::close);
            }
        }
    }

    QString mPassword;
    QTimer mTimer;
};

} // namespace

TEST(Program, FirstStartWithTheInitialPasswordShowsTheShellAndEndsCleanly)
{
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setup]\r\nIniPfad=\r\n[Installation]\r\nStartpasswort=Start2026\r\n");
    ini.close();
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));

    User user(QStringLiteral("Start2026"));
    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const int code = runProgram(*app);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(user.sawShell);
    EXPECT_EQ(user.passwordAttempts, 1);
    EXPECT_TRUE(user.messages.contains(QStringLiteral("Wichtiger Hinweis: Bitte ändern Sie unbedingt Ihr Passwort!")))
        << user.messages.join(QLatin1Char('|')).toStdString();

    // The run's entry in the user log has its start and its end.
    const QString data = qvtest::commonDataFolder() + QStringLiteral("/Ostwerk/ZODidar_OD_X/001/QVDaten/");
    dbf::DBSERVER log(data + QStringLiteral("QVPHSLOG.DBF"));
    ASSERT_TRUE(log.USED()) << data.toStdString();
    log.GOTO(2);
    EXPECT_TRUE(log.FIELDGET("SDATUM").toDate().isValid());
    EXPECT_NE(log.FIELDGET("EZEIT").toString(), QStringLiteral("     "));
    log.CLOSE();

    // The workstation is checked out again.
    dbf::DBSERVER users(data + QStringLiteral("QVHSUser.dbf"));
    ASSERT_TRUE(users.USED());
    ASSERT_EQ(users.RECCOUNT(), 1u);
    users.GOTO(1);
    EXPECT_FALSE(users.FIELDGET("CHECKED_IN").toBool());

    // Only the hash of the password is stored.
    QFile store(qvtest::commonDataFolder() + QStringLiteral("/Ostwerk/ZODidar_OD_X/001/QVPasswort.dat"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_FALSE(store.readAll().contains("Start2026"));
    installation::setProgramFolder(QString());
}

TEST(Program, ThreeWrongPasswordsEndTheProgramWithoutUserLogEntry)
{
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Installation]\r\nStartpasswort=Start2026\r\n");
    ini.close();
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));
    const QString data = qvtest::commonDataFolder() + QStringLiteral("/Ostwerk/ZODidar_OD_X/001/QVDaten/");
    quint32 logNext = 0;
    {
        dbf::DBSERVER log(data + QStringLiteral("QVPHSLOG.DBF"));
        if (log.USED() && log.GOTO(1))
            logNext = log.FIELDGET("STZEIT").toString().trimmed().toUInt();
    }

    User user(QStringLiteral("falsch"));
    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    runProgram(*app);

    EXPECT_EQ(user.passwordAttempts, 3);
    EXPECT_FALSE(user.sawShell);
    EXPECT_TRUE(user.messages.contains(
        QStringLiteral("Passwort-Eingabe: Abbruch durch Anwender,\noder falsches Passwort!\n\nQV-Prüf-HS wird beendet!")))
        << user.messages.join(QLatin1Char('|')).toStdString();
    dbf::DBSERVER log(data + QStringLiteral("QVPHSLOG.DBF"));
    if (log.USED() && log.GOTO(1)) {
        EXPECT_EQ(log.FIELDGET("STZEIT").toString().trimmed().toUInt(), logNext);
    }
    installation::setProgramFolder(QString());
}
