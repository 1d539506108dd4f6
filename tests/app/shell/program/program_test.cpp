// The program from start to end as a new user meets it: the initial
// password from the installation file, the warning to change it, the shell,
// the close query, and the user log and check-in afterwards.
#include "base/globalstore.h"
#include "base/installation.h"
#include "base/startupchecks.h"
#include "app/windows/programstartup.h"
#include "app/windows/splashscreen.h"
#include "app/windows/winshell.h"
#include "data/classlist.h"
#include "domain/startuprepairs.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
    QStringList messagesUnderTheSplash;
    bool sawShell = false;
    int passwordAttempts = 0;

private:
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *login = qobject_cast<DLGPASSWORT *>(modal)) {
            // One attempt per click that the dialog has taken: a tick that
            // comes before the posted click ran must not type again.
            if (mClickPending)
                return;
            ++passwordAttempts;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<SPLASHSCREEN *>(window) && window->isVisible())
                    messagesUnderTheSplash.append(QStringLiteral("login"));
            }
            login->findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"))->setText(mPassword);
            // Clicked after this tick: the click opens modal boxes, and a
            // timer does not fire again while its own slot still runs.
            mClickPending = true;
            QMetaObject::invokeMethod(
                this,
                [this, ok = QPointer<QPushButton>(login->findChild<QPushButton *>(QStringLiteral("PSHOK")))] {
                    if (ok)
                        ok->click();
                    mClickPending = false;
                },
                Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<SPLASHSCREEN *>(window) && window->isVisible())
                    messagesUnderTheSplash.append(messages.last());
            }
            const QString wanted = box->text() == QStringLiteral("Programm wirklich beenden?") ? QStringLiteral("&Ja")
                                                                                              : QStringLiteral("&Nein");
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
    bool mClickPending = false;
};

} // namespace

TEST(Program, FirstStartWithTheInitialPasswordShowsTheShellAndEndsCleanly)
{
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setup]\r\nIniPfad=\r\n[Installation]\r\nStartpasswort=Start2026\r\nZipPasswortSicherung=geheim\r\n");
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
    EXPECT_TRUE(user.messagesUnderTheSplash.isEmpty()) << user.messagesUnderTheSplash.join(QLatin1Char('|')).toStdString();
    // The exit offers a backup once; the default answer declines it.
    int offers = 0;
    for (const QString &message : user.messages) {
        if (message.contains(QStringLiteral("Sicherheitskopie"))) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Abfrage: Wollen Sie eine Sicherheitskopie anlegen?")))
                << message.toStdString();
            ++offers;
        }
    }
    EXPECT_EQ(offers, 1);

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

// An installation without a backup password cannot make a backup: the
// exit does not offer one, and ends without a message about it.
TEST(Program, ExitWithoutABackupPasswordOffersNoBackup)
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
    EXPECT_EQ(runProgram(*app), 0);
    EXPECT_TRUE(user.sawShell);
    for (const QString &message : user.messages) {
        EXPECT_FALSE(message.contains(QStringLiteral("Sicherheitskopie"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("ZipPasswortSicherung"))) << message.toStdString();
    }
    EXPECT_TRUE(std::any_of(user.messages.begin(), user.messages.end(), [](const QString &m) {
        return m.endsWith(QStringLiteral("Programm wirklich beenden?"));
    })) << user.messages.join(QLatin1Char('|')).toStdString();
    installation::setProgramFolder(QString());
}

