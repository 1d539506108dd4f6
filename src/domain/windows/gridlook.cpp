/*
 * Gives the entry grids their common look and behaviour. applyMarkGridSettings sets cursor,
 * selector and editing for the mark grids and ends with applyEntryGridLook, which also works alone
 * for grids that need only colours and caption font.
 */
#include "gridlook.h"

#include "ui/grid/bbrowser.h"

#include <QBrush>
#include <QColor>
#include <QFont>

void applyEntryGridLook(BBROWSER &grid)
{
    grid.BACKGROUNDLIST_ADD(QBrush(QColor(197, 240, 255)));
    grid.BACKGROUNDLIST_ADD(QBrush(Qt::white));
    QFont caption(QStringLiteral("Arial"), 8);
    caption.setBold(true);
    grid.setCAPTIONFONT(caption);
    grid.setCAPTIONHEIGHT(30);
}

void applyMarkGridSettings(BBROWSER &grid)
{
    grid.setCURRENTMODE(BBROWSER::Mode::Cell);
    grid.ENABLESELECTOR(true);
    grid.ENABLECOLUMNMOVE(false);
    grid.ENABLECOLUMNRESIZE(false);
    grid.setAUTOEDIT(BBROWSER::AutoEdit::Excel);
    grid.setEDITABLE(true);
    grid.setENTRYNAVIGATION(true);
    applyEntryGridLook(grid);
}
