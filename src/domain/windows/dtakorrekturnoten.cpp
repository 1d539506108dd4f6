/*
 * Lets the two corrector marks of one subject be typed into a grid and turns them into averages.
 * The subject number is looked up once in the constructor, and the pair of fields found there
 * decides which columns POSTINIT shows. POSTINIT opens the candidate table, orders and filters it
 * and binds the grid, so it has to run after setupUi. A null mServer means that no table is open,
 * and the methods that touch records test for it. Both the close button and QUERYCLOSE let the
 * table go through closeServer.
 */
#include "dtakorrekturnoten.h"

#include "ui_dtakorrekturnoten_vo.h"

#include "app/globalstore.h"
#include "data/serverclasses.h"
#include "domain/candidatefile.h"
#include "domain/candidateorder.h"
#include "domain/markentrylist.h"
#include "domain/windows/gridlook.h"
#include "domain/windows/markcellcheck.h"
#include "domain/windows/markentryowner.h"
#include "platform/system/userinterface.h"
#include "ui/grid/servergridmodel.h"

DTAKORREKTURNOTEN::DTAKORREKTURNOTEN(MarkEntryOwner *owner, int subject)
    : DataGridWindow(owner, new QWidget), mUi(std::make_unique<Ui::DTAKORREKTURNOTEN_VO>()), mSubject(subject),
      mFields(domain::correctorSubject(subject))
{
    mUi->setupUi(centralWidget());
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DTAKORREKTURNOTEN::PSHCLOSE);
    connect(mUi->PSHSCHNITT, &QPushButton::clicked, this, &DTAKORREKTURNOTEN::PSHSCHNITT);
    connect(mUi->PSHDRUCKEN, &QPushButton::clicked, this, &DTAKORREKTURNOTEN::PSHDRUCKEN);
    POSTINIT();
    SETNONRESIZE();
    setWindowTitle(mFields ? mFields->caption : centralWidget()->windowTitle());
}

DTAKORREKTURNOTEN::~DTAKORREKTURNOTEN()
{
    // Needed for a window destroyed without passing through closeServer: the members are destroyed
    // after this body, and the grid must not still be bound to mServer then.
    mUi->BNOTEN->UNUSE();
}

BBROWSER *DTAKORREKTURNOTEN::grid() const
{
    return mUi->BNOTEN;
}

// Each early return leaves mServer null and the grid unbound, so the window still opens, only
// without candidates.
void DTAKORREKTURNOTEN::POSTINIT()
{
    if (!mFields)
        return;
    mServer = std::make_unique<data::DBQVPW_HS>(true);
    if (!mServer->USED()) {
        mServer.reset();
        return;
    }
    domain::selectCandidateOrder(*mServer, globalText(QStringLiteral("DATSORT")));
    if (!domain::setListedFilter(*mServer, QString())) {
        mServer.reset();
        return;
    }
    mServer->GOTOP();

    BBROWSER *g = mUi->BNOTEN;
    g->USE(*mServer, {QStringLiteral("KLASSE"), QStringLiteral("ZUNAME_S"), QStringLiteral("VORNAME_S"),
                      mFields->firstField, mFields->secondField});
    applyMarkGridSettings(*g);
    struct ColumnSetup {
        QString field;
        QString caption;
        int width;
        bool editable;
    };
    // KLASSE has -1 instead of a pixel width and is sized by COLUMNWIDTHAUTONOTE after the loop.
    // The mark columns use their field names as captions and are the only editable ones.
    const ColumnSetup setups[] = {{QStringLiteral("KLASSE"), QStringLiteral("Klasse"), -1, false},
                                  {QStringLiteral("ZUNAME_S"), QStringLiteral("Zuname"), 130, false},
                                  {QStringLiteral("VORNAME_S"), QStringLiteral("Vorname"), 130, false},
                                  {mFields->firstField, mFields->firstField, 50, true},
                                  {mFields->secondField, mFields->secondField, 50, true}};
    for (const ColumnSetup &setup : setups) {
        if (GridColumn *column = g->GETCOLUMN(setup.field)) {
            column->caption = setup.caption;
            column->width = setup.width;
            column->editable = setup.editable;
            if (setup.editable)
                column->alignment = kAlignment3;
        }
    }
    g->RECALCULATE();
    COLUMNWIDTHAUTONOTE(QStringLiteral("KLASSE"));
    g->setCellEditHandler(&markCellEdit);
    // Comes after the loop because the loop sets the editable flags by which the starting column
    // is chosen.
    g->setCURRENTCOLUMN(g->GETNEWEDITABLECOLUMN());
}

void DTAKORREKTURNOTEN::COLUMNWIDTHAUTONOTE(const QString &field)
{
    mUi->BNOTEN->COLUMNWIDTHAUTO(field);
}

void DTAKORREKTURNOTEN::showEvent(QShowEvent *event)
{
    DataGridWindow::showEvent(event);
    // Qt sends a show event again whenever the window is shown anew; the flag keeps the cursor and
    // the editor where the user left them.
    if (mShownOnce)
        return;
    mShownOnce = true;
    COLUMNWIDTHAUTONOTE(QStringLiteral("KLASSE"));
    mUi->BNOTEN->setFocus();
    mUi->BNOTEN->EDIT();
}

void DTAKORREKTURNOTEN::PSHSCHNITT()
{
    if (mServer && mFields) {
        // Takes over a mark still being typed, so that it counts in the average of its record.
        mUi->BNOTEN->commitOpenEditor();
        mServer->SUSPENDNOTIFICATION();
        bool ok = mServer->GOTOP();
        // The loop ends at the end of the list or at the first cursor move that fails; with no
        // listed candidate its body does not run.
        while (ok && !mServer->ISEOF()) {
            domain::DbServerCandidateRecord record(*mServer);
            domain::applyCorrectorAverage(record, mSubject);
            ok = mServer->SKIP(1);
        }
        // The written marks are on disk before the message says so.
        mServer->COMMIT();
        mServer->RESETNOTIFICATION();
        mServer->GOTOP();
    }
    const domain::CorrectorSubject fields = mFields.value_or(domain::CorrectorSubject{});
    UserInterface::current().information(QStringLiteral("Info"), domain::correctorAverageMessage(fields));
}

void DTAKORREKTURNOTEN::PSHDRUCKEN()
{
    if (mOwner)
        mOwner->PRINT_KORREKTUR(mSubject);
    else
        showCorrectorListNotAvailable();
}

void DTAKORREKTURNOTEN::closeServer()
{
    if (!mServer)
        return;
    // Grid first, then the table, then the object. A second call returns at the null test, so
    // QUERYCLOSE may follow PSHCLOSE.
    mUi->BNOTEN->UNUSE();
    mServer->CLOSE();
    mServer.reset();
}

void DTAKORREKTURNOTEN::PSHCLOSE()
{
    closeServer();
    close();
}

bool DTAKORREKTURNOTEN::QUERYCLOSE()
{
    // A corrector mark still in the editor goes through the check first.
    if (mServer)
        mUi->BNOTEN->commitOpenEditor();
    closeServer();
    if (mOwner) {
        mOwner->showToolbar();
        // The empty holder gives back no lock of its own; it only enables the items that no other
        // holder keeps locked.
        mOwner->enableMenu(QString());
    }
    return true;
}
