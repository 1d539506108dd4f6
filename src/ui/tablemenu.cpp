/*
 * Turns flat tables into Qt menus in one run of the constructor: popups and items first, then
 * their icons, then the toolbar, and last the enabler, which receives the ids and event names
 * collected on the way. Two hashes keyed by entry id tie these stages together. A toolbar button
 * triggers the action of its menu entry, and an item's action emits commandChosen, so both ways
 * end in the same signal.
 */
#include "tablemenu.h"

#include "shellicons.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

TableMenu::TableMenu(QMenuBar *bar, QToolBar *toolBar, std::span<const MenuEntry> entries,
                     std::span<const ToolbarEntry> toolbar, std::span<const MenuImage> images,
                     const std::function<bool(const MenuEntry &)> &include, QObject *parent)
    : QObject(parent)
{
    std::vector<std::pair<int, QString>> registered;

    for (const MenuEntry &entry : entries) {
        // Parents are looked up among the popups built so far, so a popup must stand before its
        // children in the table; an entry whose parent is not found is skipped.
        QMenu *owner = entry.parent == 0 ? nullptr : mPopups.value(entry.parent);
        if (entry.parent != 0 && !owner)
            continue;
        switch (entry.kind) {
        case MenuEntryKind::Separator:
            owner->addSeparator();
            break;
        case MenuEntryKind::Popup: {
            const QString title = QString::fromUtf8(entry.text);
            QMenu *menu = owner ? owner->addMenu(title) : bar->addMenu(title);
            menu->setObjectName(QString::fromUtf8(entry.eventName));
            mPopups.insert(entry.id, menu);
            // The popup's own action goes into the same hash, so icons and enabling reach popups
            // as well as items.
            mActions.insert(entry.id, menu->menuAction());
            registered.emplace_back(entry.id, QString::fromUtf8(entry.eventName));
            break;
        }
        case MenuEntryKind::Item: {
            // An item left out here enters neither the hash nor the enabler's list, so its icon
            // and toolbar button are skipped below too.
            if (include && !include(entry))
                break;
            QAction *action = owner->addAction(menuItemCaption(entry));
            const QString eventName = QString::fromUtf8(entry.eventName);
            action->setObjectName(eventName);
            action->setData(entry.id);
            if (entry.shortcut)
                action->setShortcut(QKeySequence::fromString(QString::fromLatin1(entry.shortcut),
                                                             QKeySequence::PortableText));
            if (entry.description)
                action->setStatusTip(QString::fromUtf8(entry.description));
            // The lambda holds its own copy of the name, and the connection ends with this object.
            connect(action, &QAction::triggered, this, [this, eventName] { emit commandChosen(eventName); });
            mActions.insert(entry.id, action);
            registered.emplace_back(entry.id, eventName);
            break;
        }
        }
    }

    for (const MenuImage &image : images) {
        if (QAction *action = mActions.value(image.menuId))
            action->setIcon(shellImage(image.image));
    }

    if (toolBar) {
        toolBar->setIconSize(QSize(16, 16));
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (const ToolbarEntry &button : toolbar) {
            if (button.menuId == 0) {
                toolBar->addSeparator();
                continue;
            }
            QAction *item = mActions.value(button.menuId);
            if (!item)
                continue;
            // A button of its own, bound to the item: it follows the item's
            // enabled state and runs the item's command.
            QAction *tool = toolBar->addAction(shellImage(button.image), QString::fromUtf8(button.toolTip));
            tool->setToolTip(QString::fromUtf8(button.toolTip));
            tool->setStatusTip(item->statusTip());
            // enabledChanged reports only later changes, so the present state is copied first.
            tool->setEnabled(item->isEnabled());
            connect(item, &QAction::enabledChanged, tool, &QAction::setEnabled);
            connect(tool, &QAction::triggered, item, &QAction::trigger);
        }
    }

    // Comes last because it takes over the finished list. Its callback sets the menu action, and
    // the toolbar button follows through enabledChanged.
    mEnabler = std::make_unique<MenuEnabler>(std::move(registered), [this](int id, bool enabled) {
        if (QAction *action = mActions.value(id))
            action->setEnabled(enabled);
    });
}

// Popups and actions belong to the bar and the toolbar through Qt's parent ownership and stay
// there; of the members, only the enabler is owned.
TableMenu::~TableMenu() = default;

MENDATA::MENDATA(QMenuBar *bar, QToolBar *toolBar, QObject *parent)
    : TableMenu(bar, toolBar, dataMenuEntries(DataMenu::MENDATA), dataMenuToolbar(DataMenu::MENDATA),
                dataMenuImages(DataMenu::MENDATA), {}, parent)
{
}

MENDATA2::MENDATA2(QMenuBar *bar, QToolBar *toolBar, QObject *parent)
    : TableMenu(bar, toolBar, dataMenuEntries(DataMenu::MENDATA2), dataMenuToolbar(DataMenu::MENDATA2),
                dataMenuImages(DataMenu::MENDATA2), {}, parent)
{
}
