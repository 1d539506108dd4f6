// NETZ: the dialog "Netzfunktionen einrichten" with its pages "Datenpfad
// ändern" (adopt an existing data folder) and "Netzverzeichnis einrichten"
// (copy the data folder into a new one). The rules and the steps of OK live
// in settings/model/networkfolder.h; the dialog shows the two paths, offers
// the folder chooser and the write test, and closes as OK says.
#pragma once

#include "settings/model/networkfolder.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class NETZ_VO;
class NETZTABCONTROL_PAGE1;
class NETZTABCONTROL_PAGE2;
}

// What the dialog needs from around it.
struct NetzServices {
    netz::Context context;
    // The folder chooser (folders only); an empty text when cancelled.
    std::function<QString(QWidget *owner)> chooseFolder;
    std::function<void(const QString &keyword)> openHelp;
};

// Page "Datenpfad ändern".
class NETZTABCONTROL_PAGE1 : public QWidget {
    Q_OBJECT
public:
    NETZTABCONTROL_PAGE1(QWidget *owner, const NetzServices &services);
    ~NETZTABCONTROL_PAGE1() override;
    QString PFADNETZ() const;
    void setPFADNETZ(const QString &path);
    void PSHPFAD();
    void PSHTEST();

private:
    std::unique_ptr<Ui::NETZTABCONTROL_PAGE1> mUi;
    const NetzServices &mServices;
};

// Page "Netzverzeichnis einrichten".
class NETZTABCONTROL_PAGE2 : public QWidget {
    Q_OBJECT
public:
    NETZTABCONTROL_PAGE2(QWidget *owner, const NetzServices &services);
    ~NETZTABCONTROL_PAGE2() override;
    QString PFADSERVER() const;
    void setPFADSERVER(const QString &path);
    void PSHPFADSERVER();

private:
    std::unique_ptr<Ui::NETZTABCONTROL_PAGE2> mUi;
    const NetzServices &mServices;
};

class NETZ : public QDialog {
    Q_OBJECT
public:
    // Shows the current setting (Datenverzeichnis of ZODidar_OD.ini) on page 1.
    NETZ(QWidget *owner, NetzServices services);
    ~NETZ() override;

    NETZTABCONTROL_PAGE1 *page1() const { return mPage1; }
    NETZTABCONTROL_PAGE2 *page2() const { return mPage2; }

public slots:
    void PSHOK();
    void PSHCANCEL();
    void PSHHILFE();
    void reject() override;

private:
    void tabChanged(int index);

    std::unique_ptr<Ui::NETZ_VO> mUi;
    NetzServices mServices;
    NETZTABCONTROL_PAGE1 *mPage1 = nullptr;
    NETZTABCONTROL_PAGE2 *mPage2 = nullptr;
    int mCurrentTab = 0;
};
