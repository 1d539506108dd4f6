// N_CHECK2: the mark test of N_CHECK for a mark typed into an edit field,
// showing the verdict in the field itself: red behind a refused mark, white
// behind a valid one; an empty mark (0) leaves the field as it is. The
// library keeps it beside N_CHECK for forms that want the colour.
#pragma once

class QWidget;

// True for 0 and for 1 to 6 inclusive. False (with the system's error sound)
// otherwise, and then edit's background becomes solid red; a valid non-zero
// mark makes it solid white. edit may be nullptr (only the test then).
bool N_CHECK2(double mark, QWidget *edit);
