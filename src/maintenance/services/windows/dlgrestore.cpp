#include "dlgrestore.h"
#include "ui_dlgrestore_vo.h"

#include "maintenance/services/restore.h"

#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

DLGRESTORE::DLGRESTORE(const QStringList &drives, const QString &perMachineFolder, QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGRESTORE_VO>())
{
    mUi->setupUi(this);
    // No close box: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    QStringList sorted = drives;
    std::sort(sorted.begin(), sorted.end());
    mUi->CMBDRIVES->addItems(sorted);
    mUi->CMBDRIVES->setCurrentIndex(-1);
    mUi->CMBDRIVES->setEditText(QString());

    mDays = new QButtonGroup(this);
    const QList<QRadioButton *> buttons = {mUi->RBDMONTAG,  mUi->RBDDIENSTAG, mUi->RBDMITTWOCH, mUi->RBDDONNERSTAG,
                                           mUi->RBDFREITAG, mUi->RBDSAMSTAG,  mUi->RBDSONNTAG,  mUi->RBDEIGEN};
    for (int i = 0; i < buttons.size(); ++i)
        mDays->addButton(buttons[i], i + 1);

    const INIFILE ini(pathresolver::resolveIn(perMachineFolder, QStringLiteral("ZODidar_OD.ini")));
    const QString section = QStringLiteral("Sicherheitskopie");
    mUi->TXTLAUFWERK->setText(ini.GETSTRING(section, QStringLiteral("Laufwerk")));
    mUi->TXTDATUM->setText(ini.GETSTRING(section, QStringLiteral("Datum")));
    mUi->TXTUHRZEIT->setText(ini.GETSTRING(section, QStringLiteral("Uhrzeit")));

    // A choice from the list scans the medium's slots; typed text does not.
    connect(mUi->CMBDRIVES, &QComboBox::activated, this,
            [this](int index) { TAGEINFOS(mUi->CMBDRIVES->itemText(index)); });
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGRESTORE::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, [this] { done(2); });
}

DLGRESTORE::~DLGRESTORE() = default;

QString DLGRESTORE::LAUFWERK() const
{
    return mUi->CMBDRIVES->currentText();
}

QString DLGRESTORE::TAG() const
{
    const int id = mDays->checkedId();
    return id > 0 ? QString::number(id) : QString();
}

void DLGRESTORE::TAGEINFOS(const QString &medium)
{
    const QList<maintenance::SlotInfo> found = maintenance::TAGEINFOS(medium);
    const QList<QLabel *> texts = {mUi->TXTTAG1, mUi->TXTTAG2, mUi->TXTTAG3, mUi->TXTTAG4,
                                   mUi->TXTTAG5, mUi->TXTTAG6, mUi->TXTTAG7};
    for (int day = 1; day <= 7; ++day) {
        texts[day - 1]->setText(found[day - 1].text);
        QAbstractButton *button = mDays->button(day);
        if (!found[day - 1].present && button->isChecked()) {
            mDays->setExclusive(false);
            button->setChecked(false);
            mDays->setExclusive(true);
        }
        button->setEnabled(found[day - 1].present);
    }
}

void DLGRESTORE::reject()
{
    done(2);
}

void DLGRESTORE::PSHOK()
{
    UserInterface &ui = UserInterface::current();
    if (mUi->CMBDRIVES->currentText().trimmed().isEmpty()) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Bitte ein Laufwerk auswählen!"));
        mUi->CMBDRIVES->setFocus();
        return;
    }
    const int id = mDays->checkedId();
    if (id <= 0) {
        ui.information(QStringLiteral("Info"), QStringLiteral("Es wurde kein Tag zum Einlesen gewählt."));
        return;
    }
    if (id == 8) {
        done(1);
        return;
    }
    switch (ui.questionWithCancel(QStringLiteral("Abfrage"),
                                  QStringLiteral("Wollen Sie die gewählte Sicherung tatsächlich einlesen"),
                                  UserInterface::Answer::Cancel)) {
    case UserInterface::Answer::Yes:
        done(1);
        break;
    case UserInterface::Answer::No:
        break;
    case UserInterface::Answer::Cancel:
        done(2);
        break;
    }
}
