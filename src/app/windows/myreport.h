// MYREPORT: the report designer window over the list templates of the
// report folder ("Reportgenerator", only with "/LOCALDEV" on the command
// line). The shell's toolbar is hidden while it is open; a close that the
// designer grants (nothing changed, saved, or changes dropped) shows it
// again, a refused one keeps it hidden and the window open.
//
// OPENREPORT, the shell command: the table list of INITRDDDBS, the report
// folder as the current folder, the file dialog on "*.RPT" of the report
// folder, then the designer on the chosen template. One designer is open at
// a time: while it is, "Reportgenerator" is greyed and the command brings
// the open designer to the front.
#pragma once

#include "app/reportdesignertables.h"
#include "platform/report/windows/listdesignerwindow.h"

#include <QPointer>

class WINSHELL;

class MYREPORT : public report::ListDesignerWindow {
public:
    // The tables of tableList (and the candidates file of dataFolder) are
    // offered with their fields.
    MYREPORT(WINSHELL *owner, const QList<RddDbsRow> &tableList, const QString &dataFolder);

    // Loads the template file (a path in the report folder); false (and a
    // message) when it cannot be used.
    bool LOADRPT(const QString &file);

    bool queryClose() override;

private:
    QPointer<WINSHELL> mOwner;
    QList<report::DesignerTable> mTables;
};

// Registers OPENREPORT on the shell.
void installReportDesignerCommand(WINSHELL &shell);
