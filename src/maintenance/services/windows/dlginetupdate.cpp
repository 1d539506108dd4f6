#include "dlginetupdate.h"
#include "ui_dlginetupdate_vo.h"

#include "maintenance/services/myhttp.h"

#include "platform/system/userinterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

DLGINETUPDATE::DLGINETUPDATE(QWidget *owner)
    : QDialog(owner), mUi(std::make_unique<Ui::DLGINETUPDATE_VO>()),
      mInfo([this](const QString &line) { ADDPROTOKOLL(line); })
{
    mUi->setupUi(this);
    // A caption bar without a close box: the wizard ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mUi->CUSTITEL->setICONSIZE(QSize(32, 32));
    mUi->CUSTITEL->setICON(ICOWIZ());
    setBand(QStringLiteral("Willkommen zum Update-Assistenten"),
            QStringLiteral("Dieser Assistent unterstützt Sie bei der Suche nach neuen Versionen Ihrer Software im "
                           "Internet. Der Assistent wird im ersten Schritt eine Internetverbindung herstellen und prüfen "
                           "ob eine neue Version Ihrer Software vorliegt. Betätigen Sie jetzt die Schaltfläche START um "
                           "die Suche zu starten."));
    mUi->PSHNEXT->setText(QStringLiteral("&Start"));
    showProgress(false);
    mUi->MLEVERSINFO->hide();
    mUi->TXTSTEP->clear();
    connect(mUi->PSHNEXT, &QPushButton::clicked, this, &DLGINETUPDATE::PSHNEXT);
    connect(mUi->PSHCANCEL, &QPushButton::clicked, this, &DLGINETUPDATE::PSHCANCEL);
}

DLGINETUPDATE::~DLGINETUPDATE() = default;

void DLGINETUPDATE::setBand(const QString &caption, const QString &text)
{
    mUi->CUSTITEL->setMYCAPTION(caption);
    mUi->CUSTITEL->setCTEXT(text);
    mUi->CUSTITEL->REFRESH();
}

void DLGINETUPDATE::showProgress(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(mUi->PGBPROGRESS), static_cast<QWidget *>(mUi->PGBTOTAL),
                       static_cast<QWidget *>(mUi->TXTPROGRESS), static_cast<QWidget *>(mUi->TXTTOTAL),
                       static_cast<QWidget *>(mUi->TXTSTATE)})
        w->setVisible(on);
}

void DLGINETUPDATE::failure(const QString &title, const QString &text)
{
    UserInterface::current().warning(title, text);
}

void DLGINETUPDATE::ADDPROTOKOLL(const QString &text)
{
    mUi->TXTSTEP->setText(text);
    QCoreApplication::processEvents();
}

void DLGINETUPDATE::BYTECOUNTER(qint64 bytes)
{
    mReceived += quint64(qMax<qint64>(0, bytes));
    if (!mUi->PGBTOTAL->isHidden() && mInfo.TOTALFILESIZE > 0)
        mUi->PGBTOTAL->setValue(int(qMin<quint64>(100, mReceived * 100 / mInfo.TOTALFILESIZE)));
}

void DLGINETUPDATE::PSHNEXT()
{
    if (mRunning)
        return;
    mRunning = true;
    bool ok = false;
    switch (mStep) {
    case 1: ok = STEP1(); break;
    case 2: ok = STEP2(); break;
    default: ok = STEP3(); break;
    }
    mRunning = false;
    if (ok) {
        if (++mStep > 3)
            done(1);
    } else {
        PSHCANCEL();
    }
}

void DLGINETUPDATE::reject()
{
    PSHCANCEL();
}

void DLGINETUPDATE::PSHCANCEL()
{
    if (mTransfer) {
        if (UserInterface::current().question(QStringLiteral("Frage"),
                                              QStringLiteral("Möchten Sie die Übertragung der Dateien jetzt wirklich abbrechen ?"),
                                              UserInterface::Answer::No)
            == UserInterface::Answer::Yes)
            mCancel = true;
        return;
    }
    if (mRunning) {
        // Step 1 ends at its next look at the flag.
        mCancel = true;
        return;
    }
    if (mConnected && mHttp)
        mHttp->CLOSEREMOTE();
    mHttp.reset();
    mConnected = false;
    done(0);
}

