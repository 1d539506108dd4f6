/*
 * Lets the user type two corrector marks per candidate in a grid and calculates the written mark
 * from them. The subject number selects the field pair in mFields, and the grid and the
 * calculation both work on the inherited mServer. Calculation moves the server's cursor through
 * all listed records, so notifications are suspended during the pass and the cursor returns to the
 * top afterwards.
 */
#include "dtakorrekturnoten.h"

#include "ui_dtakorrekturnoten_vo.h"

#include "domain/candidatefile.h"
#include "domain/windows/markentryowner.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"
#include "ui/grid/bbrowser.h"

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
    // The grid widget is destroyed later than the inherited mServer, so it has to let go of the
    // server here.
    mUi->BNOTEN->UNUSE();
}

BBROWSER *DTAKORREKTURNOTEN::grid() const
{
    return mUi->BNOTEN;
}

void DTAKORREKTURNOTEN::POSTINIT()
{
    // A subject without corrector fields leaves mFields empty; then no table is opened and the
    // grid stays unbound.
    if (!mFields || !openListedCandidates(QString()))
        return;
    useMarkGrid({{mFields->firstField, mFields->firstField, 50}, {mFields->secondField, mFields->secondField, 50}},
                QStringLiteral("KLASSE"));
}

void DTAKORREKTURNOTEN::COLUMNWIDTHAUTONOTE(const QString &field)
{
    mUi->BNOTEN->COLUMNWIDTHAUTO(field);
}

void DTAKORREKTURNOTEN::PSHSCHNITT()
{
    if (mServer && mFields) {
        // A mark still being typed is stored first, so that the pass below calculates with it.
        mUi->BNOTEN->commitOpenEditor();
        mServer->SUSPENDNOTIFICATION();
        const dbf::PassOverDeletedElsewhere bulk(*mServer);
        bool ok = mServer->GOTOP();
        domain::DbServerCandidateRecord record(*mServer);
        const auto average = [this](domain::CandidateRecord &r) {
            domain::applyCorrectorAverage(r, mSubject);
            return true;
        };
        while (ok && !mServer->ISEOF()) {
            // Stored only with the corrector marks it comes from.
            record.restartTracking();
            average(record);
            // A failed write ends the loop before SKIP; every other outcome moves on to the next
            // record.
            ok = domain::storeCalculated(record, average) != domain::CalculatedWrite::Failed && mServer->SKIP(1);
        }
        // The written marks are on disk before the message says so.
        const bool written = ok && mServer->COMMIT();
        // Fetched before the cursor moves again, since lastWriteError() reports the server's
        // latest refusal and GOTOP could replace it.
        const dbf::Error error = lastWriteError(*mServer);
        mServer->RESETNOTIFICATION();
        mServer->GOTOP();
        if (!written) {
            reportRefusedWrite(error, QStringLiteral("Die Durchschnitte wurden NICHT vollständig gespeichert."));
            return;
        }
    }
    const domain::CorrectorSubject fields = mFields.value_or(domain::CorrectorSubject{});
    UserInterface::current().information(QStringLiteral("Info"), domain::correctorAverageMessage(fields));
}

void DTAKORREKTURNOTEN::PSHDRUCKEN()
{
    // The owner prints the list when there is one; without an owner the window prints it itself.
    if (mOwner)
        mOwner->PRINT_KORREKTUR(mSubject);
    else
        printCorrectorList(mSubject);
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
    // This method never refuses the close. The server is released before the owner gets its
    // toolbar and menu back.
    closeServer();
    if (mOwner) {
        mOwner->showToolbar();
        mOwner->enableMenu(QString());
    }
    return true;
}
