// MENSHELL: the shell's menu bar and toolbar, built from the shell's command
// table (app/shellmenu.h) as the data windows' menus are from theirs.
#pragma once

#include "ui/tablemenu.h"

#include <QString>

// The shell's menu; the report designer item only with "/LOCALDEV" on the
// command line.
class MENSHELL : public TableMenu {
    Q_OBJECT
public:
    MENSHELL(QMenuBar *bar, QToolBar *toolBar, const QString &commandLine, QObject *parent = nullptr);
};
