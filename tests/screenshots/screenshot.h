// What the screenshot tests check on a shown window: it is on the X11
// platform, every named control is there and shown, nothing sticks out of
// its parent or the window, texts fit where they are shown; and
// the picture is saved as a PNG beside the build for a look.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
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

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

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
        // An empty widget (a tab bar without tabs) shows nothing to stick out.
        if (!child->isVisible() || child->isWindow() || !child->parentWidget() || child->size().isEmpty())
            continue;
        const QRect inParent = child->geometry();
        const QRect parentRect = child->parentWidget()->rect();
        EXPECT_TRUE(parentRect.contains(inParent))
            << child->metaObject()->className() << " " << child->objectName().toStdString() << " at ("
            << inParent.x() << "," << inParent.y() << " " << inParent.width() << "x" << inParent.height()
            << ") sticks out of its parent (" << parentRect.width() << "x" << parentRect.height() << ")";
    }
}

// How wide a check box or radio button draws its indicator and the gap
// before its text.
inline int indicatorWidth(const QAbstractButton &button)
{
    const QStyle *style = button.style();
    if (qobject_cast<const QRadioButton *>(&button))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button)
               + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button);
    if (qobject_cast<const QCheckBox *>(&button))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button)
               + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
    return 0;
}

inline std::string nameOf(const QWidget &widget)
{
    QString name = widget.objectName();
    for (const QWidget *up = widget.parentWidget(); name.isEmpty() && up; up = up->parentWidget())
        name = up->objectName();
    return std::string(widget.metaObject()->className()) + " " + name.toStdString();
}

