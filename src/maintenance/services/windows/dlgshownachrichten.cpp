/*
 * Fills a dialog of four message slots, each a date label and a plain-text field, from one
 * NewsFile, and reports the pressed button as the dialog's result.
 */
#include "dlgshownachrichten.h"
#include "ui_dlgshownachrichten_vo.h"

#include "maintenance/services/news.h"

DLGSHOWNACHRICHTEN::DLGSHOWNACHRICHTEN(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSHOWNACHRICHTEN_VO>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Escape goes through QDialog::reject() and gives 0, so only 1 asks for the message to be
    // shown.
    connect(mUi->PSHNACHRICHT, &QPushButton::clicked, this, [this] { done(1); });
    connect(mUi->PSHCLOSE, &QPushButton::clicked, this, [this] { done(2); });
    mUi->PSHNACHRICHT->setFocus();
}

DLGSHOWNACHRICHTEN::~DLGSHOWNACHRICHTEN() = default;

void DLGSHOWNACHRICHTEN::setDATUM(int i, const QString &text)
{
    QLabel *labels[] = {mUi->TXTDATUM0, mUi->TXTDATUM1, mUi->TXTDATUM2, mUi->TXTDATUM3};
    // Slots run from 0 to 3; another index is ignored.
    if (i >= 0 && i < 4)
        labels[i]->setText(text);
}

void DLGSHOWNACHRICHTEN::setTEXT(int i, const QString &text)
{
    QPlainTextEdit *edits[] = {mUi->MLETEXT0, mUi->MLETEXT1, mUi->MLETEXT2, mUi->MLETEXT3};
    if (i >= 0 && i < 4)
        edits[i]->setPlainText(text);
}

// Only fills the slots and hides QWidget::show(); the caller opens the window with exec().
void DLGSHOWNACHRICHTEN::show(const maintenance::NewsFile &news)
{
    for (int i = 0; i < 4; ++i) {
        setDATUM(i, news.datum[i]);
        setTEXT(i, news.thema[i]);
    }
}
