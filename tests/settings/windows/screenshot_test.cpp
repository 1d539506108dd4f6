// Renders the settings pages, both pages of the network dialog and the user
// list into PNGs beside the build, for a look at the layout.
#include "settings/windows/benutzerzahl.h"
#include "settings/windows/netz.h"
#include "settings/windows/setup.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "settings/inifile.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Handles waiting events first, so that a page just brought to the front is laid out before the
// picture is taken. SCREENSHOT_DIR has to be a string literal defined by the build, because it is
// joined with "/" at compile time.
void save(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    EXPECT_FALSE(picture.isNull());
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

} // namespace

TEST(Screenshot, SettingsNetworkAndUserList)
{
    // Declared before the windows, so it is destroyed after them.
    RecordingUserInterface ui;
    QTemporaryDir dir;
    // The same file is given to the dialog below; it is filled first so that the pages show values
    // instead of empty fields.
    INIFILE shared(dir.filePath("QVPW_HS.INI"));
    shared.WRITESTRING("Setup", "Schulname1", "Grund- und Werkrealschule");
    shared.WRITESTRING("Setup", "Schulname2", "Müllheim");
    shared.WRITESTRING("Setup", "Zeugnisdatum", "15.07.2026");
    shared.WRITESTRING("Setup", "Notendarstellung", "4,1");
    shared.WRITEINT("Setup", "CheckVollstaendigkeitAktiv", 1);
    SetupServices services;
    services.sharedIni = dir.filePath("QVPW_HS.INI");
    services.dareViIni = dir.filePath("DARE_VI.INI");
    SETUP setup(nullptr, services);
    setup.show();
    auto *tabs = setup.findChild<QTabWidget *>("TABCONTROL");
    // One name for each tab, in tab order. The loop runs over the tabs and indexes this list, so a
    // further tab needs a name here as well.
    const QStringList names = {"setup_optionen", "setup_zeugnis", "setup_notengewichtung", "setup_sprachniveau",
                               "setup_startbildschim"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        save(&setup, names[i]);
    }
    // Ends the dialog as cancelled, since only the pictures are wanted.
    setup.done(SETUP::kCancelled);

    const QString data = dir.filePath("daten") + "/";
    QDir().mkpath(data);
    dbf::TableFile::create(data + "QVHSUser.dbf", {{"USER", 'C', 100, 0}, {"CHECKED_IN", 'L', 1, 0}});
    {
        // Sits in a block of its own so that the table object is gone before BENUTZERZAHL opens
        // the same file.
        dbf::DBSERVER table(data + "QVHSUser.dbf");
        for (const auto &[user, in] : std::initializer_list<std::pair<const char *, bool>>{
                 {"PC07_anna", true}, {"SEKRETARIAT_mueller", false}, {"PC01_özlem", true}}) {
            table.APPEND();
            table.FIELDPUT("USER", QString::fromUtf8(user));
            table.FIELDPUT("CHECKED_IN", in);
        }
    }
    BENUTZERZAHL users(nullptr, data);
    users.show();
    save(&users, "benutzerzahl");
    users.close();

    // Only the data part is filled. The functions for choosing a folder, switching and help stay
    // unset, which is enough because no button is pressed here.
    NetzServices netz;
    netz.context.oldDataFolder = data;
    netz.context.perMachineIni = dir.filePath("ZODidar_OD.ini");
    INIFILE(netz.context.perMachineIni).WRITESTRING("Setup", "Datenverzeichnis", data);
    NETZ network(nullptr, netz);
    network.show();
    auto *netzTabs = network.findChild<QTabWidget *>("NETZTABCONTROL");
    // The dialog opens on its first page, so this picture needs no tab change.
    save(&network, "netz_datenpfad");
    netzTabs->setCurrentIndex(1);
    save(&network, "netz_netzverzeichnis");
    network.done(0);
}
