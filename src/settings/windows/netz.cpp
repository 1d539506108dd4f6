/*
 * Lets the user enter a data folder on one page and a new network folder on the other, and leaves
 * the decision on both to the netz functions. The pages hold only their text field and buttons;
 * the dialog collects both paths on OK, shows them again as netz::PSHOK left them, and closes if
 * told to. Folder chooser, help and file access come in through NetzServices.
 */
#include "netz.h"

#include "ui_netz_vo.h"
#include "ui_netztabcontrol_page1.h"
#include "ui_netztabcontrol_page2.h"

#include "ui/guiadditions.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QPushButton>

// The page keeps a reference to services, not a copy, so the caller's struct must live as long as
// the page uses it.
NETZTABCONTROL_PAGE1::NETZTABCONTROL_PAGE1(QWidget *owner, const NetzServices &services)
    : QWidget(owner), mUi(std::make_unique<Ui::NETZTABCONTROL_PAGE1>()), mServices(services)
{
    mUi->setupUi(this);
    connect(mUi->PSHPFAD, &QPushButton::clicked, this, &NETZTABCONTROL_PAGE1::PSHPFAD);
    connect(mUi->PSHTEST, &QPushButton::clicked, this, &NETZTABCONTROL_PAGE1::PSHTEST);
}

NETZTABCONTROL_PAGE1::~NETZTABCONTROL_PAGE1() = default;

QString NETZTABCONTROL_PAGE1::PFADNETZ() const
{
    return mUi->SLEPFADNETZ->text();
}

void NETZTABCONTROL_PAGE1::setPFADNETZ(const QString &path)
{
    mUi->SLEPFADNETZ->setText(path);
}

void NETZTABCONTROL_PAGE1::PSHPFAD()
{
    // An empty choice (cancelled, or no chooser installed) empties the field and bypasses
    // withSlash.
    const QString chosen = mServices.chooseFolder ? mServices.chooseFolder(this).trimmed() : QString();
    setPFADNETZ(chosen.isEmpty() ? QString() : netz::withSlash(chosen));
    if (netz::isUncPath(chosen)) {
        UserInterface::current().warning(
            QStringLiteral("Hinweis"), QStringLiteral("QV-Prüf-HS hat festgestellt, dass als Datenpfad\r\nein UNC-Pfad "
                                                      "angegeben ist.\r\nDies wird nicht unterstützt!"));
        // The refused path was already in the field while the warning was up; the old data folder
        // now replaces it.
        setPFADNETZ(mServices.context.oldDataFolder);
    }
}

void NETZTABCONTROL_PAGE1::PSHTEST()
{
    // Without a file system in the context the test runs on the real one.
    netz::PSHTEST(PFADNETZ(), mServices.context.files ? *mServices.context.files : netz::realFileSystem());
    mUi->SLEPFADNETZ->setFocus();
}

NETZTABCONTROL_PAGE2::NETZTABCONTROL_PAGE2(QWidget *owner, const NetzServices &services)
    : QWidget(owner), mUi(std::make_unique<Ui::NETZTABCONTROL_PAGE2>()), mServices(services)
{
    mUi->setupUi(this);
    connect(mUi->PSHPFADSERVER, &QPushButton::clicked, this, &NETZTABCONTROL_PAGE2::PSHPFADSERVER);
}

NETZTABCONTROL_PAGE2::~NETZTABCONTROL_PAGE2() = default;

QString NETZTABCONTROL_PAGE2::PFADSERVER() const
{
    return mUi->SLESERVERPFAD->text();
}

void NETZTABCONTROL_PAGE2::setPFADSERVER(const QString &path)
{
    mUi->SLESERVERPFAD->setText(path);
}

void NETZTABCONTROL_PAGE2::PSHPFADSERVER()
{
    // The UNC test of this page is OK's.
    setPFADSERVER(mServices.chooseFolder ? mServices.chooseFolder(this).trimmed() : QString());
}

NETZ::NETZ(QWidget *owner, NetzServices services)
    : QDialog(owner), mUi(std::make_unique<Ui::NETZ_VO>()), mServices(std::move(services))
{
    mUi->setupUi(this);
    // Both pages must get the member mServices: the parameter has been moved from and ends with
    // the constructor.
    mPage1 = new NETZTABCONTROL_PAGE1(this, mServices);
    mPage1->setObjectName(QStringLiteral("NETZTABCONTROL_PAGE1"));
    mPage2 = new NETZTABCONTROL_PAGE2(this, mServices);
    mPage2->setObjectName(QStringLiteral("NETZTABCONTROL_PAGE2"));
    mUi->NETZTABCONTROL->addTab(mPage1, QStringLiteral("Datenpfad ändern"));
    mUi->NETZTABCONTROL->addTab(mPage2, QStringLiteral("Netzverzeichnis einrichten"));
    mUi->NETZTABCONTROL->setCurrentIndex(0);
    mPage1->setPFADNETZ(INIFILE(mServices.context.perMachineIni)
                            .GETSTRING(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis")));
    // The signal is connected only below, so building the tabs does not run tabChanged and the
    // first highlight is set by hand.
    SETHIGHLIGHT(*mUi->NETZTABCONTROL, mPage1->objectName());
    connect(mUi->NETZTABCONTROL, &QTabWidget::currentChanged, this, &NETZ::tabChanged);
    connect(mUi->PSHOK, &QPushButton::clicked, this, &NETZ::PSHOK);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &NETZ::PSHCANCEL);
    connect(mUi->PSHHILFE, &QPushButton::clicked, this, &NETZ::PSHHILFE);
}

NETZ::~NETZ() = default;

void NETZ::tabChanged(int index)
{
    // mCurrentTab still names the page being left; it has to be used before it takes the new
    // index.
    if (QWidget *left = mUi->NETZTABCONTROL->widget(mCurrentTab))
        SETHIGHLIGHT(*mUi->NETZTABCONTROL, left->objectName(), false);
    mCurrentTab = index;
    if (QWidget *page = mUi->NETZTABCONTROL->widget(index))
        SETHIGHLIGHT(*mUi->NETZTABCONTROL, page->objectName());
}

void NETZ::PSHOK()
{
    // netz::PSHOK works on this copy of the texts; writing it back makes its changes visible, also
    // when the dialog stays open.
    netz::Fields fields{mPage1->PFADNETZ(), mPage2->PFADSERVER()};
    const netz::After after = netz::PSHOK(fields, mServices.context);
    mPage1->setPFADNETZ(fields.page1);
    mPage2->setPFADSERVER(fields.page2);
    if (after == netz::After::Close)
        done(QDialog::Accepted);
}

void NETZ::PSHCANCEL()
{
    // The dialog closes first, so the message appears after it has gone.
    done(QDialog::Rejected);
    UserInterface::current().information(QStringLiteral("Hinweis"),
                                         QStringLiteral("Es wurden keine Einstellungen gespeichert!"));
}

// Escape and the window's close command arrive here and so show the same message as the cancel
// button.
void NETZ::reject()
{
    PSHCANCEL();
}

void NETZ::PSHHILFE()
{
    if (mServices.openHelp)
        mServices.openHelp(QStringLiteral("Vernetzung"));
}
