/*
 * Offers three radio buttons and turns the pressed one into a subject digit when KERNFACH is
 * asked.
 */
#include "dlgkernfach.h"

#include "ui_dlgkernfach_vo.h"

DLGKERNFACH::DLGKERNFACH(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGKERNFACH_VO>())
{
    mUi->setupUi(this);
    mUi->RDBDEUTSCH->setChecked(true);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGKERNFACH::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGKERNFACH::PSHCANCEL);
    // The layout's own position: a dialog with an owner would otherwise be
    // centred over it.
    move(geometry().topLeft());
    // QDialog chooses a position of its own when shown unless this attribute is set.
    setAttribute(Qt::WA_Moved, true);
}

DLGKERNFACH::~DLGKERNFACH() = default;

QString DLGKERNFACH::KERNFACH() const
{
    if (mUi->RDBENGLISCH->isChecked())
        return QStringLiteral("2");
    if (mUi->RDBMATHE->isChecked())
        return QStringLiteral("3");
    // Deutsch is also the fallback, so the answer is never empty.
    return QStringLiteral("1");
}

void DLGKERNFACH::PSHOK()
{
    done(kOk);
}

void DLGKERNFACH::PSHCANCEL()
{
    done(kCancel);
}
