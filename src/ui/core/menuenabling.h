// Switching the items of a menu on and off. The menu keeps its registered
// items as (id, event name) pairs; the enabled state of each item is applied
// through a callback, so that this class needs no widgets.
//
// Windows and operations that must keep every other command from starting
// (the mark-entry grids, the choice of a backup medium) take the menu with
// disableFor() and give it back with releaseFor(): the items come back only
// when every holder has released, so closing one grid does not re-enable
// the menu while another holder is still open. A release by someone who
// never took the menu changes nothing.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class MenuEnabler {
public:
    using Apply = std::function<void(int id, bool enabled)>;

    // items: the registered items and popups in registration order.
    MenuEnabler(std::vector<std::pair<int, QString>> items, Apply apply);

    // MENUGETID: the id of the first registered item with the event name
    // (exact comparison), 0 when none has it.
    int MENUGETID(const QString &eventName) const;

    // MENUENABLEALL: enables or disables the named items (names without an
    // item are skipped), or, without a list, every item except those named
    // in except. While a holder has the menu, enabled items stay greyed
    // until the last holder releases.
    void MENUENABLEALL(bool enable = true, const std::optional<QStringList> &items = std::nullopt,
                       const std::optional<QStringList> &except = std::nullopt);

    // Takes the whole menu for holder (disables every item).
    void disableFor(const QString &holder);
    // Gives holder's hold back; the items come back when no holder is left.
    void releaseFor(const QString &holder);
    // True while someone holds the menu.
    bool held() const { return !mHolders.isEmpty(); }

    // Keeps the item of the event name greyed for holder, whatever
    // MENUENABLEALL enables meanwhile (a command that allows one window of
    // its kind at a time); releaseItemFor gives it back. Names without an
    // item are ignored.
    void disableItemFor(const QString &eventName, const QString &holder);
    void releaseItemFor(const QString &eventName, const QString &holder);

    // The item's effective state; false for unknown ids.
    bool isEnabled(int id) const;

private:
    void applyAll();

    std::vector<std::pair<int, QString>> mItems;
    QHash<int, bool> mExplicit;   // state set by MENUENABLEALL
    QHash<QString, int> mHolders; // holder -> number of holds
    QHash<int, QStringList> mItemHolders; // item id -> holders of that item alone
    Apply mApply;
};
