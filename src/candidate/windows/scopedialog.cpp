/*
 * Collects the codes behind a dialog's radio buttons and, for the religion dialog, its list into
 * one choice object, which decides when OK is enabled. prepare() finds the controls by object
 * name, so the derived dialog must have built them first. After that, toggling or selecting stores
 * a code, and a click or double-click then notifies the choice and updates OK.
 */
#include "candidate/windows/scopedialog.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {
const char *const kCodeProperty = "choiceCode";
}

ScopeDialogBase::ScopeDialogBase(QWidget *owner, masterdata::ScopeDialog kind) : QDialog(owner), mChoice(kind) {}

void ScopeDialogBase::prepare()
{
    const masterdata::ScopeDialog kind = mChoice.dialog();
    setWindowTitle(masterdata::dialogCaption(kind));
    mOk = findChild<QPushButton *>(QStringLiteral("PSHOK"));
    auto *cancel = findChild<QPushButton *>(QStringLiteral("PSHCANCEL"));
    connect(mOk, &QPushButton::clicked, this, &ScopeDialogBase::PSHOK);
    connect(cancel, &QPushButton::clicked, this, &ScopeDialogBase::PSHCANCEL);

    const auto giveCodes = [this](const QList<masterdata::ChoiceButton> &buttons, bool scope) {
        for (const masterdata::ChoiceButton &entry : buttons) {
            auto *radio = findChild<QRadioButton *>(entry.name);
            if (!radio)
                continue;
            radio->setProperty(kCodeProperty, entry.code);
            radio->setText(entry.caption);
            radio->setChecked(false);
            connect(radio, &QRadioButton::toggled, this, [this, radio, scope](bool on) {
                // Choosing another button also toggles the old one off, whose code must not be
                // stored.
                if (!on)
                    return;
                const QString code = radio->property(kCodeProperty).toString();
                if (scope)
                    mChoice.setScope(code);
                else
                    mChoice.setValue(code);
            });
        }
    };
    giveCodes(masterdata::scopeButtons(), true);
    giveCodes(masterdata::valueButtons(kind), false);

    // Every button of the dialog reports its clicks, the radio buttons too.
    const QList<QAbstractButton *> buttons = findChildren<QAbstractButton *>();
    // Qt emits toggled before clicked, so the choice already holds the new code when BUTTONCLICK
    // runs.
    for (QAbstractButton *button : buttons)
        connect(button, &QAbstractButton::clicked, this, [this, button] { BUTTONCLICK(button); });

    if (kind == masterdata::ScopeDialog::Religion) {
        mList = findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
        mList->clear();
        mList->addItems(masterdata::GETRELUNTER());
        mList->setCurrentRow(-1, QItemSelectionModel::Clear);
        mList->clearSelection();
        connect(mList, &QListWidget::itemSelectionChanged, this, [this] {
            const QList<QListWidgetItem *> selected = mList->selectedItems();
            // The value is the row counted from 1, so the third entry gives "3"; an emptied
            // selection stores nothing new.
            if (!selected.isEmpty())
                mChoice.setValue(QString::number(mList->row(selected.first()) + 1));
        });
        connect(mList, &QListWidget::itemDoubleClicked, this, [this] { LISTBOXCLICK(); });
    }
    mOk->setEnabled(false);
}

void ScopeDialogBase::BUTTONCLICK(QAbstractButton *)
{
    mChoice.buttonClicked();
    updateOk();
}

void ScopeDialogBase::LISTBOXCLICK()
{
    mChoice.listDoubleClicked();
    updateOk();
}

void ScopeDialogBase::updateOk()
{
    // OK is only switched on here, never off again.
    if (mChoice.okEnabled())
        mOk->setEnabled(true);
}

void ScopeDialogBase::PSHOK()
{
    done(kOk);
}

void ScopeDialogBase::PSHCANCEL()
{
    // kCancel is 2, not zero, so a caller must compare with kOk rather than test for non-zero.
    done(kCancel);
}
