#include "dlgklassendef.h"

#include "ui_dlgklassendef_vo.h"

#include "data/classdefinitions.h"
#include "data/serverclasses.h"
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
        mBinder->commit();
        delete mBinder;
        mBinder = nullptr;
    }
    mSource.reset();
    if (mServer) {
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

void DLGKLASSENDEF::reject()
{
    release();
    QDialog::reject();
}

void DLGKLASSENDEF::closeEvent(QCloseEvent *event)
{
    release();
    QDialog::closeEvent(event);
}

void DLGKLASSENDEF::PSHNEU()
{
    if (!mServer)
        return;
    mBinder->commit();
    if (!mServer->APPEND())
        return;
    const quint32 recno = mServer->RECNO();
    mServer->FIELDPUT(QStringLiteral("ID_KLASSE"), double(recno));
    mServer->FIELDPUT(QStringLiteral("STUFE"), 10.0);
    mServer->COMMIT();
    mUi->BBROWSER1->REFRESH();
    mBinder->refresh();
    mUi->KLASSE->setFocus();
}

void DLGKLASSENDEF::PSHKILL()
{
    if (!mServer || mServer->ISEOF())
        return;
    mBinder->commit();
    mServer->DELETE();
    mServer->COMMIT();
    mServer->GOTOP();
    mUi->BBROWSER1->REFRESH();
    mBinder->refresh();
}

void DLGKLASSENDEF::PSHBILDGANG()
{
    if (!mServer || mServer->ISEOF())
        return;
    mBinder->commit();
    const int classId = mServer->FIELDGET(QStringLiteral("ID_KLASSE")).toInt();
    mServer->FIELDPUT(QStringLiteral("STUFE"), 9.0);
    const std::optional<data::CourseOfEducation> course = data::nextCourseOfEducation(mUi->BILDGANG->text());
    if (course) {
        mUi->BILDGANG->setText(course->name);
        mServer->FIELDPUT(QStringLiteral("ID_BILD"), double(course->id));
        mServer->FIELDPUT(QStringLiteral("BILDGANG"), course->name);
        mServer->FIELDPUT(QStringLiteral("ART"), course->schoolType);
    }
    mServer->COMMIT();
    mBinder->refresh();
    if (course)
        data::SCHUELEREINTRAG(data::currentDataFolder(), classId, course->schoolType);
}
