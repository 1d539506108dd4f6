#include "dtanoteneingabe.h"

#include "ui_dtanoteneingabe_vo.h"

#include "domain/inifilevalues.h"
#include "domain/markentrylist.h"
#include "domain/windows/markentryowner.h"
#include "platform/dbf/dbserver.h"
#include "ui/grid/bbrowser.h"


DTANOTENEINGABE::DTANOTENEINGABE(MarkEntryOwner *owner, MarkKind kind, const QStringList &fieldList,
                                 const QString &subjectFilter)
    : DataGridWindow(owner, new QWidget), mUi(std::make_unique<Ui::DTANOTENEINGABE_VO>()), mKind(kind),
      mFieldList(fieldList), mFilter(subjectFilter)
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
    if (mFieldList.isEmpty() || !openListedCandidates(mFilter))
        return;
    const QString markField = mFieldList.first().toUpper();
    useMarkGrid({{markField, QStringLiteral("Note"), -1}}, markField);
}

void DTANOTENEINGABE::COLUMNWIDTHAUTONOTE(const QString &field)
{
    mUi->BNOTEN->COLUMNWIDTHAUTO(field);
}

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

void DTANOTENEINGABE::PSHCLOSE()
{
    if (mCalculating)
        return;
    // A failed write of the recalculation has gone to the central error
    // handler; the marks themselves are committed, so the window still closes.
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
    const MarkKind kind = mKind;
    MarkEntryOwner *owner = mOwner;
    if (!close())
        return;
    if (!owner)
        return;
    if (kind == MarkKind::Year)
        owner->FACHJAHR();
    else
        owner->FACHPRUEF();
}

bool DTANOTENEINGABE::QUERYCLOSE()
{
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
