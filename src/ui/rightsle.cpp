/*
 * Edits dates, numbers, times and plain text in one line edit, choosing the behaviour by kind(),
 * which is worked out from the picture and its formatter's type letter. Keys in number and time
 * fields are handed with the field's state to the core number editor, and the result is written
 * back; date fields use an input mask and extra keys. Popups run modally and put their result into
 * the field afterwards. Edits by the user set VALUECHANGED and the modified flag and emit
 * valueEdited, while setVALUE and setTEXTVALUE only change the content. A specification's type has
 * to be in place before its picture is set.
 */
#include "ui/rightsle.h"

#include "ui/bitmapbuttons.h"
#include "ui/core/numberparse.h"
#include "ui/ownermethods.h"
#include "ui/pecalendar.h"
#include "ui/popupcalc.h"
#include "ui/uiglobals.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace {
// The keyboard's Insert toggle as our fields see it; Linux keeps no such
// state, so the fields keep it themselves.
bool &insertToggledOff()
{
    // One flag serves the whole program, so Insert pressed in one of these fields changes the
    // typing mode of the others too. It starts with the toggle on.
    static bool off = false;
    return off;
}
}  // namespace

RIGHTSLE::RIGHTSLE(QWidget *owner) : QLineEdit(owner)
{
    CSTRIPCHARS = NumFieldConfig::defaultStripChars();
    setFont(uiglobals::editFont());
}

RIGHTSLE::~RIGHTSLE() = default;

// --- field specification and picture ------------------------------------------

void RIGHTSLE::setFIELDSPEC(const std::optional<UiFieldSpec> &spec)
{
    // The old text goes first, so it is never squeezed into the new picture or mask.
    if (mSpec || mFormatted)
        setText(QString());
    setPICTURE(QString());
    // Stored before the setPICTURE calls below, because setPICTURE also writes the picture into
    // mSpec. A date specification thus ends up carrying 99.99.9999 whatever picture it came with.
    mSpec = spec;
    if (!spec)
        return;
    // setPICTURE reads mType to choose formatter, mask and alignment, so the type has to be set
    // before it.
    mType = spec->type.toUpper();
    if (spec->isDate())
        setPICTURE(QStringLiteral("99.99.9999"));
    else if (!spec->picture.isEmpty())
        setPICTURE(spec->picture);
    else if (spec->isNumeric())
        setPICTURE(pictureForWidth(spec->length, spec->decimals));
    // A numeric field doesn't stay blank: it gets the formatter's empty value, with the currency
    // symbol and position known at this time.
    if (spec->isNumeric() && text().isEmpty())
        setText(mFormatted ? mFormatted->EMPTYVALUE(mCurrencySymbol, mCurrencyPosition) : QString());
}

void RIGHTSLE::UPDATEFIELDSPEC(const UiFieldSpec &spec)
{
    // Saved first because a change of input mask in setPICTURE can alter the text. It is put back
    // as it was, not reformatted under the new picture.
    const QString remembered = TEXTVALUE();
    mSpec = spec;
    mType = spec.type.toUpper();
    setPICTURE(spec.picture.isEmpty() && spec.isNumeric() ? pictureForWidth(spec.length, spec.decimals)
                                                          : spec.picture);
    setText(remembered);
    setModified(true);
    VALUECHANGED = true;
}

