// The frame the four value-and-scope dialogs share (DLGFREMD, DLGWAHLPFLICHT,
// DLGPROFILFACH, DLGRELUNT2): the scope group RBGPUPIL, OK and "Abbrechen",
// the rule that enables OK and the result protocol. The choice itself lives
// in masterdata::ScopeChoice; this class only connects the controls to it.
//
// Result: kOk after OK, kCancel after "Abbrechen", kClosed for the close box
// or Escape. The properties keep answering after the dialog has closed.
#pragma once

#include "masterdata/scopechoice.h"

#include <QDialog>

class QAbstractButton;
class QListWidget;
class QPushButton;

class ScopeDialogBase : public QDialog {
    Q_OBJECT
public:
    enum Result { kClosed = 0, kOk = 1, kCancel = 2 };

    // Scope code "1" to "4" (masterdata::kNoChoice before a choice).
    QString PUPIL() const { return mChoice.scope(); }
    const masterdata::ScopeChoice &choice() const { return mChoice; }

public slots:
    void PSHOK();
    void PSHCANCEL();

protected:
    ScopeDialogBase(QWidget *owner, masterdata::ScopeDialog kind);
    // Called after setupUi: gives every radio button its code, clears the
    // choice and connects the buttons (and the religion list).
    void prepare();
    virtual void BUTTONCLICK(QAbstractButton *button);
    virtual void LISTBOXCLICK();

    masterdata::ScopeChoice mChoice;

private:
    void updateOk();
    QPushButton *mOk = nullptr;
    QListWidget *mList = nullptr;
};
