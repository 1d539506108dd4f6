// DLGKLASSE: the class choice "Klasse auswählen". Lists the class list
// (KLASSENLISTE as it stands when the dialog is built) in the sorted order
// of a list box, the first entry selected. RESULT is 1 after "&OK", Enter
// or a double click, 2 after "&Abbruch", the close box or Escape; ERGEBNIS
// is the selected entry exactly as listed (a padded class name or "ALLE").
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class DLGKLASSE_VO;
}

class DLGKLASSE : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit DLGKLASSE(QWidget *owner);
    // The same over a given class list (tests, callers with their own list).
    DLGKLASSE(QWidget *owner, const QStringList &classList);
    ~DLGKLASSE() override;

    // Runs the dialog modally; returns RESULT.
    int Show();
    int RESULT() const { return mResult; }
    QString ERGEBNIS() const { return mChoice; }

    // The list box's order: German order without regard to letter case.
    static QStringList sortedEntries(const QStringList &classList);

    void done(int result) override;

public slots:
    void PSHOK();
    void PSHCANCEL();
    void reject() override;

private:
    std::unique_ptr<Ui::DLGKLASSE_VO> mUi;
    int mResult = kCancel;
    QString mChoice;
};
