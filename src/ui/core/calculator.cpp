/*
 * Runs a calculator whose working number is the display text: the key methods edit it, DOOPERATION
 * parses it through STRINGTOFLOAT, computes and writes the result back through FLOATTOSTRING.
 * NSTATE is 1 while no operator waits for its second operand and 2 once one does; LINENTRY tells
 * whether the next digit extends the display or replaces it. While LERROR is set, parsing gives 0
 * and DOOPERATION does nothing, until AUTOCLEAR or INITCALC resets it. The inline variant differs
 * in its number format and in how equals hands over the result.
 */
#include "ui/core/calculator.h"

#include "ui/core/numberformat.h"
#include "ui/core/numberparse.h"

#include <cmath>

namespace {
const double kLimit = 999999999999999.0;
const QString kInlinePicture = QStringLiteral("999999999999999999.999999");
}  // namespace

CalcEngine::CalcEngine()
{
    INITCALC();
}

CalcEngine::CalcEngine(InlineHooks hooks) : mInline(true), mHooks(std::move(hooks))
{
    INITCALC();
}

void CalcEngine::INITCALC()
{
    FOPERAND1 = FOPERAND2 = FRESULT = 0;
    CPENDINGOP = QLatin1Char('+');
    NSTATE = 1;
    LERROR = false;
    // The inline display is left alone, because it holds the field's own text.
    if (mInline) {
        LINENTRY = true;
    } else {
        LINENTRY = false;
        display = QStringLiteral("0.0");
    }
}

void CalcEngine::AUTOCLEAR()
{
    if (!LINENTRY) {
        display.clear();
        LINENTRY = true;
        LERROR = false;
    }
}

double CalcEngine::MYDIV(double a, double b)
{
    if (b == 0) {
        LERROR = true;
        return 0;
    }
    return a / b;
}

double CalcEngine::apply(double a, QChar op, double b)
{
    switch (op.toLatin1()) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return MYDIV(a, b);
    case '^': {
        const double r = std::pow(a, b);
        if (!std::isfinite(r))
            LERROR = true;
        return std::isfinite(r) ? r : 0;
    }
    // The left operand is the percentage: 25 % 80 gives 20.
    case '%': return b * (a / 100);
    default: return b;
    }
}

QString CalcEngine::FLOATTOSTRING(double x)
{
    const double whole = std::trunc(x);
    const int intLength = QString::number(whole, 'f', 0).size();
    // intLength includes a minus sign, so the decimals shrink to make room for it: 12.5 gets 15
    // decimals, -12.5 gets 14.
    const int decimals = std::max(0, 17 - intLength);
    if (!std::isfinite(x) || std::fabs(x) > kLimit)
        LERROR = true;
    if (LERROR) {
        LINENTRY = false;
        NSTATE = 1;
        return QStringLiteral("Error");
    }
    QString text = QString::number(x, 'f', decimals).trimmed();
    // When zeros, sign and point make up the whole text, a tiny negative was rounded to zero and
    // loses its minus.
    if (text.startsWith(QLatin1String("-")) && text.count(QLatin1Char('0')) + 2 == text.size() &&
        text.contains(QLatin1Char('.')))
        text = text.mid(1);  // no "-0."
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        defaultDecimals = text.size() - text.indexOf(QLatin1Char('.')) - 1;
    } else {
        text += QLatin1Char('.');
        defaultDecimals = 0;
    }
    if (mInline)
        text.replace(QLatin1Char('.'), numberSettings().decimalSeparator);
    return text;
}

double CalcEngine::STRINGTOFLOAT(const QString &text)
{
    if (LERROR)
        return 0;
    if (mInline)
        return PARSEFORMATTEDNUMBER(text, kInlinePicture, QStringLiteral("n"));
    QString t = text;
    const int point = t.indexOf(QLatin1Char('.'));
    if (point >= 0)
        defaultDecimals = std::max(defaultDecimals, int(t.size() - point - 1));
    // A comma typed into the display is read as the decimal point.
    if (point < 0)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return readNumber(t, QLatin1Char('.'));
}

void CalcEngine::show(double x) { display = FLOATTOSTRING(x); }

void CalcEngine::equals()
{
    const int stateBefore = NSTATE;
    FOPERAND2 = STRINGTOFLOAT(display);
    // With no operation since INITCALC, FOPERAND1 is 0 and the pending operator is '+', so '='
    // gives the displayed number.
    FRESULT = apply(FOPERAND1, CPENDINGOP, FOPERAND2);
    if (!mInline) {
        show(FRESULT);
        LINENTRY = false;
        NSTATE = 1;
        return;
    }
    const QString resultText = FLOATTOSTRING(FRESULT);
    if (LERROR) {
        // The field shows "Error" and keeps its value; the next key clears it.
        display = resultText;
        LINENTRY = false;
        NSTATE = 1;
        return;
    }
    display = mHooks.setField ? mHooks.setField(resultText) : resultText;
    // The value is read from resultText, not from the field's formatted text, so digits that
    // setField might drop still reach it.
    if (mHooks.setValue)
        mHooks.setValue(readNumber(resultText, numberSettings().decimalSeparator));
    if (stateBefore == 1)
        FOPERAND1 = STRINGTOFLOAT(display);
    LINENTRY = true;
    NSTATE = 1;
}

