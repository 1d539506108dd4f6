// The shared look of the edit fields: the edit font and the focus colours.
// They are global values of the application, read at the moment of use. Until
// the application's global value store is connected (setGlobalLookup), the
// program's defaults apply: 9-point "Courier New", light blue RGB(158, 211, 253)
// while focused, white otherwise.
#pragma once

#include <QColor>
#include <QFont>
#include <QVariant>

#include <functional>

namespace uiglobals {

// Installs the lookup of a global value by name ("EDITFONT", "BRUSHFOCUS",
// "BRUSHNOTFOCUS"); it returns an invalid QVariant for a value it does not hold.
void setGlobalLookup(std::function<QVariant(const QString &)> lookup);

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