void RIGHTSLE::setPICTURE(const QString &picture)
{
    mPicture = picture;
    if (mSpec)
        mSpec->picture = picture;
    // Without a picture there is no formatter, so kind() answers Other and keys take the plain
    // text path.
    if (picture.isEmpty()) {
        mFormatted.reset();
        setInputMask(QString());
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    // With no type set yet, the picture is treated as a character picture.
    const QChar type = mType.isNull() ? QLatin1Char('C') : mType;
    mFormatted = std::make_unique<RIGHTSLEFORMATTEDSTRING>(picture, type);
    // The blank after the semicolon is the mask's placeholder: an empty date field displays blanks
    // between its two dots, which is why TEXTVALUE() on it is not an empty string.
    if (type == QLatin1Char('D'))
        setInputMask(QStringLiteral("99.99.9999; "));
    else
        setInputMask(QString());
    setAlignment((type == QLatin1Char('N') ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void RIGHTSLE::setTYPE(QChar type)
{
    if (!mFormatted)
        return;
    mType = type.toUpper();
    mFormatted->setType(mType);
    setInputMask(mType == QLatin1Char('D') ? QStringLiteral("99.99.9999; ") : QString());
}

RIGHTSLE::Kind RIGHTSLE::kind() const
{
    // A date specification alone doesn't make a field a Date here; a picture is needed. VALUE()
    // and setVALUE() therefore also ask mSpec.
    if (mPicture.isEmpty() || !mFormatted)
        return Kind::Other;
    const QChar t = mFormatted->type().toUpper();
    if (t == QLatin1Char('D'))
        return Kind::Date;
    if (t == QLatin1Char('N'))
        return Kind::Number;
    // A time is a character picture with 99:99 somewhere in it, so 99:99:99 counts as well.
    if (t == QLatin1Char('C') && mPicture.contains(QLatin1String("99:99")))
        return Kind::Time;
    return Kind::Other;
}

// --- value and text ---------------------------------------------------------

QVariant RIGHTSLE::VALUE() const
{
    // The specification decides here, not kind(): a field with a numeric picture but no
    // specification falls through to the last branches and can return text.
    if (mSpec && mSpec->isNumeric()) {
        QString t = TEXTVALUE();
        // Strip characters, such as those of the currency symbol, are removed one by one before
        // the text is read as a number.
        for (QChar c : CSTRIPCHARS)
            t.remove(c);
        return readNumber(t);
    }
    if (kind() == Kind::Date || (mSpec && mSpec->isDate()))
        return uidate::fromText(TEXTVALUE());
    // Other fields: the value follows the text; a value that is no text (a
    // stopwatch's number) stays what was assigned until the text changes.
    if (mValue.isValid() && mValue.typeId() != QMetaType::QString && mValue.toString() == text())
        return mValue;
    return text();
}

void RIGHTSLE::setVALUE(const QVariant &value)
{
    // Kept beside the text so that VALUE() can return the original type for plain fields as long
    // as the text still matches it.
    mValue = value;
    if (kind() == Kind::Date || (mSpec && mSpec->isDate())) {
        const QDate d = value.toDate();
        setText(d.isValid() ? uidate::toText(d) : QString());
    } else if (kind() == Kind::Number) {
        // An invalid or null value shows the formatter's empty value instead of a formatted 0.
        setText(value.isValid() && !value.isNull() ? formatUnderPicture(value.toDouble(), mPicture)
                                                   : mFormatted->EMPTYVALUE(mCurrencySymbol, mCurrencyPosition));
    } else {
        setText(value.toString());
    }
}

void RIGHTSLE::setTEXTVALUE(const QString &text)
{
    if (kind() == Kind::Date && uidate::isEmptyDateText(text))
        setText(QString());
    else
        setText(text);
}

QString RIGHTSLE::ZEROPAD() const
{
    // VALUE() may be text when there is no numeric specification, so that case is parsed here. The
    // cast then cuts the decimals off: 7.9 in a field displaying six characters gives "000007".
    const double v = VALUE().typeId() == QMetaType::QString ? readNumber(VALUE().toString()) : VALUE().toDouble();
    return QString::number(static_cast<long long>(v)).rightJustified(displayText().size(), QLatin1Char('0'));
}

QString RIGHTSLE::TRIMVALUE() const
{
    const QVariant v = VALUE();
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    if (v.typeId() == QMetaType::QDate)
        return uidate::toText(v.toDate()).trimmed();
    // Uses a point as decimal separator whatever the locale, with the specification's decimals:
    // 12.5 with two decimals gives "12.50", and without a specification it is rounded to a whole
    // number.
    return QString::number(v.toDouble(), 'f', mSpec ? mSpec->decimals : 0).trimmed();
}

bool RIGHTSLE::valueIsEmpty() const
{
    const QVariant v = VALUE();
    if (!v.isValid() || v.isNull())
        return true;
    // A number of 0 counts as empty, so focusInEvent places the caret in such a field as in a
    // blank one.
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() == 0;
    if (v.typeId() == QMetaType::QDate)
        return !v.toDate().isValid();
    return v.toString().trimmed().isEmpty();
}

QString RIGHTSLE::CURRENCYSYMBOL()
{
    const QLocale locale;
    const QString symbol = locale.currencySymbol();
    if (!symbol.isEmpty()) {
        mCurrencySymbol = symbol;
        CSTRIPCHARS += symbol;
    }
    // Windows' position codes: 0 before, 1 after, 2 before with a blank, 3 after with a blank.
    const QString sample = locale.toCurrencyString(1.0);
    // An empty symbol would be found at index 0, hence the extra test below. For "1,00 €" the
    // symbol is at index 5 with a blank before it, giving 3; for "$1.00" it is at 0 followed by a
    // digit, giving 0.
    const int at = sample.indexOf(symbol);
    if (at < 0 || symbol.isEmpty())
        mCurrencyPosition = 0;
    else if (at == 0)
        mCurrencyPosition = sample.mid(symbol.size(), 1) == QLatin1String(" ") ||
                                    sample.mid(symbol.size(), 1) == QString(QChar(0xA0))
                                ? 2
                                : 0;
    else
        mCurrencyPosition = (sample[at - 1] == QLatin1Char(' ') || sample[at - 1] == QChar(0xA0)) ? 3 : 1;
    return mCurrencySymbol;
}

// --- in-field button --------------------------------------------------------

void RIGHTSLE::ASSIGNIMAGE(const QString &name)
{
    // The button is made once, as a child of the field; later calls only exchange its picture.
    if (!mButton) {
        mButton = new SLEBUTTON(this, this);
        mButton->setUSERESOURCE(true);
    }
    const QPixmap pm = mButton->ASSIGNBITMAP(name);
    // A missing picture counts as 16 pixels wide, so the button is then 24 wide. The width has to
    // be set before placeButton(), which reads it.
    mButton->setFixedWidth((pm.isNull() ? 16 : pm.width()) + 8);
    placeButton();
    SHOWPB();
}

void RIGHTSLE::placeButton()
{
    if (!mButton)
        return;
    const int w = mButton->width();
    mButton->setGeometry(width() - w, 0, w, height());
    // The right margin keeps text from running under the button. In a field 120 wide with a button
    // of 24, the button starts at 96 and the text ends there.
    setTextMargins(0, 0, w, 0);
}

void RIGHTSLE::SHOWPB()
{
    if (!mButton)
        return;
    mButton->setVisible(true);
    // The button works only while the field can be edited; showEvent and changeEvent call this
    // again to keep the two in step.
    mButton->setEnabled(!isReadOnly() && isEnabled());
}

void RIGHTSLE::setREADONLY(bool readOnly)
{
    setReadOnly(readOnly);
    if (mButton)
        mButton->setEnabled(!readOnly && isEnabled());
}

void RIGHTSLE::ENABLE()
{
    setREADONLY(false);
    setEnabled(true);
    SHOWPB();
}

void RIGHTSLE::DISABLE()
{
    // Sets both states, so setEnabled(true) alone would leave the field read-only; ENABLE() undoes
    // both.
    setREADONLY(true);
    setEnabled(false);
    SHOWPB();
}

void RIGHTSLE::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The button sits at a fixed position, so it has to be moved to the new right edge after each
    // resize.
    placeButton();
}

void RIGHTSLE::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        SHOWPB();
}

void RIGHTSLE::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    SHOWPB();
}

// --- keystroke processing ---------------------------------------------------

bool RIGHTSLE::ISOVERWRITEMODEENABLED() { return insertToggledOff(); }

void RIGHTSLE::INVALIDACTION() { uibeep::simple(); }

NumFieldConfig RIGHTSLE::numConfig() const
{
    NumFieldConfig c;
    c.picture = mPicture;
    // Without a specification -1 is passed in place of a number of decimals.
    c.specDecimals = mSpec ? mSpec->decimals : -1;
    c.timeField = kind() == Kind::Time;
    c.currencySymbol = mCurrencySymbol;
    c.stripChars = CSTRIPCHARS;
    c.overwriteSetting = OVERWRITE;
    return c;
}

QString RIGHTSLE::SETFIELD(const QString &text, int factor)
{
    // The leading :: picks the core function; without it the member would call itself. The result
    // is only returned, not written into the field.
    return ::SETFIELD(text, factor, numConfig(), LNEGATIVEPENDING);
}

void RIGHTSLE::writeText(const QString &text)
{
    setText(text);
    // Has to follow setText, which resets the modified flag.
    setModified(true);
    VALUECHANGED = true;
    emit valueEdited();
}

void RIGHTSLE::PROCESSNUM(const NumKey &key)
{
    NumFieldState state;
    state.text = displayText();
    // Without a selection both ends are the caret position, which is how the editor sees a bare
    // caret.
    const int a = hasSelectedText() ? selectionStart() : cursorPosition();
    const int b = hasSelectedText() ? selectionEnd() : cursorPosition();
    state.selStart = a;
    state.selEnd = b;
    state.selectAll = LSELECTALL;
    state.negativePending = LNEGATIVEPENDING;
    const NumEditResult r = ::PROCESSNUM(state, key, numConfig(), ISOVERWRITEMODEENABLED());
    // Both flags go back even when no text was written, since a key such as a sign typed ahead may
    // change only the state.
    LSELECTALL = r.state.selectAll;
    LNEGATIVEPENDING = r.state.negativePending;
    if (r.changeFlag)
        VALUECHANGED = true;
    if (r.beep)
        INVALIDACTION();
    if (r.written) {
        // The text is set before the caret and selection below, because setText moves the caret to
        // the end.
        setText(r.state.text);
        setModified(true);
        emit valueEdited();
    }
    if (r.state.selStart == r.state.selEnd)
        setCursorPosition(r.state.selStart);
    else
        setSelection(r.state.selStart, r.state.selEnd - r.state.selStart);
}

void RIGHTSLE::CALKEYDOWN(int qtKey, QChar ch)
{
    const QDate d = uidate::fromText(TEXTVALUE());
    QDate target;
    if (qtKey == Qt::Key_Plus || qtKey == Qt::Key_Minus) {
        // Plus and minus need a valid date to step from and otherwise do nothing; "t" works on an
        // empty field too. addDays crosses month and year ends, so 31 December plus one is 1
        // January.
        if (!d.isValid())
            return;
        target = d.addDays(qtKey == Qt::Key_Plus ? 1 : -1);
    } else if (ch == QLatin1Char('t') || ch == QLatin1Char('T')) {
        target = QDate::currentDate();
    } else {
        return;
    }
    writeText(uidate::toText(target));
}

bool RIGHTSLE::PROCESSENTER()
{
    // Any NDIRECTION other than 1 or 2 leaves the focus where it is.
    if (NDIRECTION == 1)
        return focusNextPrevChild(true);
    if (NDIRECTION == 2)
        return focusNextPrevChild(false);
    return false;
}

bool RIGHTSLE::PROCESSARROW(int key)
{
    if (key == Qt::Key_Down)
        return focusNextPrevChild(true);
    if (key == Qt::Key_Up)
        return focusNextPrevChild(false);
    return false;
}

bool RIGHTSLE::RSLEPASTE()
{
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return false;
    // Characters are posted, not sent, so the field still holds its old text when this returns;
    // they arrive in order once the event loop runs. Their key code is 0, so keyPressEvent treats
    // them as typed characters and passes them to PROCESSNUM. True only means that the clipboard
    // held text.
    for (QChar c : clip) {
        if (CSTRIPCHARS.contains(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
    }
    return true;
}

bool RIGHTSLE::invokeOwnMethod(const QByteArray &name)
{
    // Looked up by name at run time, so SYMMETHOD can name a method of a derived class; an unknown
    // name gives false and the caller goes on with its normal handling.
    if (!ownermethods::hasMethod(this, name.constData()))
        return false;
    QMetaObject::invokeMethod(this, name.constData());
    return true;
}

void RIGHTSLE::keyPressEvent(QKeyEvent *event)
{
    // The order of the tests matters: clipboard keys, read-only, Enter, arrows, then the kinds of
    // field. Each block that handles a key returns, so a later one sees only what is left.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    const Kind k = kind();

    // There is no return here; the key goes on through the tests below. Ctrl+Insert and
    // Shift+Insert don't toggle.
    if (key == Qt::Key_Insert && !ctrl && !shift)
        insertToggledOff() = !insertToggledOff();

    // Clipboard keys.
    if (ctrl && !alt && !isReadOnly() && (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_Z)) {
        if (key == Qt::Key_X) {
            if (k == Kind::Number && hasSelectedText()) {
                QApplication::clipboard()->setText(selectedText());
                // A separate formatter takes out the selection, so the text can be formatted anew
                // under the picture afterwards; a plain cut() would leave the rest unformatted.
                RIGHTSLEFORMATTEDSTRING fs(mPicture, QLatin1Char('N'));
                fs.setText(displayText());
                const int start = selectionStart();
                const int end = selectionEnd();
                // Qt counts positions from 0 and the formatter from 1: a selection from 2 to 4 is
                // passed as 3 and 5.
                fs.DELETESELECTION(start + 1, end + 1);
                writeText(SETFIELD(fs.text(), 1));
                // The new text may be shorter than the old one, so the caret is held within it.
                setCursorPosition(std::min<int>(end, displayText().size()));
            } else {
                cut();
            }
        } else if (key == Qt::Key_C) {
            copy();
        } else if (key == Qt::Key_V) {
            if (k == Kind::Number) {
                RSLEPASTE();
            } else {
                QString clip = QApplication::clipboard()->text();
                // Line ends can't stand in a single-line field: "a\r\nb" is inserted as "a b".
                clip.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
                insert(clip);
            }
        } else {
            undo();
        }
        return;
    }
    // Comes after the clipboard block, which skips read-only fields, so Ctrl+C still reaches
    // QLineEdit here and copies.
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // If the field lacks the method named by SYMMETHOD, Ctrl+Enter is treated like plain
        // Enter.
        if (ctrl && ownermethods::hasMethod(this, SYMMETHOD.constData())) {
            postButtonDoubleClick(this);
            LSENDFROMBUTTON = false;
            return;
        }
        if (!LIGNOREENTER) {
            // The result is not looked at: Enter is used up even when the focus did not move.
            PROCESSENTER();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !LIGNOREARROWS) {
        PROCESSARROW(key);
        return;
    }
    const QString typed = event->text();
    const QChar ch = typed.isEmpty() ? QChar() : typed[0];
    if (k == Kind::Date) {
        // Tested before the plain characters below, because the keypad keys also produce "+" and
        // "-" as text and would be swallowed there.
        if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
            CALKEYDOWN(key, QChar());
            return;
        }
        if (ch == QLatin1Char('t') || ch == QLatin1Char('T')) {
            CALKEYDOWN(0, ch);
            return;
        }
        // The signs of the main keyboard never change a date; they beep if the field holds no
        // valid one.
        if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
            if (!uidate::isValidDateText(TEXTVALUE()))
                INVALIDACTION();
            return;
        }
        QLineEdit::keyPressEvent(event);
        if (isModified())
            VALUECHANGED = true;
        return;
    }
    if (k == Kind::Number || k == Kind::Time) {
        NumKeyCode code = NumKeyCode::None;
        switch (key) {
        case Qt::Key_Backspace: code = NumKeyCode::Backspace; break;
        case Qt::Key_End: code = NumKeyCode::End; break;
        case Qt::Key_Home: code = NumKeyCode::Home; break;
        case Qt::Key_Left: code = NumKeyCode::Left; break;
        case Qt::Key_Right: code = NumKeyCode::Right; break;
        case Qt::Key_Delete: code = NumKeyCode::Delete; break;
        default: break;
        }
        if (code != NumKeyCode::None) {
            // Selecting by keyboard is left to QLineEdit.
            if (shift && (code == NumKeyCode::Left || code == NumKeyCode::Right)) {
                QLineEdit::keyPressEvent(event);
                return;
            }
            PROCESSNUM(NumKey::press(code, shift));
            // Backspace and Delete stop here, since PROCESSNUM has already done the deletion and
            // QLineEdit would delete again.
            if (code != NumKeyCode::Backspace && code != NumKeyCode::Delete)
                QLineEdit::keyPressEvent(event);
            return;
        }
        if (!typed.isEmpty() && ch.isPrint()) {
            if (ctrl)
                return;
            PROCESSNUM(NumKey::character(ch));
            return;
        }
        // These have to reach QLineEdit, which passes on what it doesn't use, so that Escape can
        // still close a dialog. Other keys without a printable character, such as function keys,
        // end in this field.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || ctrl || alt) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        return;
    }
    if (ctrl && !typed.isEmpty() && !ch.isPrint())
        return;
    QLineEdit::keyPressEvent(event);
}

void RIGHTSLE::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Kind k = kind();
    if (!isReadOnly() && k == Kind::Date) {
        if (invokeOwnMethod(SYMMETHOD))
            return;
    }
    if (!isReadOnly() && (k == Kind::Number || k == Kind::Time)) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
        // Tells the number editor at the next key that the whole content is selected.
        LSELECTALL = true;
        return;
    }
    LSENDFROMBUTTON = false;
    QLineEdit::mouseDoubleClickEvent(event);
}