void CalcEngine::DOOPERATION(QChar op)
{
    if (LERROR || op.isNull())
        return;
    const char c = op.toLatin1();
    if (c == 'C' || c == 'c') {
        BCLEAR();
        return;
    }
    const double v = STRINGTOFLOAT(display);
    if (c == 'S' || c == 'I') {
        // The pending operator survives a unary one: in 9 + 16 S =, the root 4 replaces the 16 on
        // display and '=' then gives 13.
        double &operand = NSTATE == 1 ? FOPERAND1 : FOPERAND2;
        operand = v;
        // LERROR is set before show runs, so the root of a negative number displays "Error".
        if (c == 'S')
            FRESULT = operand < 0 ? (LERROR = true, 0.0) : std::sqrt(operand);
        else
            FRESULT = MYDIV(1, operand);
        show(FRESULT);
        LINENTRY = false;
        return;
    }
    const bool binary = QStringLiteral("^%*+/-").contains(op);
    if (binary && NSTATE == 1) {
        NSTATE = 2;
        LINENTRY = false;
        CPENDINGOP = op;
        FOPERAND1 = v;
        return;
    }
    if (c == '=') {
        equals();
        return;
    }
    // A second operator first settles the pending one: 2 + 3 * 4 shows 5 at the '*' and ends at
    // 20.
    if (NSTATE == 2 && QStringLiteral("+/-*").contains(op)) {
        FOPERAND2 = v;
        FRESULT = apply(FOPERAND1, CPENDINGOP, FOPERAND2);
        show(FRESULT);
        FOPERAND1 = STRINGTOFLOAT(display);
        LINENTRY = false;
        NSTATE = 2;
        CPENDINGOP = op;
        return;
    }
    // Here the percentage is taken of the first operand: 200 + 10 % adds 20 and gives 220.
    if (NSTATE == 2 && c == '%' && !mInline) {
        FOPERAND2 = FOPERAND1 / 100 * v;
        FRESULT = apply(FOPERAND1, CPENDINGOP, FOPERAND2);
        show(FRESULT);
        LINENTRY = false;
        NSTATE = 1;
    }
}

void CalcEngine::digitKey(QChar digit)
{
    AUTOCLEAR();
    display += digit;
}

void CalcEngine::dotKey()
{
    AUTOCLEAR();
    if (!display.contains(QLatin1Char('.')))
        display += QLatin1Char('.');
    int caret = display.size();
    normaliseDisplay(display, caret);
}

// Changes the text alone and leaves LINENTRY as it was, so after a result the sign flips but the
// next digit still starts a new number.
void CalcEngine::plusMinusKey()
{
    if (display.trimmed().isEmpty())
        return;
    if (display.startsWith(QLatin1Char('-')))
        display = display.mid(1);
    else
        display.prepend(QLatin1Char('-'));
}

void CalcEngine::BCLEAR()
{
    INITCALC();
    // INITCALC leaves LINENTRY on in the inline variant; turning it off makes the next digit
    // replace the field's old text.
    LINENTRY = false;
    if (mInline && mHooks.setValue)
        mHooks.setValue(0);
}

void CalcEngine::BCLEARENTRY()
{
    display = QStringLiteral("0.0");
    LINENTRY = false;
}

void CalcEngine::memoryChanged()
{
    if (FMEMORY == 0) {
        BMEMCLEAR();
        return;
    }
    const bool errorBefore = LERROR;
    const QString text = FLOATTOSTRING(FMEMORY);
    LERROR = errorBefore || text == QLatin1String("Error");
    // BMEMRECALL cuts off the two characters "M=", so the prefix must keep that length. Short
    // numbers get ten leading blanks, while an 18-character text fills the line.
    memoryLine = QStringLiteral("M=") + (QString(10, QLatin1Char(' ')) + text).right(18);
}

void CalcEngine::BMEMPLUS()
{
    FMEMORY += STRINGTOFLOAT(display);
    memoryChanged();
}

void CalcEngine::BMEMMINUS()
{
    FMEMORY -= STRINGTOFLOAT(display);
    memoryChanged();
}

void CalcEngine::BMEMTIMES()
{
    FMEMORY *= STRINGTOFLOAT(display);
    memoryChanged();
}

void CalcEngine::BMEMCLEAR()
{
    FMEMORY = 0;
    memoryLine.clear();
}

void CalcEngine::BMEMRECALL()
{
    if (FMEMORY != 0)
        display = memoryLine.mid(2);
}

QString CalcEngine::saveExit()
{
    // With 2 + 3 entered the display becomes 5 first; without a pending operator it is returned as
    // it stands.
    if (NSTATE == 2 && QStringLiteral("^%*+/-").contains(CPENDINGOP))
        DOOPERATION(QLatin1Char('='));
    return display;
}

bool CalcEngine::normaliseDisplay(QString &text, int &caret)
{
    if (text.count(QLatin1Char('.')) > 1) {
        // The earlier point goes: "12.5." becomes "125." with the caret at 3.
        const int first = text.indexOf(QLatin1Char('.'));
        text.remove(first, 1);
        if (first > 0)
            caret = first + 1;
        caret = std::clamp(caret, 0, int(text.size()));
    }
    if (text.startsWith(QLatin1Char('.'))) {
        text.prepend(QLatin1Char('0'));
        caret = text.size();
        return true;
    }
    if (text.startsWith(QLatin1String("00"))) {
        text.remove(0, 1);
        caret = std::max(0, caret - 1);
    }
    return false;
}
