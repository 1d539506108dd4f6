/*
 * Lets the user pick one class from a sorted list and keeps the choice readable after the dialog
 * has closed. The buttons, a double click and Escape all end in done(), which stores the result
 * and the selected text before Qt closes the dialog, and Show() then returns that result.
 */
#include "dlgklasse.h"

#include "ui_dlgklasse_vo.h"

#include "data/classlist.h"
#include "platform/system/germancollation.h"

#include <algorithm>

DLGKLASSE::DLGKLASSE(QWidget *owner) : DLGKLASSE(owner, data::KLASSENLISTE()) {}

DLGKLASSE::DLGKLASSE(QWidget *owner, const QStringList &classList)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGKLASSE_VO>())
{
    mUi->setupUi(this);
    mUi->LSTKLASSEN->addItems(sortedEntries(classList));
    if (mUi->LSTKLASSEN->count() > 0)
        mUi->LSTKLASSEN->setCurrentRow(0);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGKLASSE::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGKLASSE::PSHCANCEL);
    connect(mUi->LSTKLASSEN, &QListWidget::itemDoubleClicked, this, [this] { PSHOK(); });
}

DLGKLASSE::~DLGKLASSE() = default;

QStringList DLGKLASSE::sortedEntries(const QStringList &classList)
{
    QStringList entries = classList;
    // Entries that differ only in letter case are ordered by a second, exact comparison, so their
    // place does not depend on the input order.
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        const int folded = germancollation::compareText(a.toUpper(), b.toUpper());
        return folded != 0 ? folded < 0 : germancollation::compareText(a, b) < 0;
    });
    return entries;
}

int DLGKLASSE::Show()
{
    exec();
    return mResult;
}

void DLGKLASSE::done(int result)
{
    // The text is stored on cancel too, so callers must look at RESULT first.
    mResult = result == kOk ? kOk : kCancel;
    const QListWidgetItem *item = mUi->LSTKLASSEN->currentItem();
    mChoice = item ? item->text() : QString();
    QDialog::done(mResult);
}

void DLGKLASSE::PSHOK()
{
    done(kOk);
}

void DLGKLASSE::PSHCANCEL()
{
    done(kCancel);
}

void DLGKLASSE::reject()
{
    // The close box and Escape cancel, as "Abbruch" does.
    done(kCancel);
}
