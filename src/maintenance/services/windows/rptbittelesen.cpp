/*
 * Prints a list of lines under a repeated page heading, directly or through a preview. Both ways
 * end in paintReport, which measures everything on the printer it is given.
 */
#include "rptbittelesen.h"

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

void paintReport(QPrinter &printer, const QStringList &lines, const QString &title)
{
    QPainter p;
    if (!p.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int width = page.width();
    const int height = page.height();
    const QFont titleFont(QStringLiteral("Arial"), 24, QFont::Bold);
    const QFont textFont(QStringLiteral("Arial"), 10);
    // Measured against the printer, because screen metrics would not fit its resolution.
    const int lineHeight = QFontMetrics(textFont, &printer).lineSpacing();
    int pageNumber = 1;
    qsizetype next = 0;
    // The loop runs at least once, so an empty list still gives one page with its heading.
    do {
        // begin() has already opened the first page.
        if (pageNumber > 1)
            printer.newPage();
        p.setFont(titleFont);
        const int titleHeight = QFontMetrics(titleFont, &printer).lineSpacing();
        p.drawText(QRect(0, 0, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   title + QStringLiteral(" QV-Prüf-HS"));
        p.setFont(textFont);
        // With a title height of 240 and a line height of 100, the date stands at 290, the rule at
        // 440 and the first line at 490. A page 1000 high then takes five lines, so twelve lines
        // need three pages.
        int y = titleHeight + lineHeight / 2;
        p.drawText(QRect(0, y, width, lineHeight), Qt::AlignLeft,
                   QStringLiteral("Ausdruck: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        p.drawText(QRect(0, y, width, lineHeight), Qt::AlignRight, QStringLiteral("Seite: %1").arg(pageNumber));
        y += lineHeight + lineHeight / 2;
        p.drawLine(0, y, width, y);
        y += lineHeight / 2;
        while (next < lines.size() && y + lineHeight <= height) {
            p.drawText(QRect(0, y, width, lineHeight), Qt::AlignLeft | Qt::TextSingleLine, lines[next]);
            y += lineHeight;
            ++next;
        }
        ++pageNumber;
    } while (next < lines.size());
    p.end();
}

} // namespace

void RPTBITTELESEN(QWidget *owner, bool preview, const QStringList &lines, const QString &title, QPrinter *printer)
{
    QPrinter own(QPrinter::HighResolution);
    QPrinter &target = printer ? *printer : own;
    if (!target.isValid())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (preview) {
        QPrintPreviewDialog dialog(&target, owner);
        // The preview may ask for painting repeatedly, for instance after a change of paper; each
        // call starts again at the first line. The captured references stay valid because exec()
        // returns only when the preview closes.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter *p) { paintReport(*p, lines, title); });
        QApplication::restoreOverrideCursor();
        dialog.exec();
        return;
    }
    paintReport(target, lines, title);
    QApplication::restoreOverrideCursor();
}
