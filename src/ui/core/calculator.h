// The pocket calculator behind the popup calculator and the inline
// calculator field: strictly left to right, one pending operator, no
// precedence; "Error" on a division by zero or a result beyond fifteen nines.
// The display text is the working number: keys append to it, operations read
// it and write their result into it.
#pragma once

#include <QString>

#include <functional>

class CalcEngine {
public:
    // The popup calculator's engine (display written with "." as decimal point).
    CalcEngine();

    // The inline field's engine: it works on the field's own text, reads it with
    // the formatted number parse and writes results with the application's
    // decimal separator; "=" hands the result through setField and setValue.
    struct InlineHooks {
        std::function<QString(const QString &)> setField;  // formats a result text as the field shows it
        std::function<void(double)> setValue;              // the field's value and change flag
    };
    explicit CalcEngine(InlineHooks hooks);

    // Resets the calculation; the memory stays. The popup's display becomes "0.0".
    void INITCALC();
    // Starts a new number unless one is being typed (and leaves the error state).
    void AUTOCLEAR();
    // One operation: "C"/"c" clear, "S" square root, "I" reciprocal, "^", "%",
    // "*", "+", "/", "-", "=", or an empty character for none.
    void DOOPERATION(QChar op);
    // Number to display text: at most 18 characters, trailing zeros dropped (a
    // whole number keeps its point: "7."), "Error" in the error state.
    QString FLOATTOSTRING(double x);
    // Display text to number; 0 in the error state or for a text that is no number.
    double STRINGTOFLOAT(const QString &text);
    // a / b; a zero divisor sets the error state and gives 0.
    double MYDIV(double a, double b);

    // The keys of the popup.
    void digitKey(QChar digit);
    void dotKey();
    void plusMinusKey();
    void BCLEAR();
    void BCLEARENTRY();
    void BMEMPLUS();
    void BMEMMINUS();
    void BMEMTIMES();
    void BMEMCLEAR();
    void BMEMRECALL();
    // "SAVE/EXIT": completes a pending operator and returns the display text.
    QString saveExit();

    // Normalises a display text after a change: the point typed last wins, a
    // leading point gets a "0", a leading "00" loses one zero. caret is adjusted.
    // Returns true when the leading-point rule ran (the caller then ends the entry).
    static bool normaliseDisplay(QString &text, int &caret);

    QString display;
    QString memoryLine = QStringLiteral("Memory Contents");
    double FOPERAND1 = 0;
    double FOPERAND2 = 0;
    double FRESULT = 0;
    QChar CPENDINGOP = QLatin1Char('+');
    bool LINENTRY = false;
    int NSTATE = 1;
    double FMEMORY = 0;
    bool LERROR = false;
    int defaultDecimals = 0;

private:
    double apply(double a, QChar op, double b);
    void show(double x);
    void equals();
    void memoryChanged();

    bool mInline = false;
    InlineHooks mHooks;
};
