#include "mail/windows/dlgausdruck.h"

#include "app/globalstore.h"
#include "data/serverclasses.h"

#include "ui_dlgausdruck_vo.h"

DLGAUSDRUCK::DLGAUSDRUCK(QWidget *owner, std::function<void(const QString &)> help)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGAUSDRUCK_VO>()), mHelp(std::move(help))
{
    mUi->setupUi(this);
    mUi->LSTVORGABE->addItems(GETGLOBAL(QStringLiteral("GAVORGABE")).toStringList());
    mUi->PSHOK->setEnabled(false);
    connect(mUi->LSTVORGABE, &QListWidget::currentRowChanged, this,
            [this](int row) { mUi->PSHOK->setEnabled(row >= 0); });
    connect(mUi->LSTVORGABE, &QListWidget::itemDoubleClicked, this, &DLGAUSDRUCK::PSHOK);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHCANCEL);
    connect(mUi->PSHHELP, &QPushButton::clicked, this, &DLGAUSDRUCK::PSHHELP);
}

DLGAUSDRUCK::~DLGAUSDRUCK() = default;

QStringList DLGAUSDRUCK::AUSDRUCK() const
{
    const QStringList nix{QStringLiteral("nix"), QStringLiteral("nix"), QStringLiteral("nix"), QStringLiteral("nix")};
    const QListWidgetItem *item = mUi->LSTVORGABE->currentItem();
    if (!item)
        return nix;
    data::DBPRUEFAUSDRUCK table;
    if (!table.USED())
        return nix;
    QStringList found = nix;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP()) {
        if (table.value(QStringLiteral("BESCHREIB")).toString() == item->text()) {
            found = {table.value(QStringLiteral("BESCHREIB")).toString(), table.value(QStringLiteral("DATEINAME")).toString(),
                     QString(), QString()};
            break;
        }
    }
    table.CLOSE();
    return found;
}

void DLGAUSDRUCK::PSHOK()
{
    if (mUi->LSTVORGABE->currentRow() >= 0)
        done(1);
}

void DLGAUSDRUCK::PSHCANCEL()
{
    done(2);
}

void DLGAUSDRUCK::PSHHELP()
{
    if (mHelp)
        mHelp(QStringLiteral("Ausdruck festlegen"));
}
