// DLGSHOWPATCHES: the change history BitteLesen.txt of the update folder
// (Windows-1252), read-only and unwrapped, with "Drucken".
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace Ui {
class DLGSHOWPATCHES_VO;
}

class DLGSHOWPATCHES : public QDialog {
    Q_OBJECT
public:
    // updateFolder: the data folder's "Update/"; print: how the lines are
    // printed (printLines on the default printer unless replaced).
    DLGSHOWPATCHES(QWidget *owner, const QString &updateFolder,
                   std::function<void(const QStringList &lines, const QString &title)> print = {});
    ~DLGSHOWPATCHES() override;

    QStringList lines() const;

    // Prints lines under title through report::RPTBITTELESEN on printer (the
    // system's default printer when null). Says so, and prints nothing, when
    // no printer is set up, and says why when the print fails (a page too
    // short for a single line below the header). True when printed.
    static bool printLines(const QStringList &lines, const QString &title, QPrinter *printer = nullptr);

private:
    void PSHPRINT();
    std::unique_ptr<Ui::DLGSHOWPATCHES_VO> mUi;
    std::function<void(const QStringList &, const QString &)> mPrint;
};
