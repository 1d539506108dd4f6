// Small additions to the widget classes that the program's windows use: the
// base of modal dialogs, taking the default-button frame off a button, the
// highlighted tab of a tab control, and the name and size of a font.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

class QPushButton;
class QTabWidget;

// DLGWINDOW: the base of the program's modal dialogs.
class DLGWINDOW : public QDialog {
    Q_OBJECT
public:
    explicit DLGWINDOW(QWidget *owner = nullptr) : QDialog(owner) { setModal(true); }
};

// Style bit of a push button that is the default button.
inline constexpr unsigned kDefaultButtonStyle = 1;

// HASSTYLE: true when the button has any of the bits (only the default-button
// bit is known).
bool HASSTYLE(const QPushButton &button, unsigned bits);
// REMOVESTYLE: takes the bits off; true also when the button had none of them.
bool REMOVESTYLE(QPushButton &button, unsigned bits);

// SETHIGHLIGHT: draws the tab of the page with the object name page
// highlighted or normal; false when the tab control has no such page.
bool SETHIGHLIGHT(QTabWidget &tabs, const QString &page, bool highlight = true);
// True when the page's tab is drawn highlighted.
bool isHighlighted(const QTabWidget &tabs, const QString &page);

// FONTNAME and PUNKTE: the face name and point size of a font.
inline QString FONTNAME(const QFont &font) { return font.family(); }
inline int PUNKTE(const QFont &font) { return font.pointSize(); }

// GETSCREENX: the width of the primary screen in pixels (0 without a screen).
int GETSCREENX();
