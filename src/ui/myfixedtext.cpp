/*
 * The look is set once, in the constructor, as plain label properties.
 */
#include "myfixedtext.h"

MYFIXEDTEXT::MYFIXEDTEXT(QWidget *owner) : QLabel(owner)
{
    // A label does not paint its Window colour unless auto-fill is on.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(colours);
    setFont(QFont(QStringLiteral("Courier New"), 9));
}
