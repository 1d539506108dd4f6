/*
 * Lets the user pick the source of a teacher import, which is stored on "OK" alone, so after any
 * other ending of a fresh dialog QUELLE() still gives kNone.
 */
#include "transfer/windows/dlgeinlesenl.h"

#include "ui_dlgeinlesenl_vo.h"

DLGEINLESENL::DLGEINLESENL(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGEINLESENL_VO>())
{
    mUi->setupUi(this);
    // The form's size, grown where fonts or translations need more.
    resize(size().expandedTo(minimumSizeHint()));
    setObjectName(QStringLiteral("DLGEINLESENL"));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGEINLESENL::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGEINLESENL::PSHCANCEL);
}

DLGEINLESENL::~DLGEINLESENL() = default;

void DLGEINLESENL::PSHOK()
{
    // With neither button checked the dialog still ends with kOk, so kOk alone does not prove that
    // a source was chosen.
    if (mUi->RBQVDIREKT->isChecked())
        mQuelle = kRecordsFolder;
    else if (mUi->RBCSV->isChecked())
        mQuelle = kCsv;
    done(kOk);
}

void DLGEINLESENL::PSHCANCEL()
{
    done(kCancel);
}
