/*
 * Edits the program settings on five tab pages and saves them together. The constructor loads one
 * SetupForm into mLoaded and spreads it over the pages with show; PSHOK lets the pages read their
 * controls into a copy of that form and passes both to saveSetup. The start screen scheme is the
 * exception: choosing one previews it at once, so each way out without saving goes through
 * undoPreview. mDone records that the dialog has already ended.
 */
#include "setup.h"

#include "ui_setup1_page2.h"
#include "ui_setup1_page3.h"
#include "ui_setup1_page4.h"
#include "ui_setup1_page5.h"
#include "ui_setup_page1.h"
#include "ui_setup_vo.h"

#include "ui/guiadditions.h"
#include "settings/windows/dlgschulname.h"
#include "domain/classlookups.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QCloseEvent>
#include <QRegularExpressionValidator>

namespace {

// Refused keystrokes of a field with a picture: the system's error tone, as
// the program's picture fields give it, and a hint in the status bar.
void refuseWithTone(QLineEdit *field, const QString &hint)
{
    // The field is sender and context alike, so the connection ends with it. The hint is captured
    // by value because the lambda outlives this call.
    QObject::connect(field, &QLineEdit::inputRejected, field, [hint] {
        UserInterface::current().systemErrorTone();
        UserInterface::current().statusMessage(hint);
    });
}

// The list follows the order of weightKeys, so entry i belongs to form.weights[i]. Each key's
// control must be the object name of an SLESTANDARD on the page: findChild gives null for an
// unknown name, and the callers use the pointers untested.
QList<SLESTANDARD *> weightFields(QWidget *page)
{
    QList<SLESTANDARD *> fields;
    for (const setup::WeightKey &key : setup::weightKeys())
        fields.append(page->findChild<SLESTANDARD *>(QString::fromLatin1(key.control)));
    return fields;
}

// Same pairing as weightFields: entry i belongs to form.levels[i], and the names must match the
// controls.
QList<QLineEdit *> levelFields(QWidget *page)
{
    QList<QLineEdit *> fields;
    for (const setup::LevelKey &key : setup::levelKeys())
        fields.append(page->findChild<QLineEdit *>(QString::fromLatin1(key.control)));
    return fields;
}

} // namespace

// --- page "Optionen"

SETUP_PAGE1::SETUP_PAGE1(QWidget *owner, setup::Environment environment)
    : QWidget(owner), mUi(std::make_unique<Ui::SETUP_PAGE1>()), mEnvironment(std::move(environment))
{
    mUi->setupUi(this);
    mUi->CHKCOMPLETE->setVisible(false);
    // The picture "9.9": one digit, the decimal separator, one digit.
    mUi->SLENOTE->setPICTURE(QStringLiteral("9.9"));
    // Half-typed values have to pass or nothing could be entered: "4", "4," and "4,1" are
    // accepted, as is an empty field, while the second digit of "41" is refused.
    mUi->SLENOTE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d?([.,]\\d?)?$")), mUi->SLENOTE));
    refuseWithTone(mUi->SLENOTE, QStringLiteral("Bitte eine Note mit einer Nachkommastelle eingeben, z.B. 4,1."));
    connect(mUi->PSHIEPROXY, &QPushButton::clicked, this, &SETUP_PAGE1::PSHIEPROXY);
}

SETUP_PAGE1::~SETUP_PAGE1() = default;

// A projektTextVorgabe other than 0 selects RBVORGABE2, and a sortierung other than "1" selects
// RDB2. Since read gives back only 0 or 1 and "1" or "2", a stored 5 returns as 1.
void SETUP_PAGE1::show(const setup::SetupForm &form)
{
    mUi->CHKFARBE->setChecked(form.farbe);
    mUi->SLENOTE->setText(form.note);
    mUi->CHKCRYPTEN->setChecked(form.crypten);
    mUi->CHKCOMPLETE->setChecked(form.checkComplete);
    // This only ever reveals the box; a later form without the flag does not hide it again.
    if (form.showCheckComplete)
        SHOWCHECK();
    mUi->CHKPRUEFNR->setChecked(form.checkPruefNr);
    (form.projektTextVorgabe == 0 ? mUi->RBVORGABE1 : mUi->RBVORGABE2)->setChecked(true);
    (form.sortierung == QLatin1String("1") ? mUi->RDB1 : mUi->RDB2)->setChecked(true);
    mUi->SLEPROXY->setText(form.proxy);
    mUi->CHKUPDATE->setChecked(form.checkUpdate);
    mUi->CHKRSS->setChecked(form.checkRss);
}

