/*
 * Shows the printouts of one group in a list and ends with OK or cancel; the buttons, a double
 * click, Escape and the close box all end in done, which stores the chosen position before the
 * dialog closes.
 */
#include "dlgdrucken.h"

#include "print/printselection.h"

#include "ui_dlgdrucken_vo.h"

DLGDRUCKEN::DLGDRUCKEN(QWidget *owner, int group)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGDRUCKEN_VO>()), mGroup(group)
{
    mUi->setupUi(this);
    mUi->LSTAUSWAHL->addItems(GETAUSDRUCKE());
    if (mUi->LSTAUSWAHL->count() > 0)
        mUi->LSTAUSWAHL->setCurrentRow(0);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGDRUCKEN::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGDRUCKEN::PSHCANCEL);
    connect(mUi->LSTAUSWAHL, &QListWidget::itemDoubleClicked, this, &DLGDRUCKEN::LISTBOXCLICK);
}

DLGDRUCKEN::~DLGDRUCKEN() = default;

QStringList DLGDRUCKEN::GETAUSDRUCKE() const
{
    return print::GETAUSDRUCKE(mGroup);
}

// Row 2 is stored as 3, no current row (-1) as 0. A cancel stores the position too, so callers
// must check the result code first.
void DLGDRUCKEN::done(int result)
{
    // Read while the list still exists; the caller asks after the end.
    mChoice = mUi->LSTAUSWAHL->currentRow() + 1;
    QDialog::done(result == kOk ? kOk : kCancel);
}

void DLGDRUCKEN::PSHOK()
{
    done(kOk);
}

void DLGDRUCKEN::PSHCANCEL()
{
    done(kCancel);
}

void DLGDRUCKEN::reject()
{
    done(kCancel);
}

void DLGDRUCKEN::LISTBOXCLICK(QListWidgetItem *item)
{
    if (item)
        PSHOK();
}