// Texts fit as the window shows them: labels and buttons (check boxes and
// radio buttons beside their indicator; single-line texts into the width,
// wrapped texts into the height their width needs), group box titles, the
// sections of column and row headings, line edits (a text longer than its
// field is shown from its start) and the cells of tables and of the
// calendar (its day names included). Controls named in except are left out
// (each with its reason at the caller).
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
            int widest = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            EXPECT_LE(widest + std::max(0, label->indent()), inside.width())
                << "text \"" << text.toStdString() << "\" of " << nameOf(*label) << " is cut off";
        }
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Tool bar buttons show their icon, not their text.
        if (!button->isVisible() || button->text().isEmpty() || qobject_cast<const QToolButton *>(button)
            || except.contains(button->objectName()))
            continue;
        const QFontMetrics metrics(button->font());
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        const int room = button->width() - indicatorWidth(*button);
        if (button->height() >= 2 * metrics.lineSpacing()) {
            // A button of two lines' height wraps its text (the multi-line
            // check box): the wrapped text needs to fit the height.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
            EXPECT_LE(wrapped.height(), button->height())
                << "wrapped text of button " << nameOf(*button) << " needs more height";
            continue;
        }
        EXPECT_LE(metrics.horizontalAdvance(text), room)
            << "text \"" << text.toStdString() << "\" of button " << nameOf(*button) << " is cut off";
    }
    for (const QGroupBox *box : window.findChildren<QGroupBox *>()) {
        if (!box->isVisible() || box->title().isEmpty() || except.contains(box->objectName()))
            continue;
        const QString title = QString(box->title()).remove(QLatin1Char('&'));
        const int indicator = box->isCheckable()
            ? box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                  + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box)
            : 0;
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(title) + indicator, box->width())
            << "title \"" << title.toStdString() << "\" of " << nameOf(*box) << " is cut off";
    }
    // Column and row headings: each section's text within its section.
    for (const QHeaderView *header : window.findChildren<QHeaderView *>()) {
        if (!header->isVisible() || !header->model() || except.contains(header->objectName()))
            continue;
        const QWidget *owner = header->parentWidget() ? header->parentWidget() : header;
        if (except.contains(owner->objectName()))
            continue;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const bool horizontal = header->orientation() == Qt::Horizontal;
        const int count = horizontal ? header->model()->columnCount() : header->model()->rowCount();
        for (int section = 0; section < count; ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString text = header->model()->headerData(section, header->orientation()).toString();
            if (text.isEmpty())
                continue;
            const QVariant fontData = header->model()->headerData(section, header->orientation(), Qt::FontRole);
            const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : header->font());
            int widest = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            const int lines = int(text.count(QLatin1Char('\n'))) + 1;
            int needed = widest + margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin / 2;
            const int room = horizontal ? header->sectionSize(section) : header->width();
            const int height = horizontal ? header->height() : header->sectionSize(section);
            EXPECT_LE(needed, room) << "heading \"" << text.toStdString() << "\" of " << nameOf(*owner)
                                    << " is cut off";
            EXPECT_LE(lines * metrics.height(), height)
                << "heading \"" << text.toStdString() << "\" of " << nameOf(*owner) << " needs more height";
        }
    }
    // Line edits show their text from its start, or whole.
    for (const QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || edit->text().isEmpty() || edit->hasFocus() || except.contains(edit->objectName())
            || edit->echoMode() != QLineEdit::Normal)
            continue;
        // An empty date or number picture ("  .  .    ") has nothing to show.
        const QString shown = edit->displayText();
        if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const QFontMetrics metrics(edit->font());
        const QMargins margins = edit->textMargins();
        const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // Two pixels of room on each side inside the frame, as QLineEdit keeps.
        const int room = edit->width() - frame - margins.left() - margins.right() - 4;
        if (metrics.horizontalAdvance(shown) <= room)
            continue;
        EXPECT_EQ(edit->cursorPosition(), 0) << "field " << nameOf(*edit) << " shows the end of \""
                                             << edit->text().toStdString() << "\", not its start";
    }
    // Cells of grids and the calendar's day names: the shown text within
    // its cell (the first rows, as the window opens).
    for (const QTableView *table : window.findChildren<QTableView *>()) {
        if (!table->isVisible() || !table->model() || except.contains(table->objectName()))
            continue;
        const QAbstractItemModel *model = table->model();
        const QStyle *style = table->style();
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        for (int row = 0; row < std::min(model->rowCount(), 30); ++row) {
            if (table->isRowHidden(row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                if (table->isColumnHidden(column) || table->columnWidth(column) == 0)
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString().trimmed();
                if (text.isEmpty() || text.contains(u'\n'))
                    continue;
                int extra = 0;
                if (index.data(Qt::CheckStateRole).isValid())
                    extra += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, table) + margin;
                if (index.data(Qt::DecorationRole).isValid())
                    extra += table->iconSize().width() + margin;
                const QVariant fontData = index.data(Qt::FontRole);
                const QFont font = fontData.isValid() ? fontData.value<QFont>() : table->font();
                EXPECT_LE(QFontMetrics(font).horizontalAdvance(text) + margin + extra, table->visualRect(index).width())
                    << "cell " << row << "," << column << " \"" << text.toStdString() << "\" of " << nameOf(*table)
                    << " is cut off";
            }
        }
    }
}

// Contrast of two colours as the eye sees it: 1 for equal colours, 21 for
// black on white.
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Labels drawn over a coloured background (one that is not the window's
// own), enabled or not, are readable there: on the picture of the window,
// the text's colour stands out from the colour around it at least as far
// as ordinary text should (4.5 to 1).
inline void expectLabelsReadable(QWidget &window)
{
    const QImage picture = window.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        const QRect area(label->mapTo(&window, QPoint(0, 0)) * scale, label->size() * scale);
        const QImage part = picture.copy(area);
        std::map<QRgb, int> counts;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                ++counts[part.pixel(x, y)];
        if (counts.empty())
            continue;
        const QColor background(std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                                    return a.second < b.second;
                                })->first);
        if (background.rgb() == label->palette().color(QPalette::Window).rgb())
            continue;
        double best = 1;
        for (const auto &entry : counts)
            best = std::max(best, contrast(QColor(entry.first), background));
        EXPECT_GE(best, 4.5) << "text \"" << label->text().toStdString() << "\" of " << nameOf(*label)
                             << " is hard to read on its background " << background.name().toStdString();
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
