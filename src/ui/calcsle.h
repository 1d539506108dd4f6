// Number fields with a calculator: CALCSLE opens the popup calculator on a
// double click or from its context menu and takes the result as its value;
// INLINECALCSLE also evaluates a calculation typed straight into the field
// (1 2 + 5 Enter shows 17). The PB variants add the in-field button.
#pragma once

#include "ui/core/calculator.h"
#include "ui/rightsle.h"

#include <QMenu>

class CALCSLECONTEXTMENU : public QMenu {
    Q_OBJECT
public:
    explicit CALCSLECONTEXTMENU(QWidget *owner);
    QAction *calculatorAction() const { return mCalculator; }

private:
    QAction *mCalculator;
};

class CALCSLE : public RIGHTSLE {
    Q_OBJECT
public:
    explicit CALCSLE(QWidget *owner = nullptr);

protected:
    bool opensCalculator() const;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool handleCommand(int id) override;
};

class PBCALCSLE : public CALCSLE {
    Q_OBJECT
public:
    explicit PBCALCSLE(QWidget *owner = nullptr);
};

class INLINECALCSLE : public CALCSLE {
    Q_OBJECT
public:
    explicit INLINECALCSLE(QWidget *owner = nullptr);

    bool PROCESSENTER() override;
    const CalcEngine &calculator() const { return mCalc; }
    bool LENTEREVALUATED = false;
    bool LKEYSINCEFOCUS = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void DOOPERATION(QChar op);
    void AUTOCLEAR();
    void focusChanged();

    CalcEngine mCalc;
};

class PBINLINECALCSLE : public INLINECALCSLE {
    Q_OBJECT
public:
    explicit PBINLINECALCSLE(QWidget *owner = nullptr);
};
