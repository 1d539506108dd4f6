// Two program runs on a data folder whose encryption is switched on: the
// first changes a candidate and ends as the last workstation, which leaves
// only the encrypted forms; the second start decrypts them and finds the
// change.
#include "base/installation.h"
#include "app/windows/programstartup.h"
#include "app/windows/winshell.h"
#include "data/schemaregistry.h"
#include "maintenance/windows/qvapplication.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/fileencryption.h"
#include "base/inifile.h"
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

#include <functional>

namespace {

// Plays the user: logs in, says No to every question but the end of the
// program, and runs whileShellShows once the shell is up, then closes it.
class User : public QObject {
public:
    explicit User(std::function<void()> whileShellShows) : mWork(std::move(whileShellShows))
    {
        connect(&mTimer, &QTimer::timeout, this, &User::act);
        mTimer.start(20);
    }

    QStringList messages;
    bool sawShell = false;

private:
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *login = qobject_cast<DLGPASSWORT *>(modal)) {
            login->findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"))->setText(QStringLiteral("Start2026"));
            QMetaObject::invokeMethod(login->findChild<QPushButton *>(QStringLiteral("PSHOK")), "click",
                                      Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->windowTitle() + QStringLiteral(": ") + box->text());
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
                if (mWork)
                    mWork();
                QTimer::singleShot(0, shell, &QWidget::close);
            }
        }
    }

    std::function<void()> mWork;
    QTimer mTimer;
};

const QStringList kEncrypted = {"QVPW_HS.QVA", "QVPW_HS.FPX", "QVPW_HS.SDX", "Lehrer.QVA", "Lehrer.SDX"};
const QStringList kPlain = {"QVPW_HS.DBF", "QVPW_HS.FPT", "QVPW_HS.CDX", "Lehrer.DBF", "Lehrer.CDX"};

QStringList present(const QString &folder, const QStringList &names)
{
    QStringList found;
    for (const QString &name : names) {
        for (const QString &entry : QDir(folder).entryList(QDir::Files)) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                found.append(name);
        }
    }
    return found;
}

} // namespace

TEST(EncryptedRun, TheLastWorkstationEncryptsAndTheNextStartDecryptsEvenWithTheSwitchAtZero)
{
    fileencryption::setDefaultLimits(fileencryption::KdfLimits::minimal());
    QTemporaryDir programFolder;
    QFile ini(programFolder.filePath(QStringLiteral("QVStart.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Installation]\r\nStartpasswort=Start2026\r\nDatenschluessel=Unser Schulgeheimnis\r\n");
    ini.close();
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));
    const QString data = qvtest::commonDataFolder() + QStringLiteral("/Ostwerk/ZODidar_OD_X/001/QVDaten/");
    ASSERT_TRUE(QDir().mkpath(data));
    INIFILE shared(data + QStringLiteral("QVPW_HS.INI"));
    ASSERT_TRUE(shared.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Verschluesseln"), 1));
    ASSERT_TRUE(shared.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Sortierung"), QStringLiteral("1")));
    ASSERT_TRUE(shared.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Backup"), 1));
    // A school's tables as an earlier run left them.
    ASSERT_TRUE(dbf::TableFile::create(data + QStringLiteral("QVPW_HS.DBF"), data::qvpwHsSchema().structure()).ok());
    ASSERT_TRUE(dbf::TableFile::create(data + QStringLiteral("Lehrer.DBF"), data::lehrerSchema().structure()).ok());

    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    bool changed = false;
    {
        User user([&] {
            dbf::DBSERVER candidates(data + QStringLiteral("QVPW_HS.DBF"));
            if (!candidates.USED()) {
                qWarning("open: %s", qPrintable(candidates.lastError() ? candidates.lastError()->message : QString()));
                return;
            }
            changed = candidates.APPEND() && candidates.FIELDPUT("ZUNAME_S", QStringLiteral("Zwickelmeier")).isValid()
                && candidates.CLOSE();
        });
        EXPECT_EQ(runProgram(*app), 0);
        EXPECT_TRUE(user.sawShell);
        ASSERT_TRUE(changed) << user.messages.join(QLatin1Char('|')).toStdString();
    }
    // Only encrypted forms remain (a memo file the data never had is no loss).
    EXPECT_TRUE(present(data, kPlain).isEmpty()) << present(data, kPlain).join(' ').toStdString();
    EXPECT_TRUE(present(data, kEncrypted).contains(QStringLiteral("QVPW_HS.QVA")));
    EXPECT_TRUE(present(data, kEncrypted).contains(QStringLiteral("Lehrer.QVA")));
    QFile encrypted(data + QStringLiteral("QVPW_HS.QVA"));
    ASSERT_TRUE(encrypted.open(QIODevice::ReadOnly));
    EXPECT_FALSE(encrypted.readAll().contains("Zwickelmeier"));
    encrypted.close();

    // The switch read as 0 (switched off by hand, or the share unreadable for
    // a moment) must not keep the data encrypted, nor let an empty table be
    // created beside them: the start decrypts all the same.
    ASSERT_TRUE(shared.WRITEINT(QStringLiteral("Setup"), QStringLiteral("Verschluesseln"), 0));
    bool found = false;
    {
        User user([&] {
            dbf::DBSERVER candidates(data + QStringLiteral("QVPW_HS.DBF"));
            for (bool ok = candidates.USED() && candidates.GOTOP(); ok && !candidates.ISEOF(); ok = candidates.SKIP())
                found = found || candidates.FIELDGET("ZUNAME_S").toString().trimmed() == QStringLiteral("Zwickelmeier");
        });
        EXPECT_EQ(runProgram(*app), 0);
        EXPECT_TRUE(user.sawShell);
        EXPECT_TRUE(found) << user.messages.join(QLatin1Char('|')).toStdString();
    }
    // Switched off: the data stay plain at the end.
    EXPECT_TRUE(present(data, kEncrypted).isEmpty()) << present(data, kEncrypted).join(' ').toStdString();
    EXPECT_TRUE(present(data, kPlain).contains(QStringLiteral("QVPW_HS.DBF")));
    installation::setProgramFolder(QString());
    fileencryption::setDefaultLimits(fileencryption::KdfLimits::interactive());
}
