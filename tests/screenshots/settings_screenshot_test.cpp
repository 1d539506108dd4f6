// The settings pages, both pages of the network dialog and the user list on
// the X11 platform: the buttons are there, nothing sticks out, texts fit.
#include "screenshot.h"

#include "settings/windows/benutzerzahl.h"
#include "settings/windows/netz.h"
#include "settings/windows/setup.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"

#include <QAbstractItemView>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Hidden widgets are passed over by both checks, so on a tabbed dialog one call covers the current
// page and not the others.
void expectLaidOut(QWidget &window)
{
    screenshot::expectNothingClipped(window);
    screenshot::expectTextsFit(window);
}

// All files lie in one temporary folder that is removed at the end. Each dialog is given its paths
// through a services object or its constructor, so the files are filled before the dialog that
// uses them is built.
TEST(SettingsScreenshot, SettingsNetworkAndUserList)
{
    QV_NEED_X11();
    RecordingUserInterface ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    INIFILE shared(dir.filePath("QVPW_HS.INI"));
    shared.WRITESTRING("Setup", "Schulname1", "Grund- und Werkrealschule");
    shared.WRITESTRING("Setup", "Schulname2", "Müllheim");
    shared.WRITESTRING("Setup", "Zeugnisdatum", "15.07.2026");
    shared.WRITESTRING("Setup", "Notendarstellung", "4,1");
    shared.WRITEINT("Setup", "CheckVollstaendigkeitAktiv", 1);
    SetupServices services;
    // The same path that was written through shared above, so the pages show those values.
    services.sharedIni = dir.filePath("QVPW_HS.INI");
    services.dareViIni = dir.filePath("DARE_VI.INI");
    SETUP setup(nullptr, services);
    ASSERT_TRUE(screenshot::showAndWait(setup));
    screenshot::expectControls<QWidget>(setup, {"TABCONTROL", "PSHHILFE", "PSHOK", "PSHCANCEL"});
    auto *tabs = setup.findChild<QTabWidget *>("TABCONTROL");
    ASSERT_NE(tabs, nullptr);
    const QStringList names = {"setup_optionen", "setup_zeugnis", "setup_notengewichtung", "setup_sprachniveau",
                               "setup_startbildschim"};
    // Makes names[i] valid in the loop. A page added to the dialog needs a name in the list, at
    // the same position as its tab.
    ASSERT_EQ(tabs->count(), names.size());
    for (int i = 0; i < tabs->count(); ++i) {
        // The checks name the widget but not the page, so the trace adds the page to each failure
        // message.
        SCOPED_TRACE(names[i].toStdString());
        // Each page has to be made current, as the widgets of the other pages are hidden and would
        // be skipped. The events are then processed so that the page is laid out before it is
        // measured.
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_TRUE(tabs->currentWidget()->isVisible());
        expectLaidOut(setup);
        screenshot::save(setup, names[i].toLatin1().constData());
    }
    setup.done(SETUP::kCancelled);

    // The closing slash matters because file names are simply appended: without it the table would
    // be "datenQVHSUser.dbf" beside the folder and not in it.
    const QString data = dir.filePath("daten") + "/";
    QDir().mkpath(data);
    dbf::TableFile::create(data + "QVHSUser.dbf", {{"USER", 'C', 100, 0}, {"CHECKED_IN", 'L', 1, 0}});
    {
        // The block closes the table before the user list is opened on the same folder.
        dbf::DBSERVER table(data + "QVHSUser.dbf");
        // The list type is written out because the compiler cannot deduce it from nested braces.
        for (const auto &[user, in] : std::initializer_list<std::pair<const char *, bool>>{
                 {"PC07_anna", true}, {"SEKRETARIAT_mueller", false}, {"PC01_özlem", true}}) {
            // APPEND makes the new record the current one, and the two FIELDPUT calls write to
            // that. Without it the users would not get a record each.
            EXPECT_TRUE(table.APPEND());
            table.FIELDPUT("USER", QString::fromUtf8(user));
            table.FIELDPUT("CHECKED_IN", in);
        }
    }
    {
        BENUTZERZAHL users(nullptr, data);
        ASSERT_TRUE(screenshot::showAndWait(users));
        screenshot::expectControls<QWidget>(users, {"PSHABMELDEN", "PSHANMELDEN", "PSHKILL", "PSHCLOSE"});
        expectLaidOut(users);
        screenshot::save(users, "benutzerzahl");
        // The three users are listed.
        const auto views = users.findChildren<QAbstractItemView *>();
        ASSERT_FALSE(views.isEmpty());
        // All three count, also the one whose CHECKED_IN is false: the list is not limited to
        // those signed in.
        EXPECT_EQ(views.first()->model()->rowCount(), 3);
        users.close();
    }

    NetzServices netz;
    netz.context.oldDataFolder = data;
    netz.context.perMachineIni = dir.filePath("ZODidar_OD.ini");
    // The temporary INIFILE lasts for this statement alone, and the entry is written before NETZ
    // is built with the path.
    INIFILE(netz.context.perMachineIni).WRITESTRING("Setup", "Datenverzeichnis", data);
    NETZ network(nullptr, netz);
    ASSERT_TRUE(screenshot::showAndWait(network));
    screenshot::expectControls<QWidget>(network, {"NETZTABCONTROL", "PSHHILFE", "PSHOK", "PSHCANCEL"});
    auto *netzTabs = network.findChild<QTabWidget *>("NETZTABCONTROL");
    ASSERT_NE(netzTabs, nullptr);
    ASSERT_EQ(netzTabs->count(), 2);
    expectLaidOut(network);
    screenshot::save(network, "netz_datenpfad");
    // The checks above saw the page the dialog opened with; index 1 is the second of the two, so
    // it gets its own round.
    netzTabs->setCurrentIndex(1);
    QApplication::processEvents();
    expectLaidOut(network);
    screenshot::save(network, "netz_netzverzeichnis");
    network.done(0);
}

} // namespace
