/*
 * Shows a found folder and asks whether to use it; the caller sets the path before exec() and
 * reads WERT() afterwards.
 */
#include "transfer/windows/dlgqvpfad.h"

#include "ui_dlgqvpfad_vo.h"

DLGQVPFAD::DLGQVPFAD(QWidget *owner) : QDialog(owner), mUi(std::make_unique<Ui::DLGQVPFAD_VO>())
{
    mUi->setupUi(this);
    // The form's size, grown where fonts or translations need more.
    resize(size().expandedTo(minimumSizeHint()));
    setObjectName(QStringLiteral("DLGQVPFAD"));
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGQVPFAD::PSHOK);
}

DLGQVPFAD::~DLGQVPFAD() = default;

void DLGQVPFAD::setPFAD(const QString &path)
{
    mUi->DATPFAD->setText(path);
}

int DLGQVPFAD::WERT() const
{
    // Anything but a checked RBANZEIGE counts as 2, so there is no third answer for "nothing
    // selected".
    return mUi->RBANZEIGE->isChecked() ? 1 : 2;
}

void DLGQVPFAD::PSHOK()
{
    done(1);
}