void RIGHTSLE::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        setFocus(Qt::MouseFocusReason);
    QLineEdit::mousePressEvent(event);
}

void RIGHTSLE::applyFocusSelect()
{
    // The remembered caret goes before FOCUSSELECT unless setOBEYFOCUS is on. NLASTCARET is -1
    // until the field has lost the focus once.
    if (LREMEMBERPOSITION && NLASTCARET >= 0 && !mObeyFocus) {
        setCursorPosition(NLASTCARET);
        return;
    }
    const QString t = displayText();
    switch (FOCUSSELECT) {
    case 2: setCursorPosition(0); break;
    case 3:
        if (mFormatted)
            setCursorPosition(std::max(0, mFormatted->previousEditPosition(t.size() + 1)));
        break;
    case 1: {
        // Trailing blanks stay out of the selection: "Abc  " selects three characters, and a text
        // of blanks selects nothing.
        int end = t.size();
        while (end > 0 && t[end - 1] == QLatin1Char(' '))
            --end;
        setSelection(0, end);
        break;
    }
    case 0:
        selectAll();
        LSELECTALL = true;
        break;
    default: break;
    }
}

void RIGHTSLE::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (FOCUSSELECT == 0)
        LSELECTALL = true;
    // Put off to the next turn of the event loop, since the mouse click that gave the focus would
    // otherwise move the caret afterwards. By then the focus may have moved on, hence the
    // hasFocus() test; with the field as context, the call is dropped if the field is destroyed.
    if (valueIsEmpty() || mObeyFocus || LREMEMBERPOSITION)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                applyFocusSelect();
        });
}