bool DLGINETUPDATE::STEP1()
{
    QString server;
    QString folder;
    maintenance::splitUpdateAddress(CURL, server, folder);
    setBand(QStringLiteral("Übertragung der Versionsinformationen"),
            QStringLiteral("Der Assistent sucht gerade nach einer neuen Version. Bitte warten Sie bis diese Suche "
                           "abgeschlossen ist."));
    mUi->PSHNEXT->setEnabled(false);
    if (publicKey.isEmpty()) {
        UserInterface::current().information(
            QStringLiteral("Hinweis"),
            QStringLiteral("Updates können auf dieser Installation nicht geprüft werden, weil in der "
                           "Installationsdatei QVStart.ini kein Schlüssel für Updates (UpdateSchluessel) eingetragen ist."));
        return false;
    }
    if (!mHttp)
        mHttp = std::make_unique<maintenance::MYHTTP>(
            QStringLiteral("Internetupdate"), [this](int percent) { mUi->PGBPROGRESS->setValue(percent); },
            [this](qint64 bytes) { BYTECOUNTER(bytes); }, [this] { return mCancel; }, CPRGPFAD, programFolder);
    if (!mConnected) {
        if (!mHttp->CONNECTREMOTE(server)) {
            ADDPROTOKOLL(QStringLiteral("Verbindung konnte nicht hergestellt werden"));
            return false;
        }
        ADDPROTOKOLL(QStringLiteral("Verbindung hergestellt"));
        mConnected = true;
    }
    const QString version = CUPDATEPATH + QStringLiteral("version.inf");
    QFile::remove(version);
    mHttp->SETCURDIR(folder);
    ADDPROTOKOLL(QStringLiteral("Aktuelles Verzeichnis ist ") + mHttp->GETCURDIR());
    ADDPROTOKOLL(QStringLiteral("Versionsinformationen werden gelesen"));
    if (!mHttp->GETSIGNEDFILE(QStringLiteral("version.inf"), version, -1, publicKey)) {
        ADDPROTOKOLL(QStringLiteral("Versionsinformationen konnten nicht gelesen werden"));
        if (mCancel)
            return false;
        failure(QStringLiteral("Fehler"),
                QStringLiteral("Versionsinformationen konnten nicht gelesen werden!\r\n\r\nEventuell im SETUP die "
                               "Proxy-Einstell überprüfen!\r\nInternet-Zugang überprüfen!\r\n\r\n")
                    + mHttp->lastError());
        return false;
    }
    ADDPROTOKOLL(QStringLiteral("Versionsinformationen gelesen"));
    ADDPROTOKOLL(QStringLiteral("Lesen der Liste der zu übertragenden Dateien"));
    const QString list = CUPDATEPATH + QStringLiteral("filelist.inf");
    if (!mHttp->GETSIGNEDFILE(QStringLiteral("filelist.inf"), list, -1, publicKey)) {
        ADDPROTOKOLL(QStringLiteral("Dateiliste konnte nicht gelesen werden"));
        if (!mCancel)
            failure(QStringLiteral("Fehler"), QStringLiteral("Dateiliste konnte nicht gelesen werden.\r\n") + mHttp->lastError());
        return false;
    }
    ADDPROTOKOLL(QStringLiteral("Dateiliste gelesen"));
    if (mCancel || !mInfo.READFILELIST(list))
        return false;
    if (!mInfo.READUPDATEINFO(version)) {
        failure(QStringLiteral("Fehler"),
                QStringLiteral("Es konnte kein Update gefunden werden.\r\n\r\nEventuell im SETUP Einstellung zu "
                               "DARE-VI überprüfen!\r\nInternet-Zugang überprüfen!"));
        return false;
    }
    if (!mInfo.CHECKVERSION(CVERSION)) {
        UserInterface::current().information(
            QStringLiteral("Hinweis"),
            QStringLiteral("Die bei Ihnen installierte Version ") + CVERSION
                + QStringLiteral(" kann mit dem vorliegenden Update nicht aktualisiert werden.\r\n")
                + QStringLiteral("Entweder ist Ihre Version bereits aktuell oder das Update erfordert eine höhere "
                                 "Version der Software.\r\n\r\n")
                + QStringLiteral("Das Update trägt die Versionsnummer ") + mInfo.AKTVERSION
                + QStringLiteral(" und erfordert mind. eine Version ") + mInfo.NEEDVERSION);
        return false;
    }
    mUi->MLEVERSINFO->setPlainText(mInfo.VERSIONREADME);
    mUi->MLEVERSINFO->show();
    setBand(QStringLiteral("Informationen zur neuen Version"),
            QStringLiteral("Der Assistent hat die Version ") + mInfo.AKTVERSION
                + QStringLiteral(" gefunden und kann die bei Ihnen derzeit installierte Version ") + CVERSION
                + QStringLiteral(" auf diese neue Version aktualisieren. Das Update umfasst ")
                + QString::number(mInfo.FILECOUNT) + QStringLiteral(" Dateien mit einer Gesamtgröße von ca. ")
                + QString::number(mInfo.TOTALFILESIZE / 1024)
                + QStringLiteral(" kByte. Wenn Sie jetzt mit dem Download des Updates beginnen möchten, betätigen Sie "
                                 "bitte die Schaltfläche WEITER."));
    mUi->PSHNEXT->setEnabled(true);
    mUi->PSHNEXT->setText(QStringLiteral("&Weiter"));
    mUi->PSHNEXT->show();
    return true;
}

