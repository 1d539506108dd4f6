// MENSHELL: builds the shell's menu bar, accelerators and toolbar from the
// command table. Every item, its accelerator and its toolbar button emit
// commandChosen with the item's event name; the shell dispatches it.
#pragma once

#include "app/menuenabling.h"

#include <QHash>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

class MENSHELL : public QObject {
    Q_OBJECT
public:
    // Fills bar and toolBar (owned by the caller's window). The report
    // designer item is left out unless the command line holds "/LOCALDEV".
    MENSHELL(QMenuBar *bar, QToolBar *toolBar, const QString &commandLine, QObject *parent = nullptr);
    ~MENSHELL() override;

    // The action of an item or the menu action of a popup; nullptr when the
    // menu has no entry with the id.
    QAction *action(int id) const { return mActions.value(id); }
    QMenu *popup(int id) const { return mPopups.value(id); }

    // Switching the items on and off (MENUENABLEALL, MENUGETID, holders).
    MenuEnabler &enabler() { return *mEnabler; }

signals:
    void commandChosen(const QString &eventName);

private:
    QHash<int, QAction *> mActions;
    QHash<int, QMenu *> mPopups;
    std::unique_ptr<MenuEnabler> mEnabler;
};
