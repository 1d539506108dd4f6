// DLGSYSINFO "Systeminfo": the machine's and the program's facts, a list of
// the program's folders and a button that opens the chosen one in the
// desktop's file manager. Its placement "SystemInfo" is stored on OK only.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

namespace Ui {
class DLGSYSINFO_VO;
}

class DLGSYSINFO : public QDialog {
    Q_OBJECT
public:
    // openFolder: how a folder is shown (the desktop's file manager unless replaced).
    explicit DLGSYSINFO(QWidget *owner = nullptr, std::function<bool(const QUrl &)> openFolder = {});
    ~DLGSYSINFO() override;

private:
    void PSHOK();
    void PSHEXPLORER();

    std::unique_ptr<Ui::DLGSYSINFO_VO> mUi;
    std::function<bool(const QUrl &)> mOpenFolder;
};