void RIGHTSLE::focusOutEvent(QFocusEvent *event)
{
    // Taken before the date correction below, which moves the caret.
    NLASTCARET = hasSelectedText() ? selectionStart() : cursorPosition();
    // An impossible date is put right when the field is left, never taken silently.
    if (kind() == Kind::Date && !isReadOnly()) {
        const FormattedDate fixed = FORMATDATE(displayText());
        if (fixed.warningBeeps > 0) {
            for (int i = 0; i < fixed.warningBeeps; ++i)
                uibeep::warning();
            writeText(fixed.text);
        }
    }
    // Called last because it emits editingFinished, whose receivers then see the corrected date.
    QLineEdit::focusOutEvent(event);
}

void RIGHTSLE::setCONTEXTMENU(QMenu *menu)
{
    mContextMenu = menu;
    if (!menu)
        return;
    // The window flags are passed along because setParent without them would turn the popup menu
    // into an ordinary child widget.
    menu->setParent(this, menu->windowFlags());
    // An action takes effect only if its data holds a command number. handleCommand is virtual, so
    // derived fields can add their own.
    connect(menu, &QMenu::triggered, this, [this](QAction *a) {
        const QVariant id = a->data();
        if (id.isValid())
            handleCommand(id.toInt());
    });
}

void RIGHTSLE::contextMenuEvent(QContextMenuEvent *event)
{
    if (mContextMenu)
        mContextMenu->popup(event->globalPos());
    else
        QLineEdit::contextMenuEvent(event);
}

