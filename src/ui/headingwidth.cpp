/*
 * Measures a heading line by line in the font it is drawn with and adds the style's header margin
 * on both sides.
 */
#include "headingwidth.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

int headingWidth(const QHeaderView &header, int section)
{
    const QAbstractItemModel *model = header.model();
    if (!model)
        return 0;
    // A model may give a section its own font; an invalid variant means that the header's font
    // applies.
    const QVariant font = model->headerData(section, header.orientation(), Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : header.font());
    int widest = 0;
    for (const QString &line : model->headerData(section, header.orientation()).toString().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
}
