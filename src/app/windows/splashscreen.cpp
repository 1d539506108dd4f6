#include "splashscreen.h"

#include "base/globalstore.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

SPLASHSCREEN::SPLASHSCREEN() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(444, 104);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void SPLASHSCREEN::SHOW()
{
    show();
    raise();
    QTimer::singleShot(3000, this, &QWidget::close);
    QApplication::processEvents();
}

void SPLASHSCREEN::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(52, 109, 199));
    painter.setPen(QColor(168, 204, 248));
    QFont title(QStringLiteral("Arial"), 22, QFont::Bold);
    painter.setFont(title);
    painter.drawText(rect().adjusted(0, 8, 0, -30), Qt::AlignCenter, QStringLiteral("QV-Prüf-HS"));
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(0, 50, 0, -8), Qt::AlignCenter,
                     QStringLiteral("HS-Abschlussprüfung %1 · Version %2")
                         .arg(QString::fromLatin1(kExamYear), QString::fromLatin1(kProgramVersion)));
}
