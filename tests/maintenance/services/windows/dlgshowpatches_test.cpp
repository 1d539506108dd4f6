// The change history: Windows-1252 text shown unwrapped and read-only, the
// missing file's text, and the printout read back from a PDF; a page too
// short for a line ends with its message, and so does a machine without a
// printer.
#include "maintenance/services/windows/dlgshowpatches.h"

#include "pdftools.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(ChangeHistory, ShowsPrintsAndSaysWhenMissing)
{
    QTemporaryDir dir;
    RecordingUserInterface ui;
    {
        DLGSHOWPATCHES dialog(nullptr, dir.path() + QLatin1Char('/'));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Historie der Programmänderungen (BitteLesen-Datei)"));
        EXPECT_EQ(dialog.lines(), QStringList{QStringLiteral("BitteLesen.txt nicht gefunden!")});
    }
    QFile file(dir.filePath(QStringLiteral("BitteLesen.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray longLine(300, 'x');
    file.write("Version 13.1.002\r\nVerbesserte Pr\xfc""fung der Noten\r\n" + longLine + "\r\n");
    file.close();
    QStringList printed;
    QString printedTitle;
    DLGSHOWPATCHES dialog(nullptr, dir.path() + QLatin1Char('/'), [&](const QStringList &lines, const QString &title) {
        printed = lines;
        printedTitle = title;
    });
    dialog.show();
    auto *edit = dialog.findChild<QPlainTextEdit *>(QStringLiteral("MLTEXT"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(dialog.lines().value(1), QStringLiteral("Verbesserte Prüfung der Noten"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHPRINT")), Qt::LeftButton);
    EXPECT_EQ(printedTitle, QStringLiteral("BitteLesen-Datei"));
    EXPECT_EQ(printed.value(2), QString::fromLatin1(longLine));
    EXPECT_TRUE(ui.messages.isEmpty());

    // The printout itself, as a PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("bittelesen.pdf"));
    printer.setOutputFileName(pdf);
    QStringList many = printed;
    for (int i = 0; i < 120; ++i)
        many.append(QStringLiteral("Zeile %1").arg(i));
    EXPECT_TRUE(DLGSHOWPATCHES::printLines(many, printedTitle, &printer));
    EXPECT_TRUE(ui.messages.isEmpty());
    const std::optional<QString> text = pdftools::text(pdf);
    ASSERT_TRUE(text) << "pdftotext (poppler-utils, installed by tools/setup) did not read the PDF";
    EXPECT_TRUE(text->contains(QStringLiteral("BitteLesen-Datei QV-Prüf-HS")));
    EXPECT_TRUE(text->contains(QStringLiteral("Verbesserte Prüfung der Noten")));
    EXPECT_TRUE(text->contains(QStringLiteral("Seite: 2")));
    EXPECT_TRUE(text->contains(QStringLiteral("Zeile 119")));
    // The 300 characters of the long line stay on the paper: wrapped, none lost.
    EXPECT_EQ(QString(*text).remove(QRegularExpression(QStringLiteral("[^x]"))).size(), 300);
}

// A page too short for one line below the header: the printout ends at once
// with its message instead of adding empty pages.
TEST(ChangeHistory, APageTooShortEndsWithItsMessage)
{
    QTemporaryDir dir;
    RecordingUserInterface ui;
    for (const double height : {20.0, 34.0}) {
        SCOPED_TRACE(height);
        ui.messages.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("short.pdf")));
        printer.setPageSize(QPageSize(QSizeF(100, height), QPageSize::Millimeter));
        EXPECT_FALSE(DLGSHOWPATCHES::printLines({QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2")},
                                                QStringLiteral("BitteLesen-Datei"), &printer));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Druckerfehler"));
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("Der Druckbereich des Papiers ist zu klein: unter dem Kopf passt keine Zeile."));
    }
    // A page just long enough prints one line a page and ends.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("tight.pdf"));
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QSizeF(100, 46), QPageSize::Millimeter));
    ui.messages.clear();
    EXPECT_TRUE(DLGSHOWPATCHES::printLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                           QStringLiteral("T"), &printer));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(pdftools::pageCount(pdf), 3);
}

// Without a printer set up the print button says so and prints nothing.
TEST(ChangeHistory, WithoutAPrinterTheButtonSaysSo)
{
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "the tests see no printer of the machine";
    QTemporaryDir dir;
    RecordingUserInterface ui;
    DLGSHOWPATCHES dialog(nullptr, dir.path() + QLatin1Char('/'));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHPRINT")), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Druckerfehler"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Es ist kein Drucker eingerichtet."));
}

} // namespace
