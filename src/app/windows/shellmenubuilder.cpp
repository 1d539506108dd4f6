#include "shellmenubuilder.h"

#include "app/shellmenu.h"
#include "shellicons.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

MENSHELL::MENSHELL(QMenuBar *bar, QToolBar *toolBar, const QString &commandLine, QObject *parent)
    : QObject(parent)
{
    const bool withReportDesigner = reportDesignerWanted(commandLine);
    std::vector<std::pair<int, QString>> registered;

    for (const MenuEntry &entry : shellMenuEntries()) {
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
            mActions.insert(entry.id, menu->menuAction());
            registered.emplace_back(entry.id, QString::fromUtf8(entry.eventName));
            break;
        }
        case MenuEntryKind::Item: {
            if (entry.id == kReportDesignerItem && !withReportDesigner)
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
            connect(action, &QAction::triggered, this, [this, eventName] { emit commandChosen(eventName); });
            mActions.insert(entry.id, action);
            registered.emplace_back(entry.id, eventName);
            break;
        }
        }
    }

    for (const MenuImage &image : shellMenuImages()) {
        if (QAction *action = mActions.value(image.menuId))
            action->setIcon(shellImage(image.image));
    }

    if (toolBar) {
        toolBar->setIconSize(QSize(16, 16));
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (const ToolbarEntry &button : shellToolbarEntries()) {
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
            tool->setEnabled(item->isEnabled());
            connect(item, &QAction::enabledChanged, tool, &QAction::setEnabled);
            connect(tool, &QAction::triggered, item, &QAction::trigger);
        }
    }

    mEnabler = std::make_unique<MenuEnabler>(std::move(registered), [this](int id, bool enabled) {
        if (QAction *action = mActions.value(id))
            action->setEnabled(enabled);
    });
}

MENSHELL::~MENSHELL() = default;
