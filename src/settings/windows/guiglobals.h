// The GUI objects of the global value store: the edit font EDITFONT
// (Courier New, 9 points), the focus brush BRUSHFOCUS (RGB 158, 211, 253) and
// BRUSHNOTFOCUS (white), stored as QFont and QBrush.
#pragma once

// Registers the provider with the store; GENERATEGLOBALS then stores the three.
// Call once at start-up, before GENERATEGLOBALS.
void installGuiGlobals();
