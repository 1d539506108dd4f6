#include "themepictures.h"

#include "app/shellthemes.h"

#include <QPainter>
#include <QtMath>

namespace {

QColor familyColour(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("gelb")))
        return QColor(236, 204, 92);
    if (lower.contains(QLatin1String("orange")))
        return QColor(232, 146, 64);
    if (lower.contains(QLatin1String("gruen")))
        return QColor(96, 168, 96);
    if (lower.contains(QLatin1String("violett")))
        return QColor(146, 108, 180);
    return QColor(52, 109, 199);
}

// A seamless texture: waves whose periods divide the picture's size.
QPixmap texture(int width, int height, const QColor &base, int variant)
{
    QImage image(width, height, QImage::Format_RGB32);
    const double fx = 2 * M_PI / width;
    const double fy = 2 * M_PI / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double shade = std::sin(x * fx * (1 + variant % 2)) * std::cos(y * fy * (1 + variant / 2));
            shade += 0.5 * std::sin((x * fx + y * fy) * (2 + variant));
            const int delta = int(shade * 18);
            image.setPixelColor(x, y, QColor(std::clamp(base.red() + delta, 0, 255),
                                             std::clamp(base.green() + delta, 0, 255),
                                             std::clamp(base.blue() + delta, 0, 255)));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap themePicture(const QString &name)
{
    if (name.isEmpty())
        return QPixmap();
    for (const ShellTheme &theme : shellThemes()) {
        if (name.compare(QString::fromLatin1(theme.bitmap), Qt::CaseInsensitive) == 0 && theme.width > 0)
            return texture(theme.width, theme.height, familyColour(name), theme.number % 4);
    }
    return QPixmap();
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(52, 109, 199));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(size / 2);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("QV"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
