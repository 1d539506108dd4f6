/*
 * Looks methods up by name in Qt's meta-object, so that a control can call its owner without
 * knowing the owner's class.
 */
#include "ui/ownermethods.h"

#include <QMetaMethod>

namespace ownermethods {

bool hasMethod(const QObject *obj, const char *name)
{
    if (!obj)
        return false;
    const QMetaObject *mo = obj->metaObject();
    const QByteArray wanted(name);
    // The count includes inherited methods. Only names are compared, so a match says nothing about
    // the arguments.
    for (int i = 0; i < mo->methodCount(); ++i)
        if (mo->method(i).name() == wanted)
            return true;
    return false;
}

QObject *ownerWith(const QWidget *w, const char *name)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (hasMethod(p, name))
            return p;
    return nullptr;
}

}  // namespace ownermethods