// Fills only the members this page shows and leaves the rest of the form as it came. The hidden
// CHKCOMPLETE is read too, so its loaded value survives. The note is trimmed, the proxy is taken
// as typed.
void SETUP_PAGE1::read(setup::SetupForm &form) const
{
    form.farbe = mUi->CHKFARBE->isChecked();
    form.note = mUi->SLENOTE->text().trimmed();
    form.crypten = mUi->CHKCRYPTEN->isChecked();
    form.checkComplete = mUi->CHKCOMPLETE->isChecked();
    form.checkPruefNr = mUi->CHKPRUEFNR->isChecked();
    form.projektTextVorgabe = mUi->RBVORGABE1->isChecked() ? 0 : 1;
    form.sortierung = mUi->RDB1->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    form.proxy = mUi->SLEPROXY->text();
    form.checkUpdate = mUi->CHKUPDATE->isChecked();
    form.checkRss = mUi->CHKRSS->isChecked();
}

void SETUP_PAGE1::SHOWCHECK()
{
    mUi->CHKCOMPLETE->setVisible(true);
}

void SETUP_PAGE1::PSHIEPROXY()
{
    // The result goes into the field, from where read takes it on OK.
    mUi->SLEPROXY->setText(setup::takeSystemProxy(mUi->SLEPROXY->text(), mEnvironment));
}

void SETUP_PAGE1::PSHPROXY(const QString &fixedProxy)
{
    mUi->SLEPROXY->setText(setup::takeFixedProxy(mUi->SLEPROXY->text(), fixedProxy));
}

// --- page "Zeugnis"

SETUP1_PAGE2::SETUP1_PAGE2(QWidget *owner) : QWidget(owner), mUi(std::make_unique<Ui::SETUP1_PAGE2>())
{
    mUi->setupUi(this);
}

SETUP1_PAGE2::~SETUP1_PAGE2() = default;

void SETUP1_PAGE2::show(const setup::SetupForm &form)
{
    mUi->SLESCHULENAME1->setText(form.schule1);
    mUi->SLESCHULENAME2->setText(form.schule2);
    mUi->CHKWAPPEN->setChecked(form.wappen);
    mUi->CHKVORNAMEN->setChecked(form.alleVornamen);
    mUi->CHKZENTRIERT->setChecked(form.zentriert);
    // A stored text that is no date becomes a null QDate for the field.
    const std::optional<QDate> date = domain::parseDateText(form.datum);
    mUi->SLEZEUGNISDATUM->setVALUE(date ? *date : QDate());
    mUi->SLEVORSITZ->setText(form.vorsitz);
    mUi->SLESCHULLEITER->setText(form.schulleiter);
    mUi->SLEORTDATUM->setText(form.ortDatum);
}

void SETUP1_PAGE2::read(setup::SetupForm &form) const
{
    form.schule1 = mUi->SLESCHULENAME1->text();
    form.schule2 = mUi->SLESCHULENAME2->text();
    form.wappen = mUi->CHKWAPPEN->isChecked();
    form.alleVornamen = mUi->CHKVORNAMEN->isChecked();
    form.zentriert = mUi->CHKZENTRIERT->isChecked();
    const QDate date = mUi->SLEZEUGNISDATUM->VALUE().toDate();
    // A valid date is stored in the form dateText gives; otherwise the typed text is kept,
    // trimmed, instead of being dropped.
    form.datum = date.isValid() ? domain::dateText(date) : mUi->SLEZEUGNISDATUM->TEXTVALUE().trimmed();
    form.vorsitz = mUi->SLEVORSITZ->text();
    form.schulleiter = mUi->SLESCHULLEITER->text();
    form.ortDatum = mUi->SLEORTDATUM->text();
}

// Called by SETUP when this page comes to the front. With the Tab reason Qt's line edits select
// their whole text, so typing replaces it.
void SETUP1_PAGE2::ANZEIGE()
{
    mUi->SLESCHULENAME1->setFocus(Qt::TabFocusReason);
}

void SETUP1_PAGE2::PSHSCHRIFT(const QString &sharedIni)
{
    // DLGSCHULNAME reads the name lines from the ini, not from these fields, so they must be
    // written before it is built. They stay written even when that dialog is cancelled.
    INIFILE ini(sharedIni);
    ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname1"), mUi->SLESCHULENAME1->text());
    ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("Schulname2"), mUi->SLESCHULENAME2->text());
    DLGSCHULNAME dialog(this, sharedIni);
    dialog.exec();
}

// --- page "Notengewichtung"

