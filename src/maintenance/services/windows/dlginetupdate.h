// DLGINETUPDATE: the internet update wizard. Step 1 fetches and reads the
// update's description and file list, step 2 downloads the listed files
// into the update folder, step 3 closes. Every file, the two description
// files included, must carry a valid signature of the installation's update
// key; a file that fails is removed and the wizard ends with a message.
// Without a key the wizard says at step 1 that updates cannot be checked.
#pragma once

#include "maintenance/services/updateinfo.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class DLGINETUPDATE_VO;
}
namespace maintenance {
class MYHTTP;
}

class DLGINETUPDATE : public QDialog {
    Q_OBJECT
public:
    explicit DLGINETUPDATE(QWidget *owner = nullptr);
    ~DLGINETUPDATE() override;

    QString CURL;         // address of the update folder on the server
    QString CUPDATEPATH;  // local update folder, ending in "/"
    QString CVERSION;     // installed version
    QString CPRGPFAD;     // folder of DARE_VI.INI (the per-machine folder)
    QString programFolder;  // second place for DARE_VI.INI
    QByteArray publicKey;   // the installation's update key (empty: none)

    bool CANCEL() const { return mCancel; }
    void BYTECOUNTER(qint64 bytes);
    void ADDPROTOKOLL(const QString &text);

    void PSHNEXT();
    void PSHCANCEL();
    bool STEP1();
    bool STEP2();
    bool STEP3() { return true; }

    int step() const { return mStep; }
    const maintenance::UPDATEINFO &info() const { return mInfo; }

protected:
    void reject() override;

private:
    void setBand(const QString &caption, const QString &text);
    void showProgress(bool on);
    void failure(const QString &title, const QString &text);

    std::unique_ptr<Ui::DLGINETUPDATE_VO> mUi;
    maintenance::UPDATEINFO mInfo;
    std::unique_ptr<maintenance::MYHTTP> mHttp;
    int mStep = 1;
    bool mConnected = false;
    bool mTransfer = false;
    bool mCancel = false;
    bool mRunning = false;
    quint64 mReceived = 0;
};
