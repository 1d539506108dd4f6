// Keystroke editing of the right-aligned number and time fields. A number
// typed into such a field stays right-aligned under its picture the whole
// time: every key rebuilds the number from its integer and decimal parts and
// formats it again, and the caret is placed by rule. The widget feeds keys in
// and writes the result back; nothing here touches a widget.
#pragma once

#include "ui/core/numberformat.h"

#include <QString>

// The keys the editor knows besides typed characters.
enum class NumKeyCode { None, Backspace, Tab, Enter, End, Home, Left, Right, Delete };

struct NumKey {
    bool isChar = false;      // a typed character (else a key press)
    QChar ch;                 // the character of a typed key
    NumKeyCode code = NumKeyCode::None;
    bool shift = false;

    static NumKey character(QChar c) { return {true, c, NumKeyCode::None, false}; }
    static NumKey press(NumKeyCode k, bool shift = false) { return {false, QChar(), k, shift}; }
};

// Settings of one field for the editor.
struct NumFieldConfig {
    QString picture;           // the field's picture (required for number and time fields)
    int specDecimals = -1;     // decimals of an attached field specification, -1 without one
    bool timeField = false;    // a "99:99" time field of type C
    QString currencySymbol;    // empty until the locale's symbol was asked for
    QString stripChars;        // removed before a text is read as a number
    int overwriteSetting = 0;  // the edit's overwrite setting (1 or 2 allow overwriting)
    NumberSettings settings = numberSettings();

    // The characters stripped by default: the thousands separator and "()$ ".
    static QString defaultStripChars(const NumberSettings &s = numberSettings())
    {
        return QString(s.thousandsSeparator) + QStringLiteral("()$ ");
    }
};

// The field's state before and after a key.
struct NumFieldState {
    QString text;              // the text shown
    int selStart = 0;          // selection, zero-based; equal for a plain caret
    int selEnd = 0;
    bool selectAll = false;    // the whole text is selected: the next key replaces it
    bool negativePending = false;
};

struct NumEditResult {
    NumFieldState state;       // text, caret (selStart == selEnd) and flags after the key
    bool written = false;      // the text was written back (the field is modified)
    bool changeFlag = false;   // the field takes its value from the text at its next update
    bool beep = false;         // the key was refused
    bool passToEdit = false;   // a navigation key the edit itself must still carry out
};

// The formatted text of a number text: stripped of stripChars, read with the
// decimal separator, multiplied by factor and formatted under the picture.
// A time text (a ":" and no thousands separator) is read without its colons and
// keeps its sign. Clears negativePending once the number is not 0.
QString SETFIELD(const QString &text, int factor, const NumFieldConfig &config, bool &negativePending);

// One key on a number or time field. overwriteEnabled is true when the
// keyboard's Insert toggle is off.
NumEditResult PROCESSNUM(const NumFieldState &in, const NumKey &key, const NumFieldConfig &config,
                         bool overwriteEnabled = false);
