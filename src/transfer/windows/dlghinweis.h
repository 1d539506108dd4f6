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
class QTextDocument;

class DLGHINWEIS : public QDialog {
    Q_OBJECT
public:
    DLGHINWEIS(QWidget *owner, const QString &hintFile);
    ~DLGHINWEIS() override;

    QString text() const;

    // How "Drucken" prints (the print dialog and printer unless replaced; tests record).
    static void setPrinter(std::function<void(QTextDocument &document, QWidget *owner)> printer);

public slots:
    void PSHOK();
    void PSHPRINT();

private:
    std::unique_ptr<Ui::DLGHINWEIS_VO> mUi;
};
