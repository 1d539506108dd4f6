#include "examplan/windows/smalldialogs.h"

#include "ui_dlgdatepicker_vo.h"
#include "ui_dlgpruefplangetfromlist_vo.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DLGDATEPICKER::DLGDATEPICKER(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGDATEPICKER_VO>())
{
    mUi->setupUi(this);
    mUi->MONTHCALENDAR1->setSelectedDate(QDate::currentDate());
    // The form's calendar is sized for narrower fonts: it grows until its
    // day names ("Mo.", "Do.") show whole, and the dialog with it.
    const QSize grown = mUi->MONTHCALENDAR1->sizeHint().expandedTo(mUi->MONTHCALENDAR1->size());
    const QSize delta = grown - mUi->MONTHCALENDAR1->size();
    if (!delta.isNull()) {
        mUi->MONTHCALENDAR1->resize(grown);
        mUi->PBOK->move(mUi->PBOK->pos() + QPoint(delta.width() / 2, delta.height()));
        resize(size() + delta);
    }
    mUi->PBOK->setDefault(true);
    connect(mUi->PBOK, &QPushButton::clicked, this, &DLGDATEPICKER::PBOK);
    connect(mUi->MONTHCALENDAR1, &QCalendarWidget::activated, this, &DLGDATEPICKER::PBOK);
}

DLGDATEPICKER::~DLGDATEPICKER() = default;

void DLGDATEPICKER::PBOK()
{
    mOk = true;
    mDate = mUi->MONTHCALENDAR1->selectedDate();
    accept();
}

QDate GETDATEFROMUSER(QWidget *owner)
{
    DLGDATEPICKER picker(owner);
    picker.exec();
    return picker.OK() ? picker.DATUM() : QDate();
}

DLGNUMERICINPUT::DLGNUMERICINPUT(QWidget *owner, const QString &caption, const QString &prompt,
                                 const QString &value)
    : QDialog(owner)
{
    // Without a caption the window system would name the program's file;
    // the dialog takes the title of the window that asks.
    setWindowTitle(!caption.isEmpty() || !owner ? caption : owner->window()->windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    mEdit = new QLineEdit(this);
    mEdit->setObjectName(QStringLiteral("EDIT"));
    // The picture "99": at most two digits.
    mEdit->setInputMask(QStringLiteral("99;_"));
    mEdit->setText(value);
    mEdit->selectAll();
    layout->addWidget(mEdit);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool USERNUMERICQUERY(const QString &caption, const QString &prompt, int &value, QWidget *owner)
{
    DLGNUMERICINPUT dialog(owner, caption, prompt, QString::number(value));
    if (dialog.exec() != QDialog::Accepted) {
        value = 0;
        return false;
    }
    const QString text = dialog.edit()->text().remove(u'_').trimmed();
    value = text.isEmpty() ? 0 : text.toInt();
    return true;
}

DLGPRUEFPLANGETFROMLIST::DLGPRUEFPLANGETFROMLIST(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGPRUEFPLANGETFROMLIST_VO>())
{
    mUi->setupUi(this);
    mUi->LSTAUSWAHL->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 168);"));
    mUi->PSHOK->setDefault(true);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGPRUEFPLANGETFROMLIST::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGPRUEFPLANGETFROMLIST::PSHCANCEL);
    connect(mUi->LSTAUSWAHL, &QListWidget::itemDoubleClicked, this, &DLGPRUEFPLANGETFROMLIST::PSHOK);
}

DLGPRUEFPLANGETFROMLIST::~DLGPRUEFPLANGETFROMLIST() = default;

void DLGPRUEFPLANGETFROMLIST::SETAUSWAHL(const QList<QPair<QString, QString>> &entries)
{
    mEntries = entries;
    mUi->LSTAUSWAHL->clear();
    for (const auto &entry : entries)
        mUi->LSTAUSWAHL->addItem(entry.first);
    if (!entries.isEmpty())
        mUi->LSTAUSWAHL->setCurrentRow(0);
}

QString DLGPRUEFPLANGETFROMLIST::AUSWAHL() const
{
    const int row = mUi->LSTAUSWAHL->currentRow();
    return row >= 0 && row < mEntries.size() ? mEntries.at(row).second : QString();
}
