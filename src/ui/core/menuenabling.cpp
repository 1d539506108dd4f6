/*
 * Works out whether each menu item is enabled from three separate states: an explicit flag,
 * holders that block the whole menu and holders that block one item. Holders leave the flag alone,
 * so the last explicit setting shows again once they are released. Changes end in applyAll, which
 * hands the state of every item to the callback.
 */
#include "menuenabling.h"

MenuEnabler::MenuEnabler(std::vector<std::pair<int, QString>> items, Apply apply)
    : mItems(std::move(items)), mApply(std::move(apply))
{
    // Items start enabled, but the callback is not called until the first change.
    for (const auto &item : mItems)
        mExplicit.insert(item.first, true);
}

int MenuEnabler::MENUGETID(const QString &eventName) const
{
    for (const auto &item : mItems) {
        if (item.second == eventName)
            return item.first;
    }
    return 0;
}

void MenuEnabler::MENUENABLEALL(bool enable, const std::optional<QStringList> &items,
                                const std::optional<QStringList> &except)
{
    // When items is given, except is ignored; names without an item are skipped.
    if (items) {
        for (const QString &name : *items) {
            const int id = MENUGETID(name);
            if (id != 0)
                mExplicit[id] = enable;
        }
    } else {
        for (const auto &item : mItems) {
            if (except && except->contains(item.second))
                continue;
            if (item.first != 0)
                mExplicit[item.first] = enable;
        }
    }
    applyAll();
}

void MenuEnabler::disableFor(const QString &holder)
{
    ++mHolders[holder];
    applyAll();
}

void MenuEnabler::releaseFor(const QString &holder)
{
    auto it = mHolders.find(holder);
    if (it == mHolders.end())
        return;
    // Holds are counted, so a holder that disabled twice must release twice. The entry has to go
    // at zero, because isEnabled only asks whether the map is empty.
    if (--it.value() <= 0)
        mHolders.erase(it);
    applyAll();
}

void MenuEnabler::disableItemFor(const QString &eventName, const QString &holder)
{
    const int id = MENUGETID(eventName);
    if (id == 0)
        return;
    mItemHolders[id].append(holder);
    applyAll();
}

void MenuEnabler::releaseItemFor(const QString &eventName, const QString &holder)
{
    const int id = MENUGETID(eventName);
    auto it = mItemHolders.find(id);
    // One release removes one hold, even if the holder is listed several times.
    if (it == mItemHolders.end() || !it->removeOne(holder))
        return;
    if (it->isEmpty())
        mItemHolders.erase(it);
    applyAll();
}

bool MenuEnabler::isEnabled(int id) const
{
    // An id that is not in the list counts as disabled.
    return mHolders.isEmpty() && !mItemHolders.contains(id) && mExplicit.value(id, false);
}

void MenuEnabler::applyAll()
{
    if (!mApply)
        return;
    for (const auto &item : mItems)
        mApply(item.first, isEnabled(item.first));
}
