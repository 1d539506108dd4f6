// The shared look of the edit fields: the edit font and the focus colours,
// read from the global value store (GETGLOBAL) at the moment of use. When the
// store does not hold them (tests, before start-up has filled it), the
// program's defaults apply: 9-point "Courier New", light blue RGB(158, 211, 253)
// while focused, white otherwise.
#pragma once

#include <QColor>
#include <QFont>
#include <QVariant>


namespace uiglobals {

// EDITFONT: the font of the edit fields.
QFont editFont();
// BRUSHFOCUS: the background of a focused, writable field.
QColor brushFocus();
// BRUSHNOTFOCUS: the background of every other field.
QColor brushNotFocus();

}  // namespace uiglobals

namespace uibeep {
// The system's simple beep for a refused keystroke or input.
void simple();
// The warning beep (twice for a date put right).
void warning();
// Beeps sounded so far in this process (for tests).
int count();
}  // namespace uibeep
