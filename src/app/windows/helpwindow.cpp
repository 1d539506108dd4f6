/*
 * Shows local help pages in a single reusable window. instance() creates the window or returns the
 * open one, and showPage loads a page and brings it forward; the title follows the page through
 * sourceChanged.
 */
#include "helpwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPointer<HELPWINDOW> &current()
{
    // The QPointer turns null when closing deletes the window, so instance() then builds a new one
    // instead of returning a dangling pointer.
    static QPointer<HELPWINDOW> window;
    return window;
}

} // namespace

HELPWINDOW::HELPWINDOW(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HELPWINDOW"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Hilfe"));
    mBrowser = new QTextBrowser(this);
    mBrowser->setObjectName(QStringLiteral("HELPBROWSER"));
    mBrowser->setOpenLinks(true);
    mBrowser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mBrowser);
    resize(760, 560);
    // Esc closes the help as its close box does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(mBrowser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = mBrowser->documentTitle().trimmed();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe - ") + title);
    });
}

void HELPWINDOW::showPage(const QString &page)
{
    // Set before the source, so that relative names in the page are looked up in its own folder.
    mBrowser->setSearchPaths({QFileInfo(page).absolutePath()});
    mBrowser->setSource(QUrl::fromLocalFile(page));
    show();
    raise();
    activateWindow();
}

HELPWINDOW *HELPWINDOW::instance()
{
    // The active window becomes the owner, and deleting it also deletes the help window.
    if (!current())
        current() = new HELPWINDOW(QApplication::activeWindow());
    return current();
}

HELPWINDOW *HELPWINDOW::openInstance()
{
    return current();
}
