/*
 * Number fields that pass a calculation to a popup or evaluate it in place. CALCSLE turns a
 * double-click or the menu command into a call of the method named in SYMCALCMETHOD, provided the
 * field is numeric and writable. INLINECALCSLE looks at typed keys first: digits go on to the
 * edit, operators go to CalcEngine, with the field's text copied to the engine's display
 * beforehand. Flags reset on focus changes decide whether Enter evaluates or is passed on.
 */
#include "ui/calcsle.h"

#include "ui/core/numberformat.h"
#include "ui/ownermethods.h"
#include "ui/uiglobals.h"

#include <QLoggingCategory>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
Q_LOGGING_CATEGORY(lcInlineCalc, "qv.ui.inlinecalc", QtWarningMsg)
}

CALCSLECONTEXTMENU::CALCSLECONTEXTMENU(QWidget *owner) : QMenu(owner)
{
    setObjectName(QStringLiteral("CalcSLEContextMenu"));
    mCalculator = addAction(QStringLiteral("&Calculator"));
    mCalculator->setObjectName(QStringLiteral("FILE_CALCULATOR"));
    mCalculator->setStatusTip(QStringLiteral("Popup Calculator"));
    // CALCSLE::handleCommand compares this id, so both must use the same command.
    mCalculator->setData(int(RIGHTSLE::CmdCalculator));
}

CALCSLE::CALCSLE(QWidget *owner) : RIGHTSLE(owner) { setCONTEXTMENU(new CALCSLECONTEXTMENU(this)); }

bool CALCSLE::opensCalculator() const { return FIELDSPEC() && FIELDSPEC()->isNumeric() && !isReadOnly(); }

void CALCSLE::mouseReleaseEvent(QMouseEvent *event)
{
    if (opensCalculator() && event->button() == Qt::LeftButton)
        LSELECTALL = false;
    RIGHTSLE::mouseReleaseEvent(event);
}

void CALCSLE::mouseDoubleClickEvent(QMouseEvent *event)
{
    // When invokeOwnMethod returns false, the double-click gets the base class treatment and
    // LSENDFROMBUTTON is not cleared here.
    if (opensCalculator() && invokeOwnMethod(SYMCALCMETHOD)) {
        LSENDFROMBUTTON = false;
        return;
    }
    RIGHTSLE::mouseDoubleClickEvent(event);
}

bool CALCSLE::handleCommand(int id)
{
    if (id == CmdCalculator && opensCalculator())
        return invokeOwnMethod(SYMCALCMETHOD);
    return RIGHTSLE::handleCommand(id);
}

PBCALCSLE::PBCALCSLE(QWidget *owner) : CALCSLE(owner) { ASSIGNIMAGE(QStringLiteral("rsle_calcup")); }

// ---------------------------------------------------------------------------

INLINECALCSLE::INLINECALCSLE(QWidget *owner)
    : CALCSLE(owner),
      mCalc(CalcEngine::InlineHooks{[this](const QString &t) { return SETFIELD(t, 1); },
                                    [this](double v) {
                                        // setModified follows setVALUE because QLineEdit clears
                                        // the modified flag whenever its text is set by program.
                                        setVALUE(v);
                                        VALUECHANGED = true;
                                        setModified(true);
                                        emit valueEdited();
                                    }})
{
    LIGNOREENTER = false;
    SYMCALCMETHOD = "SHOWCALC";
}

void INLINECALCSLE::AUTOCLEAR()
{
    mCalc.display = displayText();
    // Read before the engine's AUTOCLEAR, since that call may change it; only a key that starts a
    // new entry empties the field.
    const bool wasInEntry = mCalc.LINENTRY;
    mCalc.AUTOCLEAR();
    if (!wasInEntry) {
        // An empty number field shows its template: blanks around the separator.
        RIGHTSLEFORMATTEDSTRING fs(PICTURE(), QLatin1Char('N'));
        const QString empty = fs.EMPTYVALUE();
        setText(empty);
        const int sep = empty.indexOf(numberSettings().decimalSeparator);
        // Digits before the separator are typed first: in a template of three blanks, a comma and
        // two blanks the cursor goes to position 3, just ahead of the comma.
        setCursorPosition(sep >= 0 ? sep : empty.size());
        LSELECTALL = false;
    }
}