namespace {

const QString kStartIni = QStringLiteral("[Setup]\r\nIniPfad=\r\n[Installation]\r\nStartpasswort=Start2026\r\n");

QString dataFolder()
{
    return qvtest::commonDataFolder() + QStringLiteral("/Ostwerk/ZODidar_OD_X/001/QVDaten/");
}

// Runs the whole program once with a user who logs in and closes the shell.
QStringList startProgram()
{
    User user(QStringLiteral("Start2026"));
    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    EXPECT_NE(app, nullptr);
    EXPECT_EQ(runProgram(*app), 0);
    EXPECT_TRUE(user.sawShell) << user.messages.join(QLatin1Char('|')).toStdString();
    return user.messages;
}

// Every record of a table of the data folder, deleted ones marked, field by field.
QStringList contents(const QString &table)
{
    dbf::DBSERVER server(dataFolder() + table, true, true);
    EXPECT_TRUE(server.USED()) << table.toStdString();
    QStringList rows;
    const quint32 count = server.RECCOUNT();
    for (quint32 recno = 1; recno <= count; ++recno) {
        server.GOTO(recno);
        QStringList fields{server.DELETED() ? QStringLiteral("*") : QStringLiteral(" ")};
        for (int i = 1; i <= server.FCOUNT(); ++i)
            fields.append(server.FIELDGET(i).toString());
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

void append(dbf::DBSERVER &server, const std::map<QString, QVariant> &values, bool deleted = false)
{
    ASSERT_TRUE(server.APPEND());
    for (const auto &[field, value] : values)
        ASSERT_TRUE(server.FIELDPUT(field, value).isValid()) << field.toStdString();
    if (deleted) {
        ASSERT_TRUE(server.DELETE());
    }
}

} // namespace

// The start-up repairs run for real: a data folder that needs each of them
// is mended by the next start, and a start after that changes nothing.
TEST(Program, StartUpRepairsMendTheDataFolderAndASecondStartChangesNothing)
{
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kStartIni.toUtf8());
    ini.close();
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));

    // A first start makes the data folder with its tables.
    startProgram();
    const QString data = dataFolder();
    {
        dbf::DBSERVER classes(data + QStringLiteral("Klassen.dbf"));
        ASSERT_TRUE(classes.USED());
        append(classes, {{"KLASSE", "9a"}, {"ART", "2"}, {"STUFE", 9.0}, {"ID_KLASSE", 17.0}});
        append(classes, {{"KLASSE", "10b"}, {"ART", "3"}, {"STUFE", 10.0}, {"ID_KLASSE", 18.0}});
        ASSERT_TRUE(classes.CLOSE());

        dbf::DBSERVER candidates(data + QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(candidates.USED());
        // Typed in by hand: no school type, no class level, no class id.
        append(candidates, {{"ZUNAME_S", "Abel"}, {"KLASSE", "9a"}});
        // A core subject chosen as the substitute of the project.
        append(candidates, {{"ZUNAME_S", "Bach"}, {"KLASSE", "10b"}, {"SCHULART", "3"}, {"KL_NR", 10.0},
                            {"ID_KLASSE", 18.0}, {"PRUEF_4", "HDeutsch"}, {"ERSATZFACH", "Deutsch"}});
        // Nothing to mend.
        append(candidates, {{"ZUNAME_S", "Cramer"}, {"KLASSE", "10b"}, {"SCHULART", "3"}, {"KL_NR", 10.0},
                            {"ID_KLASSE", 18.0}, {"PRUEF_4", "HGES"}, {"ERSATZFACH", "Geschichte"}});
        // Deleted: neither mended nor listed.
        append(candidates, {{"ZUNAME_S", "Dorn"}, {"KLASSE", "5x"}, {"PRUEF_4", "HMathe"}}, true);
        ASSERT_TRUE(candidates.CLOSE());

        // A document list whose rows are all deleted is an empty one.
        dbf::DBSERVER documents(data + QStringLiteral("PruefAusdruck.dbf"));
        ASSERT_TRUE(documents.USED());
        while (documents.GOTOP() && !documents.ISEOF())
            ASSERT_TRUE(documents.DELETE());
        append(documents, {{"BESCHREIB", "Alt"}, {"DATEINAME", "Alt.doc"}}, true);
        ASSERT_TRUE(documents.CLOSE());
    }

    const QStringList messages = startProgram();
    EXPECT_EQ(messages.count(QStringLiteral("Wichtige Information: ") + domain::substituteSubjectMessage(1)), 1)
        << messages.join(QLatin1Char('|')).toStdString();

    QStringList classes;
    for (const QString &name : data::KLASSENLISTE())
        classes.append(name.trimmed());
    EXPECT_EQ(classes, QStringList({"10b", "9a", "ALLE"}));

    {
        dbf::DBSERVER candidates(data + QStringLiteral("QVPW_HS.dbf"), true, true);
        ASSERT_TRUE(candidates.USED());
        candidates.SETORDER(0);
        ASSERT_TRUE(candidates.GOTO(1));
        EXPECT_EQ(candidates.FIELDGET("SCHULART").toString(), "2");
        EXPECT_EQ(candidates.FIELDGET("KL_NR").toDouble(), 9.0);
        EXPECT_EQ(candidates.FIELDGET("ID_KLASSE").toDouble(), 17.0);
        ASSERT_TRUE(candidates.GOTO(2));
        EXPECT_EQ(candidates.FIELDGET("PRUEF_4").toString().trimmed(), "");
        EXPECT_EQ(candidates.FIELDGET("ERSATZFACH").toString().trimmed(), "");
        ASSERT_TRUE(candidates.GOTO(3));
        EXPECT_EQ(candidates.FIELDGET("PRUEF_4").toString().trimmed(), "HGES");
        EXPECT_EQ(candidates.FIELDGET("ERSATZFACH").toString().trimmed(), "Geschichte");
        ASSERT_TRUE(candidates.GOTO(4));
        EXPECT_TRUE(candidates.DELETED());
        EXPECT_EQ(candidates.FIELDGET("PRUEF_4").toString().trimmed(), "HMathe");
    }
    {
        dbf::DBSERVER documents(data + QStringLiteral("PruefAusdruck.dbf"), true, true);
        ASSERT_TRUE(documents.USED());
        QStringList shown;
        for (documents.GOTOP(); !documents.ISEOF(); documents.SKIP())
            shown.append(documents.FIELDGET("BESCHREIB").toString().trimmed());
        EXPECT_EQ(shown, QStringList({"leeres Seriendruck-Dokument"}));
    }

    // A second start finds nothing to mend and says nothing about it.
    const QStringList tables{QStringLiteral("QVPW_HS.dbf"), QStringLiteral("Klassen.dbf"),
                             QStringLiteral("PruefAusdruck.dbf")};
    std::map<QString, QStringList> before;
    for (const QString &table : tables)
        before[table] = contents(table);
    const QStringList again = startProgram();
    for (const QString &table : tables)
        EXPECT_EQ(contents(table), before[table]) << table.toStdString();
    for (const QString &message : again)
        EXPECT_FALSE(message.startsWith(QStringLiteral("Wichtige Information"))) << message.toStdString();
    installation::setProgramFolder(QString());
}

// A second start while the program runs says so at once: the splash, which
// stands on top of every window, is gone before the warning shows.
TEST(Program, SecondInstanceWarningIsNotHiddenUnderTheSplash)
{
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kStartIni.toUtf8());
    ini.close();
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));

    // The running instance holds the lock of the program's title.
    GENERATEGLOBALS();
    QString name;
    for (QChar c : globalText(QStringLiteral("QVTITEL")).toLower())
        name.append(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ? c : QLatin1Char('_'));
    InstanceLock running;
    ASSERT_TRUE(running.tryAcquire(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("qvpw_hs-") + name
                                                                               + QStringLiteral(".lock")));

    User user(QStringLiteral("Start2026"));
    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    runProgram(*app);
    EXPECT_FALSE(user.sawShell);
    EXPECT_EQ(user.passwordAttempts, 0);
    EXPECT_TRUE(user.messages.contains(QStringLiteral(
        "WARNUNG: Das Programm läuft bereits!!!!\nBitte rufen Sie das Programm aus der Taskleiste auf!")))
        << user.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(user.messagesUnderTheSplash.isEmpty()) << user.messagesUnderTheSplash.join(QLatin1Char('|')).toStdString();
    installation::setProgramFolder(QString());
}