bool RIGHTSLE::handleCommand(int id)
{
    if (kind() != Kind::Date)
        return false;
    if (id == CmdCalendar) {
        // SHOWCALENDAR would just enter today's date with this option on, so it is switched off
        // for the call and restored once the modal calendar has closed.
        const bool saved = LDOUBLEASTODAY;
        LDOUBLEASTODAY = false;
        invokeOwnMethod(SYMMETHOD);
        LDOUBLEASTODAY = saved;
        return true;
    }
    if (id == CmdToday) {
        setVALUE(QDate::currentDate());
        setModified(true);
        VALUECHANGED = true;
        emit valueEdited();
        return true;
    }
    return false;
}

// --- popups -----------------------------------------------------------------

QWidget *RIGHTSLE::popupOwner() const { return window(); }

void RIGHTSLE::SETORIGIN(QWidget *popup)
{
    // The size has to be final first, as the calculations below depend on it.
    popup->adjustSize();
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int w = popup->width();
    const int h = popup->height();
    const int fh = height();
    // QRect's bottom/right are inclusive; the work area's edges are one further.
    const int aBottom = a.bottom() + 1;
    const int aRight = a.right() + 1;
    const int rBottom = r.bottom() + 1;
    const int rRight = r.right() + 1;
    // Below the field if there is room, else above. With the work area ending at 768, a field 24
    // high and a popup 200 high: a field top at 100 gives y = 126, and at 700 it gives 498.
    int y = (r.top() - 2 + h > aBottom) ? r.top() - 2 - h : r.top() + 2 + fh;
    // If the popup fits neither above nor below, it is placed near the bottom of the work area and
    // may cover the field: a top of 300 and a popup height of 500 give 242.
    if (r.top() - 2 - h < a.top() && rBottom + 2 + h > aBottom)
        y = aBottom - 2 - fh - h;
    // Starts at the field's left edge, or ends at its right edge when it would run off the screen:
    // with a right edge of 1000, a width of 300 and a limit of 1024, x is 698.
    const int x = (rRight - 2 + w > aRight) ? rRight - 2 - w : r.left() + 2;
    popup->move(x, y);
}