SETUP1_PAGE3::SETUP1_PAGE3(QWidget *owner) : QWidget(owner), mUi(std::make_unique<Ui::SETUP1_PAGE3>())
{
    mUi->setupUi(this);
    for (SLESTANDARD *field : weightFields(this)) {
        // The picture "9": one digit.
        field->setPICTURE(QStringLiteral("9"));
        // An empty field passes as well, so a digit can be deleted before the new one is typed.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d?$")), field));
        refuseWithTone(field, QStringLiteral("Bitte eine Gewichtung von 0 bis 9 eingeben."));
    }
}

SETUP1_PAGE3::~SETUP1_PAGE3() = default;

void SETUP1_PAGE3::show(const setup::SetupForm &form)
{
    const QList<SLESTANDARD *> fields = weightFields(this);
    // weightKeys must supply at least kWeightCount controls, as the index is used on both lists.
    for (int i = 0; i < setup::kWeightCount; ++i)
        fields[i]->setText(form.weights[i]);
}

void SETUP1_PAGE3::read(setup::SetupForm &form) const
{
    // The cast is needed because weightFields takes a non-const page; the controls are only read.
    const QList<SLESTANDARD *> fields = weightFields(const_cast<SETUP1_PAGE3 *>(this));
    for (int i = 0; i < setup::kWeightCount; ++i)
        form.weights[i] = fields[i]->text().trimmed();
}

// --- page "Sprachniveau"

SETUP1_PAGE4::SETUP1_PAGE4(QWidget *owner) : QWidget(owner), mUi(std::make_unique<Ui::SETUP1_PAGE4>())
{
    mUi->setupUi(this);
}

SETUP1_PAGE4::~SETUP1_PAGE4() = default;

void SETUP1_PAGE4::show(const setup::SetupForm &form)
{
    const QList<QLineEdit *> fields = levelFields(this);
    for (int i = 0; i < setup::kLevelCount; ++i)
        fields[i]->setText(form.levels[i]);
}

void SETUP1_PAGE4::read(setup::SetupForm &form) const
{
    const QList<QLineEdit *> fields = levelFields(const_cast<SETUP1_PAGE4 *>(this));
    // Unlike the weights, the levels are kept with their surrounding spaces.
    for (int i = 0; i < setup::kLevelCount; ++i)
        form.levels[i] = fields[i]->text();
}

// --- page "Startbildschim"

SETUP1_PAGE5::SETUP1_PAGE5(QWidget *owner) : QWidget(owner), mUi(std::make_unique<Ui::SETUP1_PAGE5>())
{
    mUi->setupUi(this);
    mUi->CMBFARBEN->addItems(GETVORGABEN());
    mUi->CMBFARBEN->setMaxVisibleItems(setup::kSchemeCount);
    // activated fires only when the user picks an entry, not on setCurrentIndex, so loading the
    // stored scheme starts no preview.
    connect(mUi->CMBFARBEN, &QComboBox::activated, this, [this](int position) { emit schemeChosen(position); });
}

SETUP1_PAGE5::~SETUP1_PAGE5() = default;

// The names keep the order of schemeNames, because the position in the box serves as the scheme
// number.
QStringList SETUP1_PAGE5::GETVORGABEN()
{
    QStringList names;
    for (const char *name : setup::schemeNames())
        names.append(QString::fromUtf8(name));
    return names;
}

// Gives -1 while no entry is selected.
int SETUP1_PAGE5::STARTBILDSCHIRM() const
{
    return mUi->CMBFARBEN->currentIndex();
}

void SETUP1_PAGE5::setSTARTBILDSCHIRM(int scheme)
{
    // A number outside 0 to kSchemeCount - 1 clears the selection, so kSchemeCount itself already
    // gives -1.
    mUi->CMBFARBEN->setCurrentIndex(scheme >= 0 && scheme < setup::kSchemeCount ? scheme : -1);
}

// --- the dialog

