#include "dlgfach.h"

#include "ui_dlgfach_vo.h"

#include "domain/subjecttables.h"

DLGFACH::DLGFACH(QWidget *owner, quint16 listKind)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGFACH_VO>()), mListKind(listKind)
{
    // The list kind is kept before the layout is built: POSTINIT needs it.
    mUi->setupUi(this);
    POSTINIT();
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGFACH::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGFACH::PSHCANCEL);
    // Enter on an entry and a double click both confirm it, as "&OK" does.
    connect(mUi->LSTFACH, &QListWidget::itemActivated, this, [this] { PSHOK(); });
    if (mUi->LSTFACH->count() > 0)
        mUi->LSTFACH->setCurrentRow(0);
}

DLGFACH::~DLGFACH() = default;

QStringList DLGFACH::GETFAECHER() const
{
    return domain::FACHARRAY(mListKind);
}

void DLGFACH::POSTINIT()
{
    mUi->LSTFACH->addItems(GETFAECHER());
}

void DLGFACH::done(int result)
{
    // The choice at the moment of ending stays readable afterwards.
    const int row = mUi->LSTFACH->currentRow();
    const QStringList entries = GETFAECHER();
    if (row >= 0 && row < entries.size() && mUi->LSTFACH->currentItem()
        && mUi->LSTFACH->currentItem()->isSelected()) {
        mPosition = row + 1;
        mText = entries.at(row);
    } else {
        mPosition = 0;
        mText.clear();
    }
    QDialog::done(result);
}

void DLGFACH::PSHOK()
{
    done(kOk);
}

void DLGFACH::PSHCANCEL()
{
    done(kCancel);
}

void DLGFACH::reject()
{
    done(kClosed);
}
