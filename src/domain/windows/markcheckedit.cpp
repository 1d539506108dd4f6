/*
 * Tests a mark with domain::N_CHECK and colours the edit field by the verdict.
 */
#include "markcheckedit.h"

#include "domain/markvalues.h"

#include <QPalette>
#include <QWidget>

namespace {

void setBackground(QWidget *edit, const QColor &colour)
{
    // Changes a copy of the palette, so the other colour roles stay as they are. Base and Window
    // are both set because widgets differ in which one fills their background.
    QPalette palette = edit->palette();
    palette.setBrush(QPalette::Base, QBrush(colour, Qt::SolidPattern));
    palette.setBrush(QPalette::Window, QBrush(colour, Qt::SolidPattern));
    edit->setPalette(palette);
    edit->setAutoFillBackground(true);
}

} // namespace

bool N_CHECK2(double mark, QWidget *edit)
{
    const bool valid = domain::N_CHECK(mark);
    if (edit && !valid)
        setBackground(edit, Qt::red);
    else if (edit && mark != 0.0)
        setBackground(edit, Qt::white);
    return valid;
}