SETUP::SETUP(QWidget *owner, SetupServices services)
    : QDialog(owner), mUi(std::make_unique<Ui::SETUP_VO>()), mServices(std::move(services))
{
    mUi->setupUi(this);
    mPage1 = new SETUP_PAGE1(this, mServices.environment);
    mPage1->setObjectName(QStringLiteral("SETUP_PAGE1"));
    mPage2 = new SETUP1_PAGE2(this);
    mPage2->setObjectName(QStringLiteral("SETUP1_PAGE2"));
    mPage3 = new SETUP1_PAGE3(this);
    mPage3->setObjectName(QStringLiteral("SETUP1_PAGE3"));
    mPage4 = new SETUP1_PAGE4(this);
    mPage4->setObjectName(QStringLiteral("SETUP1_PAGE4"));
    mPage5 = new SETUP1_PAGE5(this);
    mPage5->setObjectName(QStringLiteral("SETUP1_PAGE5"));
    mUi->TABCONTROL->addTab(mPage1, QStringLiteral("Optionen"));
    mUi->TABCONTROL->addTab(mPage2, QStringLiteral("Zeugnis"));
    mUi->TABCONTROL->addTab(mPage3, QStringLiteral("Notengewichtung"));
    mUi->TABCONTROL->addTab(mPage4, QStringLiteral("Sprachniveau"));
    mUi->TABCONTROL->addTab(mPage5, QStringLiteral("Startbildschim"));
    mUi->TABCONTROL->setCurrentIndex(0);

    // Kept for the life of the dialog: PSHOK starts from this form and hands the loaded state to
    // saveSetup.
    mLoaded = setup::loadSetup(mServices.sharedIni, mServices.dareViIni);
    mPage1->show(mLoaded.form);
    mPage2->show(mLoaded.form);
    mPage3->show(mLoaded.form);
    mPage4->show(mLoaded.form);
    mPage5->setSTARTBILDSCHIRM(mLoaded.form.startScheme);
    SETHIGHLIGHT(*mUi->TABCONTROL, mPage1->objectName());

    // Connected after the tabs are built and filled, so tabChanged runs for later page changes
    // only; the first page was highlighted above.
    connect(mUi->TABCONTROL, &QTabWidget::currentChanged, this, &SETUP::tabChanged);
    connect(mPage5, &SETUP1_PAGE5::schemeChosen, this, &SETUP::previewScheme);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &SETUP::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &SETUP::PSHCANCEL);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &SETUP::PSHHILFE);
}

SETUP::~SETUP() = default;

void SETUP::tabChanged(int index)
{
    // mCurrentTab still holds the page being left, whose highlight must go before the index is
    // overwritten.
    if (QWidget *left = mUi->TABCONTROL->widget(mCurrentTab))
        SETHIGHLIGHT(*mUi->TABCONTROL, left->objectName(), false);
    mCurrentTab = index;
    if (QWidget *page = mUi->TABCONTROL->widget(index))
        SETHIGHLIGHT(*mUi->TABCONTROL, page->objectName());
    if (mUi->TABCONTROL->widget(index) == mPage2)
        mPage2->ANZEIGE();
}

void SETUP::previewScheme(int scheme)
{
    mPreviewed = true;
    if (mServices.preview)
        mServices.preview(scheme);
}

// Puts the stored scheme back after a preview. Clearing mPreviewed makes a second call do nothing,
// which matters because closing the window can lead here twice.
void SETUP::undoPreview()
{
    if (!mPreviewed || !mServices.preview)
        return;
    mPreviewed = false;
    // The ini is read afresh; the box already shows the previewed scheme and cannot supply the old
    // one.
    mServices.preview(int(INIFILE(mServices.sharedIni).GETINT(QStringLiteral("Setup"), QStringLiteral("Startbildschirm"))));
}

void SETUP::PSHOK()
{
    // Starting from the loaded form carries over members that no page reads, such as
    // showCheckComplete.
    setup::SetupForm form = mLoaded.form;
    mPage1->read(form);
    mPage2->read(form);
    mPage3->read(form);
    mPage4->read(form);
    form.startScheme = mPage5->STARTBILDSCHIRM();
    setup::saveSetup(mLoaded, form, mServices.sharedIni, mServices.dareViIni, mServices.store);
    // Runs after saveSetup, so the check comes when the new settings have been handed over.
    if (mServices.checkJahr)
        mServices.checkJahr();
    // Set before done, so that a close event caused by closing neither undoes the scheme just
    // saved nor replaces kSaved.
    mDone = true;
    done(kSaved);
}

void SETUP::PSHCANCEL()
{
    undoPreview();
    mDone = true;
    done(kCancelled);
}

// Escape takes the cancel path too, so the preview is undone and the result is kCancelled rather
// than 0.
void SETUP::reject()
{
    PSHCANCEL();
}

void SETUP::closeEvent(QCloseEvent *event)
{
    // Covers closing by the window itself. QDialog::closeEvent then calls reject on a visible
    // dialog and so reaches PSHCANCEL, whose undoPreview finds mPreviewed already cleared. After
    // OK or cancel mDone is set and the result stays as it is.
    if (!mDone) {
        undoPreview();
        mDone = true;
        setResult(kCancelled);
    }
    QDialog::closeEvent(event);
}

void SETUP::PSHHILFE()
{
    if (mServices.openHelp)
        mServices.openHelp(QStringLiteral("Einstellungen"));
}

void SETUP::PSHPROXY()
{
    mPage1->PSHPROXY(mServices.fixedProxy);
}
