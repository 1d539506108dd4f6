/*
 * Offers three check boxes for the kinds of text to read back; the getters ask the form directly,
 * so the dialog object must outlive exec() until they have been called.
 */
#include "transfer/windows/dlgimporttexte.h"

#include "ui_dlgimporttexte_vo.h"

DLGIMPORTTEXTE::DLGIMPORTTEXTE(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGIMPORTTEXTE_VO>())
{
    mUi->setupUi(this);
    // The form's size, grown where fonts need more.
    resize(size().expandedTo(minimumSizeHint()));
    setObjectName(QStringLiteral("DLGIMPORTTEXTE"));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGIMPORTTEXTE::PSHOK);
}

DLGIMPORTTEXTE::~DLGIMPORTTEXTE() = default;

bool DLGIMPORTTEXTE::PROJEKT() const
{
    return mUi->CHKPROJEKT->isChecked();
}

bool DLGIMPORTTEXTE::BEMERKUNGEN() const
{
    return mUi->CHKBEMERKUNGEN->isChecked();
}

bool DLGIMPORTTEXTE::EBA() const
{
    return mUi->CHKEBA->isChecked();
}

void DLGIMPORTTEXTE::PSHOK()
{
    // The boxes are not copied here, as nothing about them depends on how the window closes.
    accept();
}
