// The progress windows of long runs. Nothing runs in the background: a long
// loop on the GUI thread calls the window once per step, and the window lets
// the waiting window messages run at that moment, so the screen repaints and
// the user can cancel with "&Abbruch" or Esc.
#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;
class QProgressBar;
class QPushButton;
class BusyAnimation;

// The program's progress window: animation, message line, percentage label,
// bar and cancel button. Callers set the caption, CANCEL and COUNT, show it,
// call UPDATE once per item and close with ENDDIALOG.
class DLGPROGRESS : public QDialog {
    Q_OBJECT
public:
    explicit DLGPROGRESS(QWidget *owner = nullptr);

    unsigned COUNT() const { return mCount; }
    // The number of steps that make 100 %; 0 shows a busy bar without percentage.
    void setCOUNT(unsigned count);
    // false disables the cancel button (Esc still cancels); true does not enable it again.
    void setCANCEL(bool allowed);
    bool PERCENT() const { return mShowPercent; }
    void setPERCENT(bool show) { mShowPercent = show; }

    // Lets waiting messages run, shows step n of COUNT and, when given, the
    // message text. Returns false once the user has cancelled.
    bool UPDATE(double n, const QString &message = QString());
    bool UPDATEBAR(double n) { return UPDATE(n); }
    // Lets waiting messages run and shows the message; the bar stays.
    bool UPDATETEXT(const QString &message);
    // Ends the window (result 99); a second call does nothing.
    void ENDDIALOG();

    bool cancelled() const { return mCancelled; }
    QString messageText() const;
    QString percentText() const;
    int barValue() const;
    QPushButton *cancelButton() const { return mCancel; }

public slots:
    void PSHCANCEL() { mCancelled = true; }

protected:
    void reject() override;  // Esc: cancels the run, the window stays
    void closeEvent(QCloseEvent *event) override;

private:
    unsigned mCount = 0;
    int mLastPercent = 0;
    bool mCancelled = false;
    bool mShowPercent = true;
    bool mEnded = false;
    BusyAnimation *mAnimation;
    QLabel *mFeedback;
    QLabel *mPercent;
    QProgressBar *mBar;
    QPushButton *mCancel;
};

// The plain progress window of the database check: caption, centred message and
// bar, set by assignment; it cannot be cancelled. Every assignment lets the
// waiting window messages run, so the window repaints during the check.
class CALLPROGRESWIN : public QDialog {
    Q_OBJECT
public:
    explicit CALLPROGRESWIN(QWidget *owner = nullptr, const QString &caption = QStringLiteral("Default Caption"),
                            const QString &message = QStringLiteral("Default Message"));

    // Sets the bar (0 ... 100, cut to that range); a value that is no number warns
    // ("Percent := STRING , or what.") and sets 0. Returns the value used.
    int setPERCENT(const QVariant &percent);
    // Sets the message; a value that is no text warns ("Message := INT , or what.")
    // and shows "No good". Returns the text used.
    QString setMESSAGE(const QVariant &message);

    int barValue() const;
    QString messageText() const;

private:
    QProgressBar *mBar;
    QLabel *mText;
};
