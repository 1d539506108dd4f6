/*
 * Dialog with two mutually exclusive boxes whose state MODUS turns into a number; the caller reads
 * it after the dialog has ended with kOk.
 */
#include "masterdata/windows/dlgpruefnr.h"

#include "ui_dlgpruefnr_vo.h"

DLGPRUEFNR::DLGPRUEFNR(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGPRUEFNR_VO>())
{
    mUi->setupUi(this);
    // Ticking one box unticks the other; both may be unticked.
    connect(mUi->CHKNRNEU, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking the other box fires its handler with on false, which does nothing, so the two
        // do not call each other endlessly.
        if (on)
            mUi->CHKNRKILL->setChecked(false);
    });
    connect(mUi->CHKNRKILL, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            mUi->CHKNRNEU->setChecked(false);
    });
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGPRUEFNR::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGPRUEFNR::PSHCANCEL);
}

// Defined here because unique_ptr needs the complete Ui class to delete it.
DLGPRUEFNR::~DLGPRUEFNR() = default;

int DLGPRUEFNR::MODUS() const
{
    if (mUi->CHKNRKILL->isChecked())
        return 2;
    return mUi->CHKNRNEU->isChecked() ? 1 : 0;
}

void DLGPRUEFNR::PSHOK()
{
    done(kOk);
}

void DLGPRUEFNR::PSHCANCEL()
{
    // With both boxes cleared, MODUS answers 0 after a cancel too.
    mUi->CHKNRNEU->setChecked(false);
    mUi->CHKNRKILL->setChecked(false);
    done(kCancel);
}
