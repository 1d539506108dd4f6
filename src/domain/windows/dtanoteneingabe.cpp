/*
 * Lets one mark field be typed for the listed candidates and recalculates their results before the
 * table is let go. The constructor keeps the field list and the filter, and POSTINIT opens the
 * table with them and binds the grid. Both buttons and QUERYCLOSE rely on ENDNOTEN followed by
 * closeServer, in this order, since the recalculation needs the open table. mCalculating blocks a
 * second entry while a pass runs, and mRecalculated tells QUERYCLOSE that a button has already
 * made the pass.
 */
#include "dtanoteneingabe.h"

#include "ui_dtanoteneingabe_vo.h"

#include "app/globalstore.h"
#include "data/serverclasses.h"
#include "domain/candidateorder.h"
#include "domain/inifilevalues.h"
#include "domain/markentrylist.h"
#include "domain/windows/markcellcheck.h"
#include "domain/windows/markentryowner.h"
#include "domain/windows/gridlook.h"
#include "ui/grid/servergridmodel.h"


DTANOTENEINGABE::DTANOTENEINGABE(MarkEntryOwner *owner, const QStringList &fieldList, const QString &subjectFilter)
    : DataGridWindow(owner, new QWidget), mUi(std::make_unique<Ui::DTANOTENEINGABE_VO>()), mFieldList(fieldList),
      mFilter(subjectFilter)
{
    // POSTINIT needs the field list and the filter, so they are kept first.
    mUi->setupUi(centralWidget());
    setWindowTitle(centralWidget()->windowTitle());
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTANOTENEINGABE::PSHCLOSE);
    connect(mUi->PSHNOTENEINGABE, &QPushButton::clicked, this, &DTANOTENEINGABE::PSHNOTENEINGABE);
    POSTINIT();
    SETNONRESIZE();
}

DTANOTENEINGABE::~DTANOTENEINGABE()
{
    // The grid lets go of the server before the server goes.
    mUi->BNOTEN->UNUSE();
}

// The object's address in hexadecimal makes the name differ between two open windows, so one
// cannot give back the other's menu lock. A window at address 0x1f40 gives "DTANOTENEINGABE:1f40",
// the same text for its whole life.
QString DTANOTENEINGABE::menuHolder() const
{
    return QStringLiteral("DTANOTENEINGABE:%1").arg(quintptr(this), 0, 16);
}

BBROWSER *DTANOTENEINGABE::grid() const
{
    return mUi->BNOTEN;
}

void DTANOTENEINGABE::POSTINIT()
{
    if (mFieldList.isEmpty())
        return;
    // Only the first entry of the list becomes a column; the upper-case form is used for binding
    // the grid and for finding the column again.
    const QString markField = mFieldList.first().toUpper();
    mServer = std::make_unique<data::DBQVPW_HS>(true);
    if (!mServer->USED()) {
        mServer.reset();
        return;
    }
    domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
    if (!domain::setListedFilter(*mServer, mFilter)) {
        mServer.reset();
        return;
    }
    mServer->GOTOP();

    BBROWSER *g = mUi->BNOTEN;
    g->USE(*mServer, {QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"), QStringLiteral("VORNAME_S"), markField});
    applyMarkGridSettings(*g);
    struct ColumnSetup {
        QString field;
        const char *caption;
        int width;
        bool editable;
    };
    const ColumnSetup setups[] = {{QStringLiteral("KLASSE"), "Klasse", -1, false},
                                  {QStringLiteral("ZUNAME_S"), "Zuname", 130, false},
                                  {QStringLiteral("VORNAME_S"), "Vorname", 130, false},
                                  {markField, "Note", -1, true}};
    for (const ColumnSetup &setup : setups) {
        if (GridColumn *column = g->GETCOLUMN(setup.field)) {
            column->caption = QString::fromUtf8(setup.caption);
            column->width = setup.width;
            column->editable = setup.editable;
        }
    }
    if (GridColumn *mark = g->GETCOLUMN(markField))
        mark->alignment = kAlignment3;
    g->RECALCULATE();
    COLUMNWIDTHAUTONOTE(markField);
    g->setCellEditHandler(&markCellEdit);
    g->setCURRENTCOLUMN(g->GETNEWEDITABLECOLUMN());
}

void DTANOTENEINGABE::COLUMNWIDTHAUTONOTE(const QString &field)
{
    mUi->BNOTEN->COLUMNWIDTHAUTO(field);
}

void DTANOTENEINGABE::showEvent(QShowEvent *event)
{
    DataGridWindow::showEvent(event);
    if (mShownOnce)
        return;
    mShownOnce = true;
    // first() must not be called on an empty list, and POSTINIT has bound no table in that case.
    if (mFieldList.isEmpty())
        return;
    COLUMNWIDTHAUTONOTE(mFieldList.first());
    // The cursor stands in the first candidate's mark, ready for typing.
    mUi->BNOTEN->setFocus();
    mUi->BNOTEN->EDIT();
}

// Returns true without doing anything when no table is open or a pass is already running,
// otherwise the result of the recalculation. mRecalculated is set whatever that result is, so
// QUERYCLOSE does not start another pass after a failed one.
bool DTANOTENEINGABE::ENDNOTEN()
{
    if (!mServer || mCalculating)
        return true;
    // The progress window lets events run; a second close meanwhile must
    // not start a second pass.
    mCalculating = true;
    // A mark still in the editor goes through the check like any other.
    mUi->BNOTEN->commitOpenEditor();
    const domain::IniFileValues settings = domain::dataFolderSettings();
    const bool ok = domain::recalculateListed(*mServer, settings, false);
    mRecalculated = true;
    mCalculating = false;
    return ok;
}

void DTANOTENEINGABE::closeServer()
{
    if (!mServer)
        return;
    mUi->BNOTEN->UNUSE();
    mServer->CLOSE();
    mServer.reset();
}

void DTANOTENEINGABE::PSHCLOSE()
{
    // A click can arrive while the progress window lets events run; going on would delete the
    // server that the recalculation is still using.
    if (mCalculating)
        return;
    ENDNOTEN();
    closeServer();
    close();
}

void DTANOTENEINGABE::PSHNOTENEINGABE()
{
    if (mCalculating)
        return;
    ENDNOTEN();
    closeServer();
    // The window title decides which subject choice follows: a title beginning with
    // "Jahresleistung" leads to the year marks, any other to the exam marks. Title and owner are
    // copied before close(), and no member is read after it, so the step still works if closing
    // deletes the window.
    const bool yearMarks = windowTitle().startsWith(QLatin1String("Jahresleistung"));
    MarkEntryOwner *owner = mOwner;
    if (!close())
        return;
    if (!owner)
        return;
    if (yearMarks)
        owner->FACHJAHR();
    else
        owner->FACHPRUEF();
}

bool DTANOTENEINGABE::QUERYCLOSE()
{
    // Refusing keeps the window and its table alive until the running pass is finished.
    if (mCalculating)
        return false;
    // Every way out leaves the results of the listed candidates up to date.
    if (!mRecalculated)
        ENDNOTEN();
    closeServer();
    if (mOwner) {
        mOwner->showToolbar();
        mOwner->enableMenu(menuHolder());
    }
    return true;
}
