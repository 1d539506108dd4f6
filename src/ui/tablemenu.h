// Menus built from a command table: the menu bar with its popups, items,
// accelerators and status texts, the toolbar whose buttons run the items,
// and the pictures beside items. Every item, its accelerator and its
// toolbar button emit commandChosen with the item's event name; the window
// that holds the menu dispatches it.
//
// MENDATA and MENDATA2 are the shared menus of the data windows; the shell's
// menu MENSHELL (app/windows/menshell.h) is built the same way.
#pragma once

#include "ui/core/datamenus.h"
#include "ui/core/menuenabling.h"
#include "ui/core/menutable.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

class TableMenu : public QObject {
    Q_OBJECT
public:
    // Fills bar and toolBar (owned by the caller); include decides for each
    // item whether it is built (all when empty).
    TableMenu(QMenuBar *bar, QToolBar *toolBar, std::span<const MenuEntry> entries,
              std::span<const ToolbarEntry> toolbar, std::span<const MenuImage> images,
              const std::function<bool(const MenuEntry &)> &include = {}, QObject *parent = nullptr);
    ~TableMenu() override;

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

// The menu of the candidate data windows.
class MENDATA : public TableMenu {
    Q_OBJECT
public:
    MENDATA(QMenuBar *bar, QToolBar *toolBar, QObject *parent = nullptr);
};

// The menu of the grid data windows.
class MENDATA2 : public TableMenu {
    Q_OBJECT
public:
    MENDATA2(QMenuBar *bar, QToolBar *toolBar, QObject *parent = nullptr);
};
