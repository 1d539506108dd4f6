/*
 * Lets the user pick the source of a candidate import; the source is stored on "OK", while the
 * deletion box is read from the form whenever KILL() is called, even after a cancel.
 */
#include "transfer/windows/dlgeinlesen.h"

#include "ui_dlgeinlesen_vo.h"

DLGEINLESEN::DLGEINLESEN(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGEINLESEN_VO>())
{
    mUi->setupUi(this);
    // The form's size, grown where fonts or translations need more.
    resize(size().expandedTo(minimumSizeHint()));
    setObjectName(QStringLiteral("DLGEINLESEN"));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGEINLESEN::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGEINLESEN::PSHCANCEL);
}

DLGEINLESEN::~DLGEINLESEN() = default;

bool DLGEINLESEN::KILL() const
{
    return mUi->CHKKILL->isChecked();
}

void DLGEINLESEN::PSHOK()
{
    // Stored before done() ends exec(), so the caller finds it ready. With no button checked,
    // mQuelle keeps its earlier value, at first kNone.
    if (mUi->RBQVDIREKT->isChecked())
        mQuelle = kRecordsFolder;
    else if (mUi->RBQVEXPORT->isChecked())
        mQuelle = kRecordsArchive;
    else if (mUi->RBASV->isChecked())
        mQuelle = kAsv;
    else if (mUi->RBCSV->isChecked())
        mQuelle = kCsv;
    done(kOk);
}

void DLGEINLESEN::PSHCANCEL()
{
    done(kCancel);
}
