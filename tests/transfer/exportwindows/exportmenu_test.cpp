// "Export für VE-Dozoviz" as the office runs it: the shell's menu item, the
// question, the storage-medium dialog with a stick, the archive on it.
#include "base/globalstore.h"
#include "base/installation.h"
#include "app/windows/menshell.h"
#include "app/windows/winshell.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "maintenance/services/windows/dlgkopierziel.h"
#include "modalhelper.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"
#include "transfer/windows/exportcommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testfixtures::StickTable;

TEST(ExportMenu, TheMenuItemPutsTheArchiveOnTheStickChosenInTheDialog)
{
    QTemporaryDir data, machine, program, stick;
    ASSERT_TRUE(data.isValid() && machine.isValid() && program.isValid() && stick.isValid());
    {
        // Leaving this block destroys the QFile, which writes out its buffer, so the password is
        // on disk before the program folder is set.
        QFile ini(program.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Installation]\r\nZipPasswortExport=Menue-Test-Passw\r\n");
    }
    installation::setProgramFolder(program.path());
    SETGLOBAL(QStringLiteral("CDATPFAD"), data.path() + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("CINIPFAD"), machine.path() + QLatin1Char('/'));
    const QString candidates = data.filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_TRUE(dbf::DBCREATE(candidates, data::qvpwHsSchema().structure()).ok());
    {
        dbf::DBSERVER table(candidates, false);
        for (const char *type : {"2", "7", "3"}) {
            ASSERT_TRUE(table.APPEND());
            table.FIELDPUT(QStringLiteral("SCHULART"), QString::fromLatin1(type));
            table.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Müller"));
            table.FIELDPUT(QStringLiteral("HDEUTSCH"), QStringLiteral("2"));
        }
        ASSERT_TRUE(table.CLOSE());
    }
    StickTable mounts(stick.path());
    // A second mount beside the stick gives the drive list something to leave out. Without it, the
    // later check for exactly one offered drive would prove nothing.
    mounts.alsoMounted = {MountEntry{QStringLiteral("/dev/sda1"), QStringLiteral("/"), QStringLiteral("ext4"), false, false}};
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::Yes};
    WINSHELL shell{QString()};
    installMediumChooser();
    installExportCommands(shell);

    QStringList offered;
    // This must be registered before trigger(), which does not return while the dialog is open.
    // The row texts are copied into offered because the dialog can no longer be asked once the
    // assertions run.
    whenModal<DLGKOPIERZIEL>([&](DLGKOPIERZIEL &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTDRIVES"));
        for (int i = 0; list && i < list->count(); ++i)
            offered.append(list->item(i)->text());
        if (list) {
            list->setFocus();
            list->setCurrentRow(0);
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    QAction *item = shell.menu()->action(9205);
    ASSERT_NE(item, nullptr);
    // text() returns a copy, so removing the mnemonic marker leaves the menu item itself
    // unchanged.
    EXPECT_EQ(item->text().remove(QLatin1Char('&')), QStringLiteral("Export für VE-Dozoviz"));
    item->trigger();

    // Only the removable stick is offered.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered[0].contains(QDir::toNativeSeparators(stick.path())) || offered[0].contains(stick.path()))
        << offered[0].toStdString();
    // This has to be an ASSERT: first() and last() below must not be called on an empty list.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().title, QStringLiteral("Export für VE-Dozoviz"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
    const QString copy = stick.filePath(QStringLiteral("QV-Export/ZODidar_OD/QVExport_Pruef_HS.zip"));
    ASSERT_TRUE(QFile::exists(copy));
    QFile a(copy), b(data.filePath(QStringLiteral("QVExport_Pruef_HS.zip")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The archive on the stick must match the one in the data folder byte for byte.
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_TRUE(QFile::exists(machine.filePath(QStringLiteral("Export/SCHUELER_Za_RI.dbf"))));

    // Both settings outlive this test, while the temporary folders do not, so they are reset for
    // whatever test runs next in the process.
    domain::setMediumChooser({});
    installation::setProgramFolder(QString());
}

} // namespace
