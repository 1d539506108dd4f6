// DLGHINWEIS: a rich-text file of important hints, to be read (and printed)
// before an import. A missing or unreadable file leaves the text empty and
// the window opens all the same.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DLGHINWEIS_VO;
}
class QPrintDialog;

class DLGHINWEIS : public QDialog {
    Q_OBJECT
public:
    DLGHINWEIS(QWidget *owner, const QString &hintFile);
    ~DLGHINWEIS() override;

    QString text() const;

    // Test seam: answers the system's print dialog of "Drucken" instead of
    // running it; the hints are printed when it leaves the dialog accepted.
    static void setPrintDialogHook(std::function<void(QPrintDialog &dialog)> hook);

public slots:
    void PSHOK();
    void PSHPRINT();

private:
    std::unique_ptr<Ui::DLGHINWEIS_VO> mUi;
};
