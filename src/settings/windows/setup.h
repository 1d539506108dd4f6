// SETUP: the settings dialog with its five pages "Optionen", "Zeugnis",
// "Notengewichtung", "Sprachniveau" and "Startbildschim". The pages only
// show a setup::SetupForm (settings/model/setupsettings.h), which the
// dialog loads when it opens and hands to saveSetup at OK.
//
// Ways of closing: "&OK" writes every setting, asks the shell for its
// certificate-date check and closes with 1; "&Abbruch", Escape and the
// close box write nothing and close with 2. The only effect before OK is
// the background preview of the page "Startbildschim"; every way but OK
// paints the stored scheme again.
#pragma once

#include "settings/model/setupsettings.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class SETUP_VO;
class SETUP_PAGE1;
class SETUP1_PAGE2;
class SETUP1_PAGE3;
class SETUP1_PAGE4;
class SETUP1_PAGE5;
}

// What the dialog needs from around it; the program fills it from the
// shell, tests with fakes.
struct SetupServices {
    QString sharedIni;                     // QVPW_HS.INI of the data folder
    QString dareViIni;                     // DARE_VI.INI of the per-machine folder
    std::function<void(int)> preview;      // SHELLWITHTEXTUREDBITMAP2_SETUP
    std::function<void()> checkJahr;       // the shell's CHECKJAHR
    std::function<void(const QString &)> openHelp;
    setup::StoreWriter store;              // SETGLOBAL
    setup::Environment environment = setup::processEnvironment;
    QString fixedProxy;                    // the installation's proxy of PSHPROXY
};

// Page "Optionen".
class SETUP_PAGE1 : public QWidget {
    Q_OBJECT
public:
    SETUP_PAGE1(QWidget *owner, setup::Environment environment);
    ~SETUP_PAGE1() override;
    void show(const setup::SetupForm &form);
    void read(setup::SetupForm &form) const;
    // Makes CHKCOMPLETE visible.
    void SHOWCHECK();
    // "System-Proxy": takes the system's proxy (see setup::takeSystemProxy).
    void PSHIEPROXY();
    // The installation's fixed proxy; no control calls it.
    void PSHPROXY(const QString &fixedProxy);

private:
    std::unique_ptr<Ui::SETUP_PAGE1> mUi;
    setup::Environment mEnvironment;
};

// Page "Zeugnis".
class SETUP1_PAGE2 : public QWidget {
    Q_OBJECT
public:
    explicit SETUP1_PAGE2(QWidget *owner);
    ~SETUP1_PAGE2() override;
    void show(const setup::SetupForm &form);
    void read(setup::SetupForm &form) const;
    // Puts the keyboard focus into the first school-name line.
    void ANZEIGE();
    // Writes the two name lines as typed into sharedIni and opens the
    // school-name font dialog; no control calls it.
    void PSHSCHRIFT(const QString &sharedIni);

private:
    std::unique_ptr<Ui::SETUP1_PAGE2> mUi;
};

// Page "Notengewichtung".
class SETUP1_PAGE3 : public QWidget {
    Q_OBJECT
public:
    explicit SETUP1_PAGE3(QWidget *owner);
    ~SETUP1_PAGE3() override;
    void show(const setup::SetupForm &form);
    void read(setup::SetupForm &form) const;

private:
    std::unique_ptr<Ui::SETUP1_PAGE3> mUi;
};

// Page "Sprachniveau".
class SETUP1_PAGE4 : public QWidget {
    Q_OBJECT
public:
    explicit SETUP1_PAGE4(QWidget *owner);
    ~SETUP1_PAGE4() override;
    void show(const setup::SetupForm &form);
    void read(setup::SetupForm &form) const;

private:
    std::unique_ptr<Ui::SETUP1_PAGE4> mUi;
};

// Page "Startbildschim".
class SETUP1_PAGE5 : public QWidget {
    Q_OBJECT
public:
    explicit SETUP1_PAGE5(QWidget *owner);
    ~SETUP1_PAGE5() override;
    // The scheme names in list order.
    static QStringList GETVORGABEN();
    // The selected scheme; -1 for no selection.
    int STARTBILDSCHIRM() const;
    void setSTARTBILDSCHIRM(int scheme);

signals:
    // The user chose another scheme (LISTBOXSELECT).
    void schemeChosen(int scheme);

private:
    std::unique_ptr<Ui::SETUP1_PAGE5> mUi;
};

class SETUP : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSaved = 1;
    static constexpr int kCancelled = 2;

    // Loads every value at once; the caller shows the dialog modally.
    SETUP(QWidget *owner, SetupServices services);
    ~SETUP() override;

    SETUP_PAGE1 *page1() const { return mPage1; }
    SETUP1_PAGE2 *page2() const { return mPage2; }
    SETUP1_PAGE5 *page5() const { return mPage5; }

public slots:
    void PSHOK();
    void PSHCANCEL();
    void PSHHILFE();
    void reject() override;
    // The fixed proxy of the installation into the proxy field.
    void PSHPROXY();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // TABSELECTIONCHANGING and TABSELECT.
    void tabChanged(int index);
    void previewScheme(int scheme);
    // Paints the stored scheme again after a preview.
    void undoPreview();

    std::unique_ptr<Ui::SETUP_VO> mUi;
    SetupServices mServices;
    setup::LoadedSetup mLoaded;
    SETUP_PAGE1 *mPage1 = nullptr;
    SETUP1_PAGE2 *mPage2 = nullptr;
    SETUP1_PAGE3 *mPage3 = nullptr;
    SETUP1_PAGE4 *mPage4 = nullptr;
    SETUP1_PAGE5 *mPage5 = nullptr;
    int mCurrentTab = 0;
    bool mPreviewed = false;
    bool mDone = false;
};
