// The popup calculator "Calculator": a small modal pocket calculator that a
// numeric field opens. "SAVE/EXIT" hands the display back (SEXPORT), "QUIT",
// Esc and the close box leave the field as it was. It evaluates strictly from
// left to right; a division by zero shows "Error".
#pragma once

#include "ui/core/calculator.h"

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;

class POPUPCALC;

// The display: typed digits go in, operator keys go to the calculator.
class CALCSINGLELINEEDIT : public QLineEdit {
    Q_OBJECT
public:
    CALCSINGLELINEEDIT(POPUPCALC *calc, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    POPUPCALC *mCalc;
};

class POPUPCALC : public QDialog {
    Q_OBJECT
public:
    // initialValue: the field's number as text with "." as decimal point.
    POPUPCALC(QWidget *owner, const QString &initialValue);

    // After the dialog has ended: the display if "SAVE/EXIT" ended it, else empty.
    QString SEXPORT() const { return mExport; }
    CalcEngine &engine() { return mEngine; }
    QLineEdit *display() const { return mDisplay; }
    QString memoryText() const;
    // The key with that caption ("7", "+", "SAVE/EXIT", ...); nullptr if none.
    QPushButton *key(const QString &caption) const;

    // One operation on the display (operator character, "=" for Enter).
    void DOOPERATION(QChar op);
    void AUTOCLEAR();

public slots:
    void SAVEEXITBUTTON();
    void QUITBUTTON();

private:
    void refresh();
    void syncFromDisplay();
    void editChanged();
    QPushButton *addKey(const QString &caption, const QString &name, int row, int column, int rowSpan,
                        int columnSpan, std::function<void()> action);

    CalcEngine mEngine;
    QString mExport;
    CALCSINGLELINEEDIT *mDisplay;
    QLabel *mMemory;
    bool mNormalising = false;
};
