#include "aboutdialogs.h"
#include "ui_dlghelpabout_vo.h"
#include "ui_wdlghotline.h"

#include "base/installation.h"
#include "base/inifile.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

ProductSetting installationProductSetting()
{
    return [](const QString &key) {
        if (!installation::hasInstallationFile())
            return QString();
        return INIFILE(installation::installationFile()).GETSTRING(QStringLiteral("Produkt"), key).trimmed();
    };
}

QPixmap productPicture(const QSize &size, const QString &name)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(52, 109, 199));
    gradient.setColorAt(1, QColor(160, 195, 245));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPointSize(20);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect().adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
    p.end();
    return pixmap;
}

DLGHELPABOUT::DLGHELPABOUT(QWidget *owner, const ProductSetting &product)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGHELPABOUT_VO>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mUi->PICTURE->setPixmap(productPicture(QSize(480, 110), QStringLiteral("QV-Prüf-HS")));
    mUi->FIXEDTEXT14->setText(product(QStringLiteral("HerstellerName")));
    mUi->FIXEDTEXT15->setText(product(QStringLiteral("HerstellerStrasse")));
    mUi->FIXEDTEXT16->setText(product(QStringLiteral("HerstellerOrt")));
    mUi->TXT2->setText(product(QStringLiteral("VertriebName")));
    mUi->TXT3->setText(product(QStringLiteral("VertriebStrasse")));
    mUi->TXT4->setText(product(QStringLiteral("VertriebOrt")));
    mUi->TXT5->setText(QStringLiteral("Telefon: ") + product(QStringLiteral("HotlineTelefon")));
    mUi->TXT6->setText(QStringLiteral("FAX: ") + product(QStringLiteral("HotlineFax")));
    mUi->TXT7->setText(QStringLiteral("E-Mail: ") + product(QStringLiteral("HotlineMail")));
    mUi->TXT8->setText(product(QStringLiteral("Internet")));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &QDialog::accept);
}

DLGHELPABOUT::~DLGHELPABOUT() = default;

void DLGHELPABOUT::setAPPLICATION(const QString &text) { mUi->FTAPPLICATION->setText(text); }
void DLGHELPABOUT::setVERSION(const QString &text) { mUi->FTVERSION->setText(text); }
void DLGHELPABOUT::setERSTELLUNG(const QString &text) { mUi->CERSTELLUNG->setText(text); }
void DLGHELPABOUT::setCOPYRIGHT(const QString &text) { mUi->FTCOPYRIGHT->setText(text); }

HOTLINE::HOTLINE(QWidget *owner, const ProductSetting &product) : QDialog(owner), mUi(std::make_unique<Ui::WDLGHOTLINE>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mUi->TXT2->setText(product(QStringLiteral("SupportName")));
    mUi->TXT3->setText(product(QStringLiteral("SupportStrasse")));
    mUi->TXT4->setText(product(QStringLiteral("SupportOrt")));
    mUi->TXT5->setText(QStringLiteral("Per Brief oder per FAX: ") + product(QStringLiteral("SupportFax")));
    mUi->TXT6->setText(QStringLiteral("Hotline-Tel.Nr.: ") + product(QStringLiteral("HotlineTelefon")));
    mUi->TXT9->setText(product(QStringLiteral("Internet")));
    mUi->TXT8->setText(product(QStringLiteral("InternetZeugnisprogramm")));
    connect(mUi->PBOK, &QPushButton::clicked, this, &QDialog::close);
}

HOTLINE::~HOTLINE() = default;
