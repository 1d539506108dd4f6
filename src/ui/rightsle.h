// The right-aligned edit field, base of the date, calculator, file, folder,
// search and timer fields. A number typed into it stays right-aligned under its
// picture the whole time; date fields step with the keypad's plus and minus and
// take "t" for today; Enter and (on request) the arrows move the focus; an
// optional button inside the field opens a popup calculator or calendar.
#pragma once

#include "ui/core/datefunctions.h"
#include "ui/core/formattedstring.h"
#include "ui/core/holidays.h"
#include "ui/core/numberedit.h"
#include "ui/core/numberformat.h"

#include <QLineEdit>
#include <QVariant>

#include <memory>
#include <optional>

class QMenu;
class SLEBUTTON;

class RIGHTSLE : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Date, Number, Time, Other };
    // Context-menu commands: date field "&Today" and "&Calendar...", calculator field "&Calculator".
    enum Command { CmdToday = 22580, CmdCalendar = 22581, CmdCalculator = 22568 };

    explicit RIGHTSLE(QWidget *owner = nullptr);
    ~RIGHTSLE() override;

    // --- field specification, picture and kind
    // Attaches a field specification (type, width, decimals, picture); the text is emptied.
    void setFIELDSPEC(const std::optional<UiFieldSpec> &spec);
    std::optional<UiFieldSpec> FIELDSPEC() const { return mSpec; }
    // Exchanges the field specification and keeps the text.
    void UPDATEFIELDSPEC(const UiFieldSpec &spec);
    void setPICTURE(const QString &picture);
    QString PICTURE() const { return mPicture; }
    // Sets the type letter of the formatted string (nothing without a picture).
    void setTYPE(QChar type);
    Kind kind() const;

    // --- value and text
    // Number fields: the number of the current text; date fields: the date of the
    // text (null when empty); others: the stored value.
    QVariant VALUE() const;
    void setVALUE(const QVariant &value);
    // The text with input-mask blanks kept.
    QString TEXTVALUE() const { return displayText(); }
    void setTEXTVALUE(const QString &text);
    bool VALUECHANGED = false;
    // The value as a zero-padded whole number / trimmed text.
    QString ZEROPAD() const;
    QString TRIMVALUE() const;

    // --- options
    int FOCUSSELECT = 2;  // 0 select all, 1 text up to its last non-blank, 2 caret at start, 3 caret at end
    void setOBEYFOCUS(bool on) { mObeyFocus = on; }
    void setPROCESSENTERKEY(bool on) { LIGNOREENTER = !on; }
    void setPROCESSARROWKEYS(bool on) { LIGNOREARROWS = !on; }
    void setDOUBLEASTODAY(bool on) { LDOUBLEASTODAY = on; }
    void setDATERANGE(const std::optional<WMDATERANGE> &range) { mDateRange = range; }
    std::optional<WMDATERANGE> DATERANGE() const { return mDateRange; }
    void setHOLIDAY(const HolidayList &holidays) { mHolidays = holidays; }
    HolidayList HOLIDAY() const { return mHolidays; }
    // Reads the locale's currency symbol and position; the symbol is stripped from typed numbers.
    QString CURRENCYSYMBOL();
    int CURRENCYPOSITION() const { return mCurrencyPosition; }
    // The edit's overwrite setting (1 or 2: digits may type over when Insert is off).
    int OVERWRITE = 0;

    // --- in-field button
    // Creates the button at the right end of the field with that picture.
    void ASSIGNIMAGE(const QString &name);
    SLEBUTTON *PB() const { return mButton; }
    void SHOWPB();
    void setREADONLY(bool readOnly);
    void ENABLE();
    void DISABLE();

    // --- keystroke processing
    // Moves the focus by NDIRECTION (1 next, 2 previous); false when it did not.
    virtual bool PROCESSENTER();
    // Moves the focus for Up and Down; false for other keys.
    virtual bool PROCESSARROW(int key);
    // Types the clipboard's text into a number field as single characters, leaving
    // out stripped characters; false without text on the clipboard.
    bool RSLEPASTE();
    // The text formatted under the field's picture (see the core SETFIELD).
    QString SETFIELD(const QString &text, int factor);
    // True when the keyboard's Insert toggle is off.
    static bool ISOVERWRITEMODEENABLED();
    // A refused keystroke: the system's simple beep.
    void INVALIDACTION();

    // --- popups
    Q_INVOKABLE void SHOWCALENDAR();
    Q_INVOKABLE void SHOWCALC();
    // Moves a popup next to the field, inside the screen's work area.
    void SETORIGIN(QWidget *popup);
    // The window that owns the field's popups.
    QWidget *popupOwner() const;

    // --- the field's working state: sign typed ahead, selection, keys, and the
    // hand-over to the calendar and the calculator
    bool LNEGATIVEPENDING = false;
    bool LSELECTALL = false;
    bool LIGNOREENTER = false;
    bool LIGNOREARROWS = true;
    QString CSTRIPCHARS;
    bool LDOUBLEASTODAY = false;
    int NLASTCARET = -1;
    bool LALIGNCALENDARLEFT = true;
    unsigned FIRSTDAYOFTHEWEEK = 99;
    int NDIRECTION = 1;
    QByteArray SYMMETHOD = "SHOWCALENDAR";
    QByteArray SYMCALCMETHOD = "SHOWCALC";
    bool LSENDFROMBUTTON = false;
    bool LREMEMBERPOSITION = false;

    // The context menu shown on a right click (owned by the field).
    void setCONTEXTMENU(QMenu *menu);
    QMenu *CONTEXTMENU() const { return mContextMenu; }

signals:
    // The user changed the value (typed, stepped, chose from a popup).
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // A command of the field's context menu; true when handled.
    virtual bool handleCommand(int id);
    // Calls the method named by name on the field when it has one.
    bool invokeOwnMethod(const QByteArray &name);
    // The date keys: keypad plus/minus step a day, "t" sets today.
    void CALKEYDOWN(int qtKey, QChar ch);
    // Feeds one key to the number editor and writes the result back.
    void PROCESSNUM(const NumKey &key);
    NumFieldConfig numConfig() const;
    void writeText(const QString &text);
    bool valueIsEmpty() const;

private:
    void placeButton();
    void applyFocusSelect();

    std::optional<UiFieldSpec> mSpec;
    QString mPicture;
    QChar mType;
    std::unique_ptr<RIGHTSLEFORMATTEDSTRING> mFormatted;
    QVariant mValue;
    bool mObeyFocus = false;
    std::optional<WMDATERANGE> mDateRange;
    HolidayList mHolidays;
    QString mCurrencySymbol;
    int mCurrencyPosition = 0;
    SLEBUTTON *mButton = nullptr;
    QMenu *mContextMenu = nullptr;
};
