// The background pictures of the shell's themes, painted by the program
// itself: soft textures in the theme's colour family, sized as the theme
// table says, so that they tile without seams.
#pragma once

#include <QIcon>
#include <QPixmap>

// The picture of a theme picture name ("Water", "Shell_Gruen2" ...); an empty
// pixmap for names without one. Names compare without regard to case.
QPixmap themePicture(const QString &name);

// The program icon APP_ICONHS.
QIcon programIcon();
