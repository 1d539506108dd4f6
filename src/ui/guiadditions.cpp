/*
 * Helpers that read and change stock Qt widgets from outside, so the default-button state and the
 * highlight live only in the widget itself. The tab functions turn a page's object name into its
 * index first and then work on the tab bar by that index.
 */
#include "guiadditions.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

int pageIndex(const QTabWidget &tabs, const QString &page)
{
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.widget(i)->objectName() == page)
            return i;
    }
    return -1;
}

} // namespace

bool HASSTYLE(const QPushButton &button, unsigned bits)
{
    return (bits & kDefaultButtonStyle) && (button.isDefault() || button.autoDefault());
}

bool REMOVESTYLE(QPushButton &button, unsigned bits)
{
    if (!HASSTYLE(button, bits))
        return true;
    button.setDefault(false);
    // HASSTYLE() counts an auto-default button as having the bit, so both properties must go or
    // the bit would still read as set.
    button.setAutoDefault(false);
    return true;
}

bool SETHIGHLIGHT(QTabWidget &tabs, const QString &page, bool highlight)
{
    const int index = pageIndex(tabs, page);
    if (index < 0)
        return false;
    // An invalid colour makes the tab bar draw the tab in its normal text colour again, which is
    // how a highlight is taken off.
    tabs.tabBar()->setTabTextColor(index, highlight ? tabs.palette().color(QPalette::Highlight) : QColor());
    return true;
}

bool isHighlighted(const QTabWidget &tabs, const QString &page)
{
    const int index = pageIndex(tabs, page);
    return index >= 0 && tabs.tabBar()->tabTextColor(index).isValid() &&
           tabs.tabBar()->tabTextColor(index) == tabs.palette().color(QPalette::Highlight);
}

int GETSCREENX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}