void RIGHTSLE::SHOWCALENDAR()
{
    // With the double-click-as-today option, only a call from the button opens the calendar; other
    // calls enter today's date and end here.
    if (mButton && LDOUBLEASTODAY && !LSENDFROMBUTTON) {
        setTEXTVALUE(uidate::toText(QDate::currentDate()));
        VALUECHANGED = true;
        setModified(true);
        emit valueEdited();
        return;
    }
    // The mark holds for one call only.
    LSENDFROMBUTTON = false;
    // 99 means that the first weekday hasn't been set; the locale's is then taken and kept.
    if (FIRSTDAYOFTHEWEEK == 99)
        FIRSTDAYOFTHEWEEK = firstDayOfWeekNumber(QLocale().firstDayOfWeek());
    const QString remembered = TEXTVALUE();
    // The calendar starts from a valid date, so today's is put into the field for the time being;
    // the remembered text comes back if no date is chosen.
    if (!uidate::isValidDateText(TEXTVALUE())) {
        setTEXTVALUE(uidate::toText(QDate::currentDate()));
        VALUECHANGED = true;
    }
    DLGPECALENDAR dialog(popupOwner(), this);
    SETORIGIN(&dialog);
    dialog.exec();
    // A field inside a grid (its cell editor) hands the date to the grid,
    // which takes it into its current cell as typed text; the grid keeps
    // the focus.
    QObject *grid = ownermethods::ownerWith(this, "PUTEDITVALUE");
    if (dialog.DSELECTED().isNull()) {
        if (VALUECHANGED) {
            setTEXTVALUE(remembered);
            VALUECHANGED = false;
        }
    } else {
        setVALUE(dialog.DSELECTED());
        // A masked date without content starts with a blank, so only a text with a visible first
        // character counts as a change.
        VALUECHANGED = TEXTVALUE().size() > 0 && TEXTVALUE()[0] > QLatin1Char(' ');
        setModified(true);
        emit valueEdited();
        if (grid)
            QMetaObject::invokeMethod(grid, "PUTEDITVALUE", Q_ARG(QVariant, QVariant(dialog.DSELECTED())));
    }
    if (!grid)
        setFocus(Qt::OtherFocusReason);
}

void RIGHTSLE::SHOWCALC()
{
    const double number = PARSEFORMATTEDNUMBER(TEXTVALUE(), mPicture, QStringLiteral("N"));
    // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 is handed over as
    // 0.3. The decimal sign is a point, as the calculator expects.
    POPUPCALC calc(popupOwner(), QString::number(number, 'g', 15));
    SETORIGIN(&calc);
    calc.exec();
    const QString result = calc.SEXPORT();
    if (result == QLatin1String("Error")) {
        // A failed calculation is never taken over as a number.
        INVALIDACTION();
    } else if (!result.isEmpty()) {
        QString localText = result;
        // The calculator returns a point; it is exchanged for the configured separator before the
        // text is read as a number, so "12.5" becomes "12,5" where a comma is set.
        localText.replace(QLatin1Char('.'), numberSettings().decimalSeparator);
        QString stripped;
        for (QChar c : localText)
            if (!CSTRIPCHARS.contains(c))
                stripped += c;
        setText(::formatUnderPicture(readNumber(stripped), mPicture));
        setModified(true);
        VALUECHANGED = true;
        emit valueEdited();
    }
    setFocus(Qt::OtherFocusReason);
}
