// The small dialogs of the oral exam plan: the start-date query
// (DLGDATEPICKER, GETDATEFROMUSER), the two-digit number query
// (DLGNUMERICINPUT, USERNUMERICQUERY) and the list choice of the printouts
// (DLGPRUEFPLANGETFROMLIST).
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>

class QLineEdit;

namespace Ui {
class DLGDATEPICKER_VO;
class DLGPRUEFPLANGETFROMLIST_VO;
}

class DLGDATEPICKER : public QDialog {
    Q_OBJECT
public:
    explicit DLGDATEPICKER(QWidget *owner);
    ~DLGDATEPICKER() override;
    bool OK() const { return mOk; }
    QDate DATUM() const { return mDate; }
    Ui::DLGDATEPICKER_VO *ui() const { return mUi.get(); }

public slots:
    void PBOK();

private:
    std::unique_ptr<Ui::DLGDATEPICKER_VO> mUi;
    bool mOk = false;
    QDate mDate;
};

// The chosen date, or a null date when the dialog was closed otherwise.
QDate GETDATEFROMUSER(QWidget *owner);

class DLGNUMERICINPUT : public QDialog {
    Q_OBJECT
public:
    DLGNUMERICINPUT(QWidget *owner, const QString &caption, const QString &prompt, const QString &value);
    QLineEdit *edit() const { return mEdit; }

private:
    QLineEdit *mEdit = nullptr;
};

// USERNUMERICQUERY: true after OK with value the number typed (empty: 0);
// false after Cancel with value 0. An empty caption gives the dialog the
// title of owner's window.
bool USERNUMERICQUERY(const QString &caption, const QString &prompt, int &value, QWidget *owner);

class DLGPRUEFPLANGETFROMLIST : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    explicit DLGPRUEFPLANGETFROMLIST(QWidget *owner);
    ~DLGPRUEFPLANGETFROMLIST() override;
    // Fills the list with {display text, value} pairs, the first current.
    void SETAUSWAHL(const QList<QPair<QString, QString>> &entries);
    QString AUSWAHL() const;
    Ui::DLGPRUEFPLANGETFROMLIST_VO *ui() const { return mUi.get(); }

public slots:
    void PSHOK() { done(kOk); }
    void PSHCANCEL() { done(kCancel); }

protected:
    void reject() override { done(kCancel); }

private:
    std::unique_ptr<Ui::DLGPRUEFPLANGETFROMLIST_VO> mUi;
    QList<QPair<QString, QString>> mEntries;
};
