#include "menshell.h"

#include "app/shellmenu.h"
#include "platform/system/diagnostics.h"

MENSHELL::MENSHELL(QMenuBar *bar, QToolBar *toolBar, const QString &commandLine, QObject *parent)
    : TableMenu(bar, toolBar, shellMenuEntries(), shellToolbarEntries(), shellMenuImages(),
                [withReportDesigner = reportDesignerWanted(commandLine)](const MenuEntry &entry) {
                    return entry.id != kReportDesignerItem || withReportDesigner;
                },
                parent)
{
    // The start-up trace names the command line the menu was built for.
    diagnostics::DEBUGOUT(QStringLiteral("CmdLine: ") + commandLine);
}
