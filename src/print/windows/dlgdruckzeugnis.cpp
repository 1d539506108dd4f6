/*
 * Collects what a certificate run needs: recipient, certificate kind, copy, supplement and PDF
 * output. The class and course behind the selected recipient are kept in two members, set by the
 * constructor for the current candidate and by LISTBOXSELECT after each change of the list. The
 * course decides whether the supplement box is enabled and goes into the certificate code, so
 * CHECKPROFILFACH has to follow every change of it. The caller takes the result with choice(),
 * which reads the widgets and therefore needs the dialog still alive.
 */
#include "print/windows/dlgdruckzeugnis.h"

#include "base/globalstore.h"
#include "print/certificateworkfile.h"
#include "ui_dlgdruckzeugnis_vo.h"

namespace print {

DLGDRUCKZEUGNIS::DLGDRUCKZEUGNIS(QWidget *owner, const QString &dataFolder, const CurrentCandidate &current)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGDRUCKZEUGNIS_VO>()), mDataFolder(dataFolder), mCurrent(current)
{
    mUi->setupUi(this);
    setFixedSize(size());
    mUi->CMBKLASSE->addItems(FILLKLASSEN());
    mUi->CMBKLASSE->setCurrentIndex(0);
    // Setting the index above does not run LISTBOXSELECT, which is connected later and only to
    // activated, a signal for user choices. The starting class and course are therefore set here
    // by hand.
    mClassOfChoice = mCurrent.klasse;
    mBildungsgangId = GETBILDUNGSGANG(mDataFolder, mCurrent.idKlasse).id;
    mUi->RBABSCHLUSS->setChecked(true);
    CHECKPROFILFACH();
    connect(mUi->CMBKLASSE, &QComboBox::activated, this, &DLGDRUCKZEUGNIS::LISTBOXSELECT);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &DLGDRUCKZEUGNIS::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGDRUCKZEUGNIS::PSHCANCEL);
}

DLGDRUCKZEUGNIS::~DLGDRUCKZEUGNIS() = default;

QStringList DLGDRUCKZEUGNIS::FILLKLASSEN() const
{
    return GETEXISTKLASSEN2(mDataFolder);
}

void DLGDRUCKZEUGNIS::CHECKPROFILFACH()
{
    const bool enabled = supplementAvailable(mBildungsgangId);
    mUi->CHKNURPROFILFACH->setEnabled(enabled);
    // A tick left from a class of course 9291 must not make a supplement for another course.
    if (!enabled)
        mUi->CHKNURPROFILFACH->setChecked(false);
}

// The current candidate's values come from the snapshot. For a class, the first record found
// stands for all of them and supplies the stored class name and the course.
void DLGDRUCKZEUGNIS::LISTBOXSELECT(int index)
{
    const QString entry = mUi->CMBKLASSE->itemText(index).trimmed();
    if (entry == QString::fromUtf8(kCurrentCandidateEntry)) {
        mClassOfChoice = mCurrent.klasse;
        mBildungsgangId = GETBILDUNGSGANG(mDataFolder, mCurrent.idKlasse).id;
        CHECKPROFILFACH();
        return;
    }
    const std::optional<std::vector<Record>> first = readCandidates(mDataFolder, QString(), classSelection(entry));
    if (!first || first->empty())
        return;
    mClassOfChoice = textOf(first->front(), QStringLiteral("KLASSE"));
    mBildungsgangId = GETBILDUNGSGANG(mDataFolder, int(numberOf(first->front(), QStringLiteral("ID_KLASSE")))).id;
    CHECKPROFILFACH();
}

// A supplement counts only while its box is both enabled and ticked; MAKE_EXPORTDATEINAME applies
// the same test, so the code and the file name agree.
int DLGDRUCKZEUGNIS::DRUCKAUSWAHL() const
{
    return certificateCode(mBildungsgangId, mUi->RBABGANG->isChecked(), mUi->CHKABSCHRIFT->isChecked(),
                           mUi->CHKNURPROFILFACH->isEnabled() && mUi->CHKNURPROFILFACH->isChecked());
}

QString DLGDRUCKZEUGNIS::AUSWAHLKLASSE() const
{
    return mUi->CMBKLASSE->currentText().trimmed();
}

bool DLGDRUCKZEUGNIS::PDFEXPORT() const
{
    return mUi->CHKPDF->isChecked();
}

QString DLGDRUCKZEUGNIS::MAKE_EXPORTDATEINAME() const
{
    const bool current = AUSWAHLKLASSE() == QString::fromUtf8(kCurrentCandidateEntry);
    const bool supplement = mUi->CHKNURPROFILFACH->isEnabled() && mUi->CHKNURPROFILFACH->isChecked();
    return print::MAKE_EXPORTDATEINAME(globalText(QStringLiteral("CPRUEFUNGSJAHR")), mUi->RBABGANG->isChecked(),
                                       supplement, mUi->CHKABSCHRIFT->isChecked(), current,
                                       current ? mCurrent.klasse : mClassOfChoice, mCurrent.zuname, mCurrent.vorname);
}

// The class is trimmed here, while the file name is built from the class as stored.
CertificateChoice DLGDRUCKZEUGNIS::choice() const
{
    CertificateChoice c;
    c.code = DRUCKAUSWAHL();
    c.recipient = AUSWAHLKLASSE();
    c.bildungsgangId = mBildungsgangId;
    c.pdf = PDFEXPORT();
    c.pdfFileName = MAKE_EXPORTDATEINAME();
    c.currentRecno = mCurrent.recno;
    c.currentKlasse = mCurrent.klasse.trimmed();
    return c;
}

void DLGDRUCKZEUGNIS::PSHOK()
{
    done(kOk);
}

void DLGDRUCKZEUGNIS::PSHCANCEL()
{
    done(kCancel);
}

void DLGDRUCKZEUGNIS::reject()
{
    done(kCancel);
}

// Every ending passes through here, so exec() returns either kOk or kCancel and no other value.
void DLGDRUCKZEUGNIS::done(int result)
{
    QDialog::done(result == kOk ? kOk : kCancel);
}

} // namespace print