bool DLGINETUPDATE::STEP2()
{
    mUi->MLEVERSINFO->hide();
    mUi->PSHNEXT->setEnabled(false);
    setBand(QStringLiteral("Übertragung von Dateien"),
            QStringLiteral("Bitte warten Sie, während der Assistent die Dateien für das Update auf Ihren Rechner "
                           "übeträgt. Sie können diesen Vorgang jederzeit abbrechen indem Sie die Schaltfläche "
                           "ABBRECHEN betätigen. Das Update wird dann nicht fortgesetzt."));
    mTransfer = false;
    mUi->PGBPROGRESS->setRange(0, 100);
    mUi->PGBTOTAL->setRange(0, 100);
    mUi->PGBPROGRESS->setValue(0);
    mUi->PGBTOTAL->setValue(0);
    showProgress(true);
    mReceived = 0;
    const int n = int(mInfo.FILES.size());
    for (int i = 0; i < n; ++i) {
        const auto &file = mInfo.FILES[i];
        ADDPROTOKOLL(QStringLiteral("Datei ") + file.name + QStringLiteral(" wird übertragen"));
        mUi->TXTSTATE->setText(QStringLiteral("Übertrage Datei %1 von %2").arg(i + 1).arg(n));
        mTransfer = true;
        const bool ok = mHttp->GETSIGNEDFILE(file.name, CUPDATEPATH + file.name, file.bytes(), publicKey);
        mTransfer = false;
        if (ok && !mCancel) {
            ADDPROTOKOLL(QStringLiteral("Datei ") + file.name + QStringLiteral(" gelesen"));
            continue;
        }
        if (mCancel) {
            ADDPROTOKOLL(QStringLiteral("Transfer wurde abgebrochen."));
            return false;
        }
        ADDPROTOKOLL(QStringLiteral("Datei ") + file.name + QStringLiteral(" konnte nicht gelesen werden"));
        failure(QStringLiteral("Fehler"), QStringLiteral("Datei ") + file.name
                                              + QStringLiteral(" konnte nicht gelesen werden.\r\n") + mHttp->lastError());
        return false;
    }
    // Packed files of an older update scheme go after a complete pass.
    QDir folder(CUPDATEPATH);
    for (const QString &name : folder.entryList({QStringLiteral("*.pck")}, QDir::Files))
        folder.remove(name);
    showProgress(false);
    mUi->MLEVERSINFO->hide();
    mUi->TXTSTEP->hide();
    if (mCancel)
        return false;
    setBand(QStringLiteral("Übertragung abgeschlossen"),
            QStringLiteral("Die Übertragung der für das Update erforderlichen Dateien konnte erfolgreich "
                           "abgeschlossen werden. Um das Update zu installieren beenden Sie jetzt bitte Ihre Anwendung "
                           "und starten Sie diese dann neu. Das Update wird dann automatisch installiert."));
    mUi->PSHCANCEL->setEnabled(false);
    mUi->PSHNEXT->setText(QStringLiteral("&Beenden"));
    mUi->PSHNEXT->setEnabled(true);
    mUi->PSHNEXT->show();
    return true;
}
