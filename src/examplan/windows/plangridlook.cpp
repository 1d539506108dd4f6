#include "examplan/windows/plangridlook.h"

#include "ui/headingwidth.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QEvent>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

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
    // Rows alternate light blue and white; the space below the last row
    // stays white.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(197, 240, 255));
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
    // The rest of the list, but never narrower than the column's heading.
    grid->setColumnWidth(column, std::max({10, grid->viewport()->width() - others - 1,
                                           headingWidth(*grid->horizontalHeader(), column)}));
}

namespace {

// Watches a grid's data area and gives the column the rest of its width
// whenever it changes size.
class ColumnFiller : public QObject {
public:
    ColumnFiller(QTableWidget *grid, int column)
        : QObject(grid), mOwner(grid), mGrid(grid), mViewport(grid->viewport()), mColumn(column)
    {
        setObjectName(QStringLiteral("columnFiller"));
        mViewport->installEventFilter(this);
    }
    void setColumn(int column) { mColumn = column; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While the grid is destroyed its viewport still reports; it is no
        // grid any more then.
        if (watched == mViewport && event->type() == QEvent::Resize && qobject_cast<QTableWidget *>(mOwner))
            columnWidthAuto(mGrid, mColumn);
        return false;
    }

private:
    QObject *mOwner;
    QTableWidget *mGrid;
    QObject *mViewport;
    int mColumn;
};

} // namespace

void keepColumnWidthAuto(QTableWidget *grid, int column)
{
    if (QObject *filler = grid->findChild<QObject *>(QStringLiteral("columnFiller"), Qt::FindDirectChildrenOnly))
        static_cast<ColumnFiller *>(filler)->setColumn(column);
    else
        new ColumnFiller(grid, column);
    columnWidthAuto(grid, column);
}

} // namespace examplan

namespace examplan {

namespace {

class FrozenColumns : public QObject {
public:
    FrozenColumns(QTableView *view, int count) : QObject(view), mOwner(view), mView(view), mCount(count)
    {
        setObjectName(QStringLiteral("frozenColumnsHelper"));
        mFrozen = new QTableView(view);
        mFrozen->setObjectName(QStringLiteral("frozenColumns"));
        mFrozen->setFocusPolicy(Qt::NoFocus);
        mFrozen->verticalHeader()->hide();
        mFrozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        mFrozen->horizontalHeader()->setFont(view->horizontalHeader()->font());
        mFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mFrozen->setVerticalScrollMode(view->verticalScrollMode());
        mFrozen->setPalette(view->palette());
        mFrozen->setAlternatingRowColors(view->alternatingRowColors());
        mFrozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        mFrozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        view->viewport()->stackUnder(mFrozen);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
            if (qobject_cast<QTableView *>(mOwner))
                mFrozen->setRowHeight(row, size);
        });
        connect(mFrozen->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, mFrozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        attach();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == mOwner && event->type() == QEvent::Resize)
            || (watched != mOwner && (event->type() == QEvent::Resize || event->type() == QEvent::Move)))
            update();
        return false;
    }

    // Takes the view's model and selection again (after a rebuild).
    void attach()
    {
        if (!qobject_cast<QTableView *>(mOwner))
            return;
        if (mFrozen->model() != mView->model()) {
            mFrozen->setModel(mView->model());
            connect(mView->model(), &QAbstractItemModel::columnsInserted, this, [this] { update(); });
            connect(mView->model(), &QAbstractItemModel::rowsInserted, this, [this] { update(); });
            connect(mView->model(), &QAbstractItemModel::modelReset, this, [this] { update(); });
        }
        if (mFrozen->selectionModel() != mView->selectionModel())
            mFrozen->setSelectionModel(mView->selectionModel());
        update();
    }

    void update()
    {
        // The view's own parts (model, headers) go after it while it is
        // destroyed and still report their changes: then it is no view any
        // more and there is nothing to follow.
        if (!qobject_cast<QTableView *>(mOwner) || !mView->model())
            return;
        int width = 0;
        for (int c = 0; c < mView->model()->columnCount(); ++c) {
            const bool frozen = c < mCount;
            mFrozen->setColumnHidden(c, !frozen);
            if (frozen) {
                mFrozen->setColumnWidth(c, mView->columnWidth(c));
                width += mView->columnWidth(c);
            }
        }
        for (int r = 0; r < mView->model()->rowCount(); ++r)
            mFrozen->setRowHeight(r, mView->rowHeight(r));
        mFrozen->horizontalHeader()->setFixedHeight(mView->horizontalHeader()->height());
        // Over the first columns of the data area, whose left edge follows
        // the row headers.
        const QRect data = mView->viewport()->geometry();
        mFrozen->setGeometry(data.x(), mView->frameWidth(), width, data.height() + data.y() - mView->frameWidth());
        mFrozen->setVisible(mView->model()->columnCount() > mCount);
    }

private:
    QObject *mOwner;
    QTableView *mView;
    QTableView *mFrozen;
    int mCount;
};

} // namespace

void freezeLeadingColumns(QTableView *view, int count)
{
    if (QObject *existing = view->findChild<QObject *>(QStringLiteral("frozenColumnsHelper"),
                                                       Qt::FindDirectChildrenOnly)) {
        static_cast<FrozenColumns *>(existing)->attach();
        return;
    }
    new FrozenColumns(view, count);
}

} // namespace examplan
