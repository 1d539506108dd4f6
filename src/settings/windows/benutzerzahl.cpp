/*
 * Shows the user table in a grid and lets the selected user be marked as checked in or out, or be
 * deleted. One table object, opened in POSTINIT and closed in the destructor, serves both the grid
 * and the deletion. The button handlers act on the grid's current row and do nothing when there is
 * none.
 */
#include "benutzerzahl.h"

#include "ui_benutzerzahl_vo.h"

#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/model/userlist.h"
#include "ui/grid/bbrowser.h"
#include "ui/grid/servergridmodel.h"

#include <QFont>
#include <QPushButton>

BENUTZERZAHL::BENUTZERZAHL(QWidget *owner, const QString &dataFolder)
    : QDialog(owner), mUi(std::make_unique<Ui::BENUTZERZAHL_VO>())
{
    mUi->setupUi(this);
    connect(mUi->PSHABMELDEN, &QPushButton::clicked, this, &BENUTZERZAHL::PSHABMELDEN);
    connect(mUi->PSHANMELDEN, &QPushButton::clicked, this, &BENUTZERZAHL::PSHANMELDEN);
    connect(mUi->PSHKILL, &QPushButton::clicked, this, &BENUTZERZAHL::PSHKILL);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &BENUTZERZAHL::PSHCLOSE);
    POSTINIT(dataFolder);
    // Focus starts on the closing button, not on one that changes an entry.
    mUi->PSHCLOSE->setFocus();
}

BENUTZERZAHL::~BENUTZERZAHL()
{
    // The grid lets go of the table before the table is closed, as it works on the same object.
    mUi->BBROWSER1->UNUSE();
    if (mServer)
        mServer->CLOSE();
}

BBROWSER *BENUTZERZAHL::grid() const
{
    return mUi->BBROWSER1;
}

void BENUTZERZAHL::POSTINIT(const QString &dataFolder)
{
    mServer = std::make_unique<dbf::DBSERVER>(pathresolver::resolveIn(dataFolder, QStringLiteral("QVHSUser.dbf")));
    // If the table cannot be opened or ordered, the grid is never attached; the dialog still
    // opens, and the handlers' checks cover that state.
    if (!mServer->USED() || !userlist::orderByUser(*mServer))
        return;
    BBROWSER *grid = mUi->BBROWSER1;
    grid->USE(*mServer, {QStringLiteral("USER"), QStringLiteral("CHECKED_IN")});
    QFont font(QStringLiteral("Arial"), 8);
    font.setBold(true);
    grid->setFont(font);
    grid->setShowGrid(true);
    grid->ENABLECAPTIONCLICK(false);
    grid->ENABLECOLUMNMOVE(false);
    if (GridColumn *checked = grid->GETCOLUMN(QStringLiteral("CHECKED_IN"))) {
        checked->caption = QStringLiteral("Angemeldet");
        checked->checkBox = true;
    }
    if (GridColumn *user = grid->GETCOLUMN(QStringLiteral("USER")))
        user->caption = QStringLiteral("Benutzer-Name");
    grid->RECALCULATE();
    grid->COLUMNWIDTHAUTO(QStringLiteral("USER"));
    grid->REFRESH();
    grid->setCURRENTROW(0);
}

void BENUTZERZAHL::setCheckedIn(bool checkedIn)
{
    ServerGridModel *model = mUi->BBROWSER1->serverModel();
    const int row = mUi->BBROWSER1->CURRENTROW();
    if (!model || row < 0)
        return;
    // The column is looked up by field name, so the order of the grid's columns does not matter
    // here.
    model->setValue(row, model->columnOf(QStringLiteral("CHECKED_IN")), checkedIn);
    mUi->BBROWSER1->REFRESH();
}

void BENUTZERZAHL::PSHABMELDEN()
{
    setCheckedIn(false);
}

void BENUTZERZAHL::PSHANMELDEN()
{
    setCheckedIn(true);
}

void BENUTZERZAHL::PSHKILL()
{
    ServerGridModel *model = mUi->BBROWSER1->serverModel();
    const int row = mUi->BBROWSER1->CURRENTROW();
    if (!model || row < 0 || !mServer)
        return;
    // Puts the table on the record of the selected row; the check and the deletion below act on
    // the table's current record.
    model->moveTo(row);
    if (mServer->FIELDGET(QStringLiteral("CHECKED_IN")).toBool()) {
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Ein angemeldeter Benutzer kann nicht gelöscht werden!"));
        return;
    }
    // The entry is marked deleted; the counts pass it over, and the network
    // dialog's pack removes it for good.
    if (!mServer->DELETE() || !mServer->COMMIT()) {
        // The error is read before the pending change is discarded. Discarding keeps the refused
        // deletion from being written by a later commit.
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Der Benutzer wurde NICHT gelöscht."));
        mServer->discardChanges();
    }
    // Done after a refused deletion too, so the grid shows the table's actual state from the top.
    mServer->GOTOP();
    mUi->BBROWSER1->REFRESH();
    mUi->BBROWSER1->setCURRENTROW(0);
}

void BENUTZERZAHL::PSHCLOSE()
{
    // No change waits for this result; the handlers have already passed theirs on to the table.
    accept();
}
