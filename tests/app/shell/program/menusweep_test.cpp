// Every command of the shell's menu (with "/LOCALDEV", so the report
// designer too) and of the data windows' two menus reaches a handler once
// the program's commands are installed as at start-up: a method of the
// shell, a window class, or, for the record moves and the search, the data
// window's own method. An item nothing takes would only be traced and
// ignored at run time, so it fails here.
#include "ui/core/datamenus.h"
#include "app/shellmenu.h"
#include "app/windows/datacheckcommands.h"
#include "app/windows/helpcommands.h"
#include "app/windows/myreport.h"
#include "app/windows/shellcommands.h"
#include "ui/windowclasses.h"
#include "app/windows/winshell.h"
#include "candidate/windows/candidatecommands.h"
#include "markentry/windows/markentrycommands.h"
#include "examplan/windows/examplancommands.h"
#include "mail/windows/dtaemail.h"
#include "maintenance/services/windows/maintenancecommands.h"
#include "masterdata/windows/masterdatacommands.h"
#include "print/windows/printinstaller.h"
#include "settings/userlog.h"
#include "settings/windows/setupcommands.h"
#include "transfer/windows/exportcommands.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MenuSweep, EveryMenuCommandHasAHandler)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    WINSHELL shell(QStringLiteral("qvpw_hs /LOCALDEV"));
    UserLog log(data.path());
    // As the program's start installs them (programstartup.cpp, main.cpp).
    installSettingsCommands(shell, [&data] { return PasswordStore(data.path()); }, [&log] { return &log; });
    installClassCommands(shell);
    installHelpCommands(shell);
    installDataCheckCommands(shell);
    installReportDesignerCommand(shell);
    installMarkEntryCommands(shell);
    installCandidateCommands(shell);
    installMasterDataCommands(shell);
    installSetupCommands(shell);
    print::installPrintCommands(shell);
    installExamPlanCommands(shell);
    installMaintenanceCommands(shell);
    installMailCommands(shell);
    installExportCommands(shell);

    auto handled = [&shell](const QString &name) { return shell.hasCommand(name) || hasWindowClass(name); };
    int items = 0;
    for (const MenuEntry &entry : shellMenuEntries()) {
        if (entry.kind != MenuEntryKind::Item)
            continue;
        ++items;
        const QString name = QString::fromUtf8(entry.eventName);
        EXPECT_TRUE(handled(name)) << "shell menu: " << name.toStdString();
    }
    EXPECT_EQ(items, 42);

    // The data windows keep the record moves and the search for themselves
    // (each window's own test runs them); everything else goes on to the shell.
    const QSet<QString> ownMoves{"GOTOP", "SKIPPREVIOUS", "SKIPNEXT", "GOBOTTOM", "DATENSATZSUCHEN"};
    for (DataMenu menu : {DataMenu::MENDATA, DataMenu::MENDATA2}) {
        for (const MenuEntry &entry : dataMenuEntries(menu)) {
            if (entry.kind != MenuEntryKind::Item)
                continue;
            const QString name = QString::fromUtf8(entry.eventName);
            if (ownMoves.contains(name))
                continue;
            EXPECT_TRUE(handled(name)) << "data menu: " << name.toStdString();
        }
    }
}
