#include "examplan/windows/plangridlook.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QTableWidget>

namespace examplan {

void applyPlanGridLook(QTableWidget *grid)
{
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionsClickable(false);
    QFont caption(QStringLiteral("Arial"), 8);
    caption.setBold(true);
    grid->horizontalHeader()->setFont(caption);
    grid->horizontalHeader()->setMinimumHeight(30);
    grid->setAlternatingRowColors(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QColor(197, 240, 255));
    palette.setColor(QPalette::AlternateBase, Qt::white);
    grid->setPalette(palette);
    grid->setGridStyle(Qt::SolidLine);
    grid->setWordWrap(true);
}

void columnWidthAuto(QTableWidget *grid, int column)
{
    if (column < 0 || column >= grid->columnCount())
        return;
    int others = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (c != column && !grid->isColumnHidden(c))
            others += grid->columnWidth(c);
    grid->setColumnWidth(column, qMax(10, grid->viewport()->width() - others - 1));
}

} // namespace examplan
