// The program's own small pictures for the toolbar and the menu items,
// painted at 16 x 16 pixels. Numbers are the image numbers of the command
// table (39 grade with pencil, 29 door with arrow, ...).
#pragma once

#include <QIcon>

// The picture of the image number; a plain frame for numbers without one.
QIcon shellImage(int number);
