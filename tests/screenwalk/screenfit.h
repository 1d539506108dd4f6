// What the screen walk checks of every window and dialog that shows: the
// window with its frame lies inside the free area of its screen and leaves
// room for a window manager's title bar; a window in the shell's work area
// lies inside the area's visible part; every shown control lies inside the
// screen (controls in a scroll area count where the scroll area is); a
// window has a title of its own. It also notes which forms and window
// classes it has seen, so that the walk can tell what it never reached.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace screenwalk {

// A window manager's title bar is about 30 pixels high; the test platform's
// frame gives 2 of them.
inline constexpr int kTitleBarAllowance = 28;

class ScreenFit : public QObject {
public:
    ScreenFit() { qApp->installEventFilter(this); }
    ~ScreenFit() override { qApp->removeEventFilter(this); }

    // The step of the walk the next windows belong to (for the messages).
    QString step;
    // What did not fit, one line each.
    QStringList faults;
    // Form names (objectName of a form's top widget) and window classes seen.
    QSet<QString> seen;
    // Pictures are saved under this name's folder when set.
    QString pictureFolder;

    // Checks window now (once per window shown).
    void check(QWidget *window)
    {
        if (!window || !window->isVisible() || isPopup(window) || window->property("walkChecked").toBool())
            return;
        window->setProperty("walkChecked", true);
        ++mChecked;
        note(window);
        const QString name = describe(window);
        const QRect area = window->screen()->availableGeometry();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window)) {
            const QWidget *viewport = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
            if (viewport
                && (!viewport->rect().contains(sub->geometry()) || sub->height() + kTitleBarAllowance > viewport->height()))
                fault(name, QStringLiteral("window %1 in a work area of %2x%3")
                                .arg(rect(sub->geometry()))
                                .arg(viewport->width())
                                .arg(viewport->height()));
        } else if (window->isWindow()) {
            const QRect frame = window->frameGeometry();
            if (!area.contains(frame) || frame.height() + kTitleBarAllowance > area.height())
                fault(name, QStringLiteral("frame %1 on a free area of %2").arg(rect(frame), rect(area)));
            if (window->windowTitle().trimmed().isEmpty() && window->windowType() != Qt::SplashScreen
                && !(window->windowFlags() & Qt::FramelessWindowHint))
                fault(name, QStringLiteral("no title of its own"));
        }
        checkControls(window, name, area, QString());
        // Every page of a tab control, as the user clicks through them.
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible() || tabs->window() != window->window())
                continue;
            const int shown = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                if (page == shown || !tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                    continue;
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                note(window);
                checkControls(window, name + QStringLiteral(" page \"%1\"").arg(tabs->tabText(page)), area,
                              tabs->tabText(page));
            }
            tabs->setCurrentIndex(shown);
            QApplication::processEvents();
        }
    }

    // Checks every window that shows now.
    void checkAll()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            check(window);
            for (QMdiArea *area : window->findChildren<QMdiArea *>())
                for (QMdiSubWindow *sub : area->subWindowList())
                    check(sub);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            // Checked once its layout and placement are done.
            if (widget->isWindow() || qobject_cast<QMdiSubWindow *>(widget))
                QTimer::singleShot(0, widget, [this, widget] { check(widget); });
        }
        return false;
    }

private:
    void checkControls(QWidget *window, const QString &name, const QRect &area, const QString &page)
    {
        int reported = 0;
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (!control->isVisible() || control->isWindow() || control->size().isEmpty() || inScrolledPart(control, window))
                continue;
            const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
            if (!area.contains(global) && reported++ < 5)
                fault(name, QStringLiteral("%1 \"%2\" at %3 outside the screen")
                                .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName(),
                                     rect(global)));
        }
        if (!pictureFolder.isEmpty()) {
            QDir().mkpath(pictureFolder);
            window->grab().save(QStringLiteral("%1/%2.png").arg(pictureFolder, pictureName(window, page)));
        }
    }
    static bool isPopup(const QWidget *window)
    {
        const Qt::WindowType type = window->windowType();
        return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Drawer;
    }
    // A control inside a scroll area's viewport (reached by scrolling) or
    // inside the shell's work area (its windows are checked on their own).
    static bool inScrolledPart(const QWidget *control, const QWidget *window)
    {
        for (const QWidget *up = control->parentWidget(); up && up != window; up = up->parentWidget()) {
            const QWidget *area = up->parentWidget();
            if (auto *scroll = qobject_cast<const QAbstractScrollArea *>(area); scroll && scroll->viewport() == up)
                return true;
        }
        return false;
    }
    void note(QWidget *window)
    {
        seen.insert(QString::fromLatin1(window->metaObject()->className()));
        seen.insert(window->objectName());
        for (const QWidget *child : window->findChildren<QWidget *>()) {
            seen.insert(child->objectName());
            seen.insert(QString::fromLatin1(child->metaObject()->className()));
        }
    }
    QString describe(const QWidget *window) const
    {
        QString title = window->windowTitle();
        if (auto *sub = qobject_cast<const QMdiSubWindow *>(window); sub && sub->widget())
            title = sub->widget()->windowTitle();
        return QStringLiteral("%1: %2 \"%3\"").arg(step, QString::fromLatin1(window->metaObject()->className()), title);
    }
    QString pictureName(const QWidget *window, const QString &page) const
    {
        QString name = QStringLiteral("%1-%2").arg(step, describe(window).section(u' ', 1, 1));
        if (!page.isEmpty())
            name += QLatin1Char('-') + page;
        for (QChar &c : name)
            if (!c.isLetterOrNumber() && c != u'-')
                c = u'_';
        return QStringLiteral("%1-%2").arg(mChecked, 3, 10, QLatin1Char('0')).arg(name);
    }
    void fault(const QString &window, const QString &what) { faults << window + QStringLiteral(": ") + what; }
    static QString rect(const QRect &r)
    {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    int mChecked = 0;
};

} // namespace screenwalk
