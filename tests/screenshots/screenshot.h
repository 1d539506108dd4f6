// What the screenshot tests check on a shown window: it is on the X11
// platform, every named control is there and shown, nothing sticks out of
// its parent or the window, texts fit into their labels and buttons; and
// the picture is saved as a PNG beside the build for a look.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace screenshot {

inline bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

#define QV_NEED_X11()                                                                                            \
    do {                                                                                                         \
        if (!screenshot::onX11())                                                                                \
            GTEST_SKIP() << "no X display; tools/test runs these under Xvfb";                                    \
    } while (false)

// Shows window and waits until the X server has drawn it.
inline ::testing::AssertionResult showAndWait(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return ::testing::AssertionFailure() << "the window was never exposed";
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

// Every visible child lies inside its parent's rectangle, and so inside the window.
inline void expectNothingClipped(const QWidget &window)
{
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        if (!child->isVisible() || child->isWindow() || !child->parentWidget())
            continue;
        const QRect inParent = child->geometry();
        const QRect parentRect = child->parentWidget()->rect();
        EXPECT_TRUE(parentRect.contains(inParent))
            << child->metaObject()->className() << " " << child->objectName().toStdString() << " at ("
            << inParent.x() << "," << inParent.y() << " " << inParent.width() << "x" << inParent.height()
            << ") sticks out of its parent (" << parentRect.width() << "x" << parentRect.height() << ")";
    }
}

// Label and button texts fit: single-line texts into the width, wrapped
// texts into the height their width needs. Controls named in except are
// left out (each with its reason at the caller).
inline void expectTextsFit(const QWidget &window, const QStringList &except = {})
{
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || except.contains(label->objectName()))
            continue;
        const QRect inside = label->contentsRect();
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height() + 1)
                << "wrapped text of " << label->objectName().toStdString() << " needs more height";
        } else {
            const QFontMetrics metrics(label->font());
            const QString text = QString(label->text()).remove(QLatin1Char('&'));
            EXPECT_LE(metrics.horizontalAdvance(text), inside.width())
                << "text of " << label->objectName().toStdString() << " is cut off";
        }
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Tool bar buttons show their icon, not their text.
        if (!button->isVisible() || button->text().isEmpty() || qobject_cast<const QToolButton *>(button)
            || except.contains(button->objectName()))
            continue;
        const QFontMetrics metrics(button->font());
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        if (button->height() >= 2 * metrics.lineSpacing()) {
            // A button of two lines' height wraps its text (the multi-line
            // check box): the wrapped text needs to fit the height.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, button->width(), 10000), Qt::TextWordWrap, text);
            EXPECT_LE(wrapped.height(), button->height())
                << "wrapped text of button " << button->objectName().toStdString() << " needs more height";
            continue;
        }
        EXPECT_LE(metrics.horizontalAdvance(text), button->width())
            << "text of button " << button->objectName().toStdString() << " is cut off";
    }
}

// The named controls exist and are shown.
template <typename Widget> void expectControls(const QWidget &window, const QStringList &names)
{
    for (const QString &name : names) {
        const Widget *control = window.findChild<Widget *>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_TRUE(control->isVisible()) << name.toStdString();
        EXPECT_FALSE(control->visibleRegion().isEmpty()) << name.toStdString() << " is covered";
    }
}

// How many pixels of image inside area have colour (exactly).
inline int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
        }
    }
    return count;
}

// Grabs the window and saves it as SCREENSHOT_DIR/name.png.
inline QImage save(QWidget &window, const char *name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    const QPixmap picture = window.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
    return picture.toImage();
}

} // namespace screenshot
