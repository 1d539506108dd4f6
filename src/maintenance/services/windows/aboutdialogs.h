// The about dialog DLGHELPABOUT (program name, version and build date from
// the store; contact texts and credit line are product settings of the
// installation file, section [Produkt]; the picture is our own drawing) and
// the hotline dialog HOTLINE (the support partner's texts, also product
// settings).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class DLGHELPABOUT_VO;
class WDLGHOTLINE;
}

// [Produkt] key of the installation file ("" when missing).
using ProductSetting = std::function<QString(const QString &key)>;
ProductSetting installationProductSetting();

class DLGHELPABOUT : public QDialog {
    Q_OBJECT
public:
    DLGHELPABOUT(QWidget *owner, const ProductSetting &product);
    ~DLGHELPABOUT() override;
    void setAPPLICATION(const QString &text);
    void setVERSION(const QString &text);
    void setERSTELLUNG(const QString &text);
    void setCOPYRIGHT(const QString &text);

private:
    std::unique_ptr<Ui::DLGHELPABOUT_VO> mUi;
};

class HOTLINE : public QDialog {
    Q_OBJECT
public:
    HOTLINE(QWidget *owner, const ProductSetting &product);
    ~HOTLINE() override;

private:
    std::unique_ptr<Ui::WDLGHOTLINE> mUi;
};

// The product picture: our own drawing of the program's name on a band.
QPixmap productPicture(const QSize &size, const QString &name);
