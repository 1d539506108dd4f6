// RPTBITTELESEN: prints text lines one per row, page after page, each page
// headed by the title and " QV-Prüf-HS" (Arial 24 bold), "Ausdruck: " with
// today's date and "Seite: " with the page number (Arial 10) and a rule;
// the lines in Arial 10. Prints only on a valid printer; with preview the
// report is shown in a preview first.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// printer: where to print (the system's default printer when null).
void RPTBITTELESEN(QWidget *owner, bool preview, const QStringList &lines, const QString &title,
                   QPrinter *printer = nullptr);
