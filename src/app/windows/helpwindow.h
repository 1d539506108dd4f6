// HELPWINDOW: the program's own help window, a text browser over the shipped
// HTML help pages. It is used where the desktop has no program for HTML
// files, so that "Hilfe" never does nothing. Links between the pages stay
// in the window; links to the web go to the desktop's browser.
#pragma once

#include <QWidget>

class QTextBrowser;

class HELPWINDOW : public QWidget {
    Q_OBJECT
public:
    explicit HELPWINDOW(QWidget *owner = nullptr);

    QTextBrowser *browser() const { return mBrowser; }
    // Shows page (a local HTML file) and brings the window to the front.
    void showPage(const QString &page);

    // The one help window of the program, created on first use; it stays
    // until the user closes it.
    static HELPWINDOW *instance();
    // The open help window, nullptr when none is open.
    static HELPWINDOW *openInstance();

private:
    QTextBrowser *mBrowser;
};
