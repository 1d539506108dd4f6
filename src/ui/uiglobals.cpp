/*
 * Looks up the font and the colours anew on every call, with a fixed fallback for each, and sounds
 * beeps that share one process-wide counter.
 */
#include "ui/uiglobals.h"

#include "base/globalstore.h"

#include <QBrush>

namespace uiglobals {

namespace {
QVariant global(const char *name) { return GETGLOBAL(QString::fromLatin1(name)); }

QColor colorOf(const QVariant &v, const QColor &fallback)
{
    // The stored value may be a colour or a brush; an invalid colour falls through to the brush
    // test and then to the fallback.
    if (v.canConvert<QColor>() && v.value<QColor>().isValid())
        return v.value<QColor>();
    if (v.canConvert<QBrush>())
        return v.value<QBrush>().color();
    return fallback;
}
}  // namespace

QFont editFont()
{
    const QVariant v = global("EDITFONT");
    // The exact type is checked because a string also converts to QFont.
    if (v.canConvert<QFont>() && v.typeId() == QMetaType::QFont)
        return v.value<QFont>();
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QColor brushFocus() { return colorOf(global("BRUSHFOCUS"), QColor(158, 211, 253)); }

QColor brushNotFocus() { return colorOf(global("BRUSHNOTFOCUS"), QColor(Qt::white)); }

}  // namespace uiglobals

#include <QApplication>

namespace uibeep {
namespace {
int &counter()
{
    static int n = 0;
    return n;
}
}  // namespace

void simple()
{
    ++counter();
    QApplication::beep();
}

void warning()
{
    ++counter();
    QApplication::beep();
}

int count() { return counter(); }
}  // namespace uibeep