void INLINECALCSLE::DOOPERATION(QChar op)
{
    qCDebug(lcInlineCalc).noquote() << QStringLiteral("IN DOOperation. The passed operation IS ") + op;
    if (mCalc.LERROR)
        return;
    // For digits, separators and Backspace the engine is left out and just the two entry flags
    // change.
    const bool calculation = QStringLiteral("cC+*-/=^").contains(op);
    if (calculation) {
        mCalc.display = displayText();
        mCalc.DOOPERATION(op);
        if (op == QLatin1Char('c') || op == QLatin1Char('C'))
            mCalc.display = displayText();  // the clear wrote the value 0 into the field
        else if (mCalc.display != displayText())
            setText(mCalc.display);
        if (mCalc.LERROR)
            uibeep::simple();
    }
    if (op != QLatin1Char('='))
        LENTEREVALUATED = false;
    if (QStringLiteral("+/-*=C").contains(op)) {
        const int sep = displayText().indexOf(numberSettings().decimalSeparator);
        setCursorPosition(sep >= 0 ? sep : displayText().size());
    }
    LKEYSINCEFOCUS = true;
}

void INLINECALCSLE::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    // Backspace is named because its text is a control character that isPrint() rejects.
    const bool typed = !t.isEmpty() && (t[0].isPrint() || event->key() == Qt::Key_Backspace) &&
                       !(event->modifiers() & Qt::ControlModifier);
    if (!opensCalculator() || !typed) {
        CALCSLE::keyPressEvent(event);
        return;
    }
    const QChar c = event->key() == Qt::Key_Backspace ? QChar(8) : t[0];
    // Typing over a selection starts a new number, so AUTOCLEAR is made to clear the field.
    if (hasSelectedText())
        mCalc.LINENTRY = false;
    AUTOCLEAR();
    if (c == QChar(8) || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',')) {
        DOOPERATION(c);
        CALCSLE::keyPressEvent(event);
        return;
    }
    if (QStringLiteral("cC+*-/=^").contains(c)) {
        // The key is not passed to the edit, so no operator sign is typed into the text.
        DOOPERATION(c);
        return;
    }
    // Any other character is swallowed.
}

bool INLINECALCSLE::PROCESSENTER()
{
    // After 1 2 + 5 the first Enter evaluates and stops here. LENTEREVALUATED then sends a second
    // Enter past this test to the base class, unless another key has cleared it.
    if (!LENTEREVALUATED && LKEYSINCEFOCUS && mCalc.NSTATE == 2) {
        DOOPERATION(QLatin1Char('='));
        LENTEREVALUATED = true;
        return true;
    }
    LENTEREVALUATED = false;
    return CALCSLE::PROCESSENTER();
}

void INLINECALCSLE::focusChanged()
{
    LENTEREVALUATED = false;
    if (FOCUSSELECT == 0)
        mCalc.LINENTRY = false;
    // Enter pressed straight after a focus change evaluates nothing.
    LKEYSINCEFOCUS = false;
}

void INLINECALCSLE::focusInEvent(QFocusEvent *event)
{
    CALCSLE::focusInEvent(event);
    focusChanged();
}

void INLINECALCSLE::focusOutEvent(QFocusEvent *event)
{
    CALCSLE::focusOutEvent(event);
    focusChanged();
}

PBINLINECALCSLE::PBINLINECALCSLE(QWidget *owner) : INLINECALCSLE(owner) { ASSIGNIMAGE(QStringLiteral("rsle_Calcup")); }
