/*
 * Replaces the size and paint code of QCheckBox with versions that wrap the caption. A layout asks
 * heightForWidth() for the height at a given width, and paintEvent() later wraps the text inside
 * the same textRect(), so measured and drawn lines agree. The indicator is painted separately,
 * beside the first line.
 */
#include "ui/multilinecheckbox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

MULTILINECHECKBOX::MULTILINECHECKBOX(QWidget *parent) : QCheckBox(parent)
{
    // A layout may make it narrower than its text: the text wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect MULTILINECHECKBOX::textRect(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    // Only the left edge moves: with an indicator of 16 and a gap of 6 pixels, a box 200 wide
    // leaves 178 for the text, starting at x = 22.
    return QRect(0, 0, width, height()).adjusted(indicator + spacing, 0, 0, 0);
}

QSize MULTILINECHECKBOX::sizeHint() const
{
    return {QCheckBox::sizeHint().width(), heightForWidth(width())};
}

QSize MULTILINECHECKBOX::minimumSizeHint() const
{
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, fontMetrics().horizontalAdvance(word));
    // What the one-line hint holds besides the text. A hint of 120 with a text of 98 gives 22;
    // with a longest word of 40 the minimum width is 62.
    const int beside = QCheckBox::sizeHint().width() - fontMetrics().horizontalAdvance(text());
    return {qMax(0, beside) + widest, QCheckBox::sizeHint().height()};
}

int MULTILINECHECKBOX::heightForWidth(int width) const
{
    const QRect text = textRect(width);
    // The large height leaves the width as the only limit. The width is kept at 1 or more because
    // textRect() goes negative in a box narrower than its indicator.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, qMax(1, text.width()), 100000), Qt::TextWordWrap,
                                                    this->text());
    return qMax(QCheckBox::sizeHint().height(), bounds.height());
}

void MULTILINECHECKBOX::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicatorWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    const QRect text = textRect();
    const QRect bounds = fontMetrics().boundingRect(text, Qt::TextWordWrap, this->text());
    // The text block is centred vertically, but starts at the top edge when it is taller than the
    // box.
    const int lineTop = qMax(0, (height() - bounds.height()) / 2);
    // The indicator is centred on the first line, not on the whole block: a line height of 15 and
    // an indicator of 13 put it 1 pixel below lineTop.
    option.rect = QRect(0, lineTop + (fontMetrics().height() - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text.adjusted(0, lineTop, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, this->text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = text.adjusted(-1, lineTop, 0, 0).intersected(rect());
        focus.rect.setHeight(qMin(focus.rect.height(), bounds.height() + 2));
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool MULTILINECHECKBOX::hitButton(const QPoint &pos) const
{
    // A click anywhere in the widget toggles the box, on the wrapped lines too.
    return rect().contains(pos);
}
