/*
 * Cuts a menu text at its first tab; "&" marks stay.
 */
#include "menutable.h"

QString menuItemCaption(const MenuEntry &entry)
{
    return QString::fromUtf8(entry.text).section(QLatin1Char('\t'), 0, 0);
}
