#include "transfer/windows/dlghinweis.h"

#include "transfer/windows/rtftext.h"

#include "ui_dlghinweis_vo.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// A hint file is a page or two; anything far larger is not one.
constexpr qint64 kMaxHintBytes = 4 * 1024 * 1024;

std::function<void(QTextDocument &, QWidget *)> &printer()
{
    static std::function<void(QTextDocument &, QWidget *)> current;
    return current;
}

} // namespace

DLGHINWEIS::DLGHINWEIS(QWidget *owner, const QString &hintFile)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGHINWEIS_VO>())
{
    mUi->setupUi(this);
    setObjectName(QStringLiteral("DLGHINWEIS"));
    QFile file(hintFile);
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxHintBytes)
        mUi->RICHEDIT1->setPlainText(transfer::rtfPlainText(file.read(kMaxHintBytes)));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGHINWEIS::PSHOK);
    connect(mUi->PSHPRINT, &QPushButton::clicked, this, &DLGHINWEIS::PSHPRINT);
    mUi->PSHOK->setFocus();
}

DLGHINWEIS::~DLGHINWEIS() = default;

QString DLGHINWEIS::text() const
{
    return mUi->RICHEDIT1->toPlainText();
}

void DLGHINWEIS::setPrinter(std::function<void(QTextDocument &, QWidget *)> print)
{
    printer() = std::move(print);
}

void DLGHINWEIS::PSHOK()
{
    accept();
}

void DLGHINWEIS::PSHPRINT()
{
    QTextDocument *document = mUi->RICHEDIT1->document();
    if (printer()) {
        printer()(*document, this);
        return;
    }
    QPrinter device;
    QPrintDialog dialog(&device, this);
    if (dialog.exec() == QDialog::Accepted)
        document->print(&device);
}
