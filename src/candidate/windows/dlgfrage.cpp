/*
 * Ends with a different result code for each button and reads the text straight from the edit
 * field, so TERMIN answers as long as the dialog object exists.
 */
#include "dlgfrage.h"

#include "ui_dlgfrage_vo.h"

DLGFRAGE::DLGFRAGE(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGFRAGE_VO>())
{
    mUi->setupUi(this);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGFRAGE::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGFRAGE::PSHCANCEL);
    mUi->SLETERMIN->setFocus();
}

DLGFRAGE::~DLGFRAGE() = default;

QString DLGFRAGE::TERMIN() const
{
    return mUi->SLETERMIN->text();
}

void DLGFRAGE::PSHOK()
{
    done(kOk);
}

void DLGFRAGE::PSHCANCEL()
{
    done(kCancel);
}
