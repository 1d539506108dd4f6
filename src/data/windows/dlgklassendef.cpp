#include "dlgklassendef.h"

#include "ui_dlgklassendef_vo.h"

#include "data/classdefinitions.h"
#include "data/serverclasses.h"
#include "maintenance/tableerrors.h"
#include "ui/core/dbserverrecordsource.h"
#include "ui/fieldbinder.h"
#include "ui/grid/servergridmodel.h"

#include <QBrush>
#include <QCloseEvent>

DLGKLASSENDEF::DLGKLASSENDEF(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGKLASSENDEF_VO>())
{
    setModal(false);
    mUi->setupUi(this);
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, &DLGKLASSENDEF::PSHCLOSE);
    connect(mUi->PSHNEU, &QPushButton::clicked, this, &DLGKLASSENDEF::PSHNEU);
    connect(mUi->PSHKILL, &QPushButton::clicked, this, &DLGKLASSENDEF::PSHKILL);
    connect(mUi->PSHBILDGANG, &QPushButton::clicked, this, &DLGKLASSENDEF::PSHBILDGANG);
    mServer = std::make_unique<data::DBKLASSEN>(true);
    if (mServer->USED()) {
        mSource = std::make_unique<DbServerRecordSource>(*mServer);
        mBinder = new FieldBinder(this, mSource.get(), this);
    }
    PREPAREBROWSER();
}

DLGKLASSENDEF::~DLGKLASSENDEF()
{
    release();
}

void DLGKLASSENDEF::release()
{
    disconnect(mUi->BBROWSER1, nullptr, this, nullptr);
    mUi->BBROWSER1->UNUSE();
    if (mBinder) {
        mBinder->putEdits();
        delete mBinder;
        mBinder = nullptr;
    }
    mSource.reset();
    if (mServer) {
        // A failed write has gone to the central error handler; the dialog
        // closes all the same, since keeping it open would not save it.
        mServer->CLOSE();
        mServer.reset();
    }
}

void DLGKLASSENDEF::PREPAREBROWSER()
{
    if (!mServer || !mServer->USED())
        return;
    BBROWSER *g = mUi->BBROWSER1;
    g->ENABLECAPTIONCLICK(false);
    g->ENABLECOLUMNMOVE(false);
    g->setCURRENTMODE(BBROWSER::Mode::Row);
    g->setEDITABLE(false);
    g->USE(*mServer, {QStringLiteral("KLASSE"), QStringLiteral("STUFE")});
    g->BACKGROUNDLIST_ADD(QBrush(QColor(197, 240, 255)));
    g->BACKGROUNDLIST_ADD(QBrush(Qt::white));
    g->GETCOLUMN(QStringLiteral("KLASSE"))->caption = QStringLiteral("Klasse");
    g->GETCOLUMN(QStringLiteral("STUFE"))->caption = QStringLiteral("Stufe");
    g->GETCOLUMN(QStringLiteral("STUFE"))->width = 40;
    g->REFRESH();
    g->RECALCULATE();
    COLUMNWIDTHAUTO(QStringLiteral("KLASSE"));
    // The edit fields follow the list's current record.
    connect(g, &BBROWSER::currentRowChanged, this, [this] {
        if (mBinder)
            mBinder->refresh();
    });
}

void DLGKLASSENDEF::COLUMNWIDTHAUTO(const QString &field)
{
    mUi->BBROWSER1->COLUMNWIDTHAUTO(field);
}

void DLGKLASSENDEF::PSHCLOSE()
{
    close();
}

// Escape ends the dialog as "Schließen" and the close box do, so that a
// caller's Qt::WA_DeleteOnClose holds for every way out.
void DLGKLASSENDEF::reject()
{
    close();
}

void DLGKLASSENDEF::closeEvent(QCloseEvent *event)
{
    // What was typed is written when the class file closes with the dialog.
    const bool open = mServer != nullptr;
    release();
    setResult(QDialog::Rejected);
    event->accept();
    if (open)
        emit classesWritten();
}

bool DLGKLASSENDEF::writeTyped()
{
    if (!mServer)
        return true;
    const bool typed = mBinder->putEdits();
    if (!mServer->COMMIT()) {
        // Said once: the window beside asks again each time the user comes
        // to its class box, and the message would come back each time.
        if (!mTypedRefused)
            reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die Änderung wurde NICHT gespeichert."));
        mTypedRefused = true;
        return false;
    }
    mTypedRefused = false;
    emit classesWritten();
    return typed;
}

void DLGKLASSENDEF::PSHNEU()
{
    if (!mServer)
        return;
    mBinder->putEdits();
    if (!mServer->APPEND())
        return;
    const quint32 recno = mServer->RECNO();
    const int classId = data::newClassId(*mServer, recno);
    if (!mServer->GOTO(recno))
        return;
    mServer->FIELDPUT(QStringLiteral("ID_KLASSE"), double(classId));
    mServer->FIELDPUT(QStringLiteral("STUFE"), 10.0);
    if (!mServer->COMMIT())
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Die neue Klasse wurde NICHT gespeichert."));
    else
        emit classesWritten();
    mUi->BBROWSER1->REFRESH();
    mBinder->refresh();
    mUi->KLASSE->setFocus();
}

void DLGKLASSENDEF::PSHKILL()
{
    if (!mServer || mServer->ISEOF())
        return;
    mBinder->putEdits();
    if (!deleteCurrentRecord(*mServer, QStringLiteral("Die Klasse wurde NICHT gelöscht.")))
        return;
    mServer->GOTOP();
    mUi->BBROWSER1->REFRESH();
    mBinder->refresh();
    emit classesWritten();
}

void DLGKLASSENDEF::PSHBILDGANG()
{
    if (!mServer || mServer->ISEOF())
        return;
    mBinder->putEdits();
    // A course outside the cycle (one taken over from the school-records
    // program under another name) keeps the class as it is, level included.
    const std::optional<data::CourseOfEducation> course = data::nextCourseOfEducation(mUi->BILDGANG->text());
    if (!course)
        return;
    const int classId = mServer->FIELDGET(QStringLiteral("ID_KLASSE")).toInt();
    const QString className = mServer->FIELDGET(QStringLiteral("KLASSE")).toString();
    mServer->FIELDPUT(QStringLiteral("STUFE"), 9.0);
    mUi->BILDGANG->setText(course->name);
    mServer->FIELDPUT(QStringLiteral("ID_BILD"), double(course->id));
    mServer->FIELDPUT(QStringLiteral("BILDGANG"), course->name);
    mServer->FIELDPUT(QStringLiteral("ART"), course->schoolType);
    // A refused write is said and the class keeps its course; the pupils'
    // entries follow only a stored change.
    if (!mServer->COMMIT()) {
        reportRefusedWrite(lastWriteError(*mServer), QStringLiteral("Der Bildungsgang wurde NICHT gespeichert."));
        mServer->discardChanges();
        mBinder->refresh();
        return;
    }
    mBinder->refresh();
    data::SCHUELEREINTRAG(data::currentDataFolder(), classId, className, course->schoolType);
    emit classesWritten();
}
