/*
 * Previews the school name in the certificate font and converts between Qt fonts and the stored
 * form. The constructor loads both lines and the font from the shared ini; PSHCHANGE changes only
 * mFont and the preview, and PSHOK writes the font back. The name lines themselves are not written
 * here.
 */
#include "dlgschulname.h"

#include "ui_dlgschulname_vo.h"

#include "base/inifile.h"

#include <QFontDialog>
#include <QPushButton>

// The style number is 1 for bold, 2 for italic and 3 for both; other values give a plain font.
QFont toQFont(const setup::SchoolNameFont &font)
{
    QFont result(font.face, font.size);
    result.setBold(font.style == 1 || font.style == 3);
    result.setItalic(font.style == 2 || font.style == 3);
    return result;
}

setup::SchoolNameFont fromQFont(const QFont &font)
{
    setup::SchoolNameFont result;
    result.face = font.family();
    // pointSize is -1 for a font sized in pixels, which is then stored as 10 points; 120 points
    // become 99.
    result.size = qBound(1, font.pointSize() > 0 ? font.pointSize() : 10, 99);
    // Bold counts 1 and italic 2, so bold italic gives 3, as toQFont reads it.
    result.style = (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
    return result;
}

DLGSCHULNAME::DLGSCHULNAME(QWidget *owner, QString sharedIni, FontChooser chooser)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGSCHULNAME_VO>()), mSharedIni(std::move(sharedIni)),
      mChooser(std::move(chooser))
{
    mUi->setupUi(this);
    if (!mChooser) {
        mChooser = [](const QFont &current, QWidget *parent) -> std::optional<QFont> {
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, current, parent);
            return ok ? std::optional<QFont>(chosen) : std::nullopt;
        };
    }
    const INIFILE ini(mSharedIni);
    mUi->TXTSCHULNAME1->setText(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1")));
    mUi->TXTSCHULNAME2->setText(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Schulname2")));
    mFont = toQFont(setup::readSchoolNameFont(mSharedIni));
    applyFont();
    connect(mUi->PSHCHANGE, &QPushButton::clicked, this, &DLGSCHULNAME::PSHCHANGE);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGSCHULNAME::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGSCHULNAME::PSHCANCEL);
}

DLGSCHULNAME::~DLGSCHULNAME() = default;

void DLGSCHULNAME::applyFont()
{
    mUi->TXTSCHULNAME1->setFont(mFont);
    mUi->TXTSCHULNAME2->setFont(mFont);
}

void DLGSCHULNAME::PSHCHANGE()
{
    if (const std::optional<QFont> chosen = mChooser(mFont, this)) {
        mFont = *chosen;
        applyFont();
    }
}

void DLGSCHULNAME::PSHOK()
{
    setup::writeSchoolNameFont(mSharedIni, fromQFont(mFont));
    done(kSaved);
}

void DLGSCHULNAME::PSHCANCEL()
{
    done(kCancelled);
}
