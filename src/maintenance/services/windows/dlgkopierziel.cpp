#include "dlgkopierziel.h"
#include "ui_dlgkopierziel_vo.h"

#include "maintenance/services/mediumchoice.h"

#include "base/globalstore.h"
#include "platform/system/drives.h"
#include "platform/system/userinterface.h"

#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>

#include <algorithm>

DLGKOPIERZIEL::DLGKOPIERZIEL(const QStringList &offered, bool isBackup, const QString &lastMedium,
                             std::function<QStringList()> allDisks, QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGKOPIERZIEL_VO>()), mAllDisks(std::move(allDisks))
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGKOPIERZIEL::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGKOPIERZIEL::PSHCANCEL);
    connect(mUi->PSHALLE, &QPushButton::clicked, this, &DLGKOPIERZIEL::PSHALLE);
    connect(mUi->LSTDRIVES, &QListWidget::itemDoubleClicked, this, [this] { PSHOK(); });
    const maintenance::MediumPreselection choice =
        maintenance::preselectMedium(offered, isBackup, lastMedium, mAllDisks);
    if (choice.allDrives)
        domain::offeredDrives() = choice.entries;
    fill(choice.entries, choice.selected);
}

DLGKOPIERZIEL::~DLGKOPIERZIEL() = default;

void DLGKOPIERZIEL::fill(const QStringList &entries, int selected)
{
    mUi->LSTDRIVES->clear();
    mUi->LSTDRIVES->addItems(entries);
    mUi->LSTDRIVES->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    if (selected < 0)
        mUi->LSTDRIVES->clearSelection();
    // Mount paths are long ("/media/sekretariat/USB-STICK"): the list grows
    // until the longest shows whole, up to half the screen.
    QListWidget *list = mUi->LSTDRIVES;
    int widest = 0;
    for (const QString &entry : entries)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(entry));
    const int wanted = widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 12;
    const int limit = screen() ? screen()->availableGeometry().width() / 2 : 640;
    list->setMinimumWidth(std::min(std::max(wanted, 240), limit));
    adjustSize();
}

QString DLGKOPIERZIEL::ZIELDISK() const
{
    const QList<QListWidgetItem *> selected = mUi->LSTDRIVES->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QStringList DLGKOPIERZIEL::shownDrives() const
{
    QStringList entries;
    for (int i = 0; i < mUi->LSTDRIVES->count(); ++i)
        entries.append(mUi->LSTDRIVES->item(i)->text());
    return entries;
}

void DLGKOPIERZIEL::PSHOK()
{
    done(1);
}

void DLGKOPIERZIEL::PSHCANCEL()
{
    UserInterface::current().information(QStringLiteral("Info"), QStringLiteral("Vorgang durch Anwender abgebrochen."));
    done(2);
}

void DLGKOPIERZIEL::PSHALLE()
{
    const QStringList all = maintenance::sortedMedia(mAllDisks ? mAllDisks() : QStringList());
    domain::offeredDrives() = all;
    fill(all, -1);
}

void installMediumChooser()
{
    domain::setMediumChooser([](const QStringList &offered) -> std::optional<QString> {
        DLGKOPIERZIEL dialog(offered, globalFlag(QStringLiteral("ISBACKUP")),
                             maintenance::lastBackupMedium(globalText(QStringLiteral("CINIPFAD"))),
                             [] { return domain::GETALLDISKS(); });
        if (dialog.exec() != 1 || dialog.ZIELDISK().isEmpty())
            return std::nullopt;
        return dialog.ZIELDISK();
    });
}
