// DLGNEUAUSDRUCK: one entry of the mail-merge document list, typed in three
// steps (description, kind, file name in the texts folder). "..." chooses
// the file in the texts folder and keeps only its bare name.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class DLGNEUAUSDRUCK_VO;
}

class DLGNEUAUSDRUCK : public QDialog {
    Q_OBJECT
public:
    // help: opens the help page of a keyword (nothing when empty).
    explicit DLGNEUAUSDRUCK(QWidget *owner, std::function<void(const QString &)> help = {});
    ~DLGNEUAUSDRUCK() override;

    QString BESCHREIBUNG() const;
    void setBESCHREIBUNG(const QString &text);
    QString DATEI() const;
    void setDATEI(const QString &text);
    // The caption of the pressed kind button.
    QString ART() const;

    // The file chooser of "..."; tests put their own in its place. It gets
    // the filter pattern and the texts folder and returns the chosen path
    // (empty: none).
    using FileChooser = std::function<QString(QWidget *owner, const QString &filter, const QString &folder)>;
    static void setFileChooser(FileChooser chooser);

public slots:
    void PSHOK();
    void PSHCANCEL();
    // Escape and the close box cancel like the cancel button, with its result.
    void reject() override;
    void PSHHILFE();
    void PSHPFAD();

private:
    std::unique_ptr<Ui::DLGNEUAUSDRUCK_VO> mUi;
    std::function<void(const QString &)> mHelp;
};
