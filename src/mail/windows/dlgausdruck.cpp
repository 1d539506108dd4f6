/*
 * Lets the user pick one document description from a list and then looks up its row in the
 * document table. The list is filled from the global GAVORGABE, not from the table, so a chosen
 * text may have no row. The dialog ends with 1 or 2, and AUSDRUCK reads the selection still held
 * by the list, so it is called while the dialog object exists.
 */
#include "mail/windows/dlgausdruck.h"

#include "base/globalstore.h"
#include "data/serverclasses.h"

#include "ui_dlgausdruck_vo.h"

DLGAUSDRUCK::DLGAUSDRUCK(QWidget *owner, std::function<void(const QString &)> help)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGAUSDRUCK_VO>()), mHelp(std::move(help))
{
    mUi->setupUi(this);
    mUi->LSTVORGABE->addItems(GETGLOBAL(QStringLiteral("GAVORGABE")).toStringList());
    mUi->PSHOK->setEnabled(false);
    // A list that takes the focus gets a current row without choosing it;
    // only a row the user selected can be confirmed.
    connect(mUi->LSTVORGABE, &QListWidget::itemSelectionChanged, this,
            [this] { mUi->PSHOK->setEnabled(chosenItem() != nullptr); });
    connect(mUi->LSTVORGABE, &QListWidget::itemDoubleClicked, this, &DLGAUSDRUCK::PSHOK);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHCANCEL);
    connect(mUi->PSHHELP, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHHELP);
}

DLGAUSDRUCK::~DLGAUSDRUCK() = default;

QListWidgetItem *DLGAUSDRUCK::chosenItem() const
{
    // Goes by the selection and not by currentItem, which can be set by focus alone.
    const QList<QListWidgetItem *> selected = mUi->LSTVORGABE->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QStringList DLGAUSDRUCK::AUSDRUCK() const
{
    const QStringList nix{QStringLiteral("nix"), QStringLiteral("nix"), QStringLiteral("nix"), QStringLiteral("nix")};
    const QListWidgetItem *item = chosenItem();
    if (!item)
        return nix;
    data::DBPRUEFAUSDRUCK table;
    // A table that did not open gives the same "nix" answer as a missing row.
    if (!table.USED())
        return nix;
    QStringList found = nix;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        if (table.value(QStringLiteral("BESCHREIB")).toString() == item->text()) {
            found = {table.value(QStringLiteral("BESCHREIB")).toString(), table.value(QStringLiteral("DATEINAME")).toString(),
                     QString(), QString()};
            // Leaves only the loop, so that the table is closed below after a hit as well.
            break;
        }
    }
    table.CLOSE();
    return found;
}

void DLGAUSDRUCK::PSHOK()
{
    // A double click arrives here without passing the OK button, so the selection is tested again.
    if (chosenItem())
        done(1);
}

void DLGAUSDRUCK::PSHCANCEL()
{
    done(2);
}

void DLGAUSDRUCK::reject()
{
    // QDialog's own reject would end with 0 instead of 2.
    PSHCANCEL();
}

void DLGAUSDRUCK::PSHHELP()
{
    if (mHelp)
        mHelp(QStringLiteral("Ausdruck festlegen"));
}
