// The change history: Windows-1252 text shown unwrapped and read-only, the
// missing file's text, and the printout read back from a PDF.
#include "maintenance/services/windows/dlgshowpatches.h"
#include "maintenance/services/windows/rptbittelesen.h"

#include "pdftools.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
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
    RPTBITTELESEN(nullptr, false, many, printedTitle, &printer);
    const std::optional<QString> text = pdftools::text(pdf);
    if (!text)
        GTEST_SKIP() << "pdftotext missing";
    EXPECT_TRUE(text->contains(QStringLiteral("BitteLesen-Datei QV-Prüf-HS")));
    EXPECT_TRUE(text->contains(QStringLiteral("Verbesserte Prüfung der Noten")));
    EXPECT_TRUE(text->contains(QStringLiteral("Seite: 2")));
    EXPECT_TRUE(text->contains(QStringLiteral("Zeile 119")));
}

} // namespace
