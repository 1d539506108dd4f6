// The maintenance dialogs on the X11 platform: the update wizard, restore,
// the medium chooser, news, about, hotline, system information and the
// change history. Each shows its buttons, nothing sticks out, texts fit.
#include "screenshot.h"

#include "maintenance/services/backuplayout.h"
#include "maintenance/services/news.h"
#include "maintenance/services/windows/aboutdialogs.h"
#include "maintenance/services/windows/dlginetupdate.h"
#include "maintenance/services/windows/dlgkopierziel.h"
#include "maintenance/services/windows/dlgrestore.h"
#include "maintenance/services/windows/dlgshownachrichten.h"
#include "maintenance/services/windows/dlgshowpatches.h"
#include "maintenance/services/windows/dlgsysinfo.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {

// Shows the dialog, checks it and saves its picture under name, which also marks the messages of
// failed checks. A failed ASSERT ends only this helper; the calling test goes on with its next
// dialog.
void check(QWidget &w, const char *name, const QStringList &controls)
{
    SCOPED_TRACE(name);
    ASSERT_TRUE(screenshot::showAndWait(w));
    screenshot::expectControls<QWidget>(w, controls);
    screenshot::expectNothingClipped(w);
    screenshot::expectTextsFit(w);
    screenshot::save(w, name);
}

// Tries both editor types, because QPlainTextEdit is not derived from QTextEdit and one search
// would miss the other. Without a match the result is an empty string.
QString textOf(const QWidget &w, const char *name)
{
    const QString objectName = QString::fromLatin1(name);
    if (const auto *plain = w.findChild<QPlainTextEdit *>(objectName))
        return plain->toPlainText();
    if (const auto *rich = w.findChild<QTextEdit *>(objectName))
        return rich->toPlainText();
    return {};
}

// Each line of the system information is "label<TAB>value": every value
// starts at the same x, whatever the labels' widths.
void expectValuesInOneColumn(QWidget &w)
{
    auto *info = w.findChild<QPlainTextEdit *>(QStringLiteral("MLINFO"));
    ASSERT_NE(info, nullptr);
    // A set keeps each start position once, so a single entry at the end means that the values are
    // aligned.
    QSet<int> starts;
    int lines = 0;
    for (QTextBlock block = info->document()->begin(); block.isValid(); block = block.next()) {
        const int tab = int(block.text().indexOf(QLatin1Char('\t')));
        // Lines without a tab have no value. A block that is not laid out has no text line to ask
        // for a position.
        if (tab < 0 || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        ++lines;
        // The value starts one character after the tab: in "Name<TAB>X" the tab is at 4 and the
        // value at 5. Rounding to whole pixels keeps tiny differences from counting as another
        // column.
        starts.insert(qRound(block.layout()->lineForTextPosition(tab + 1).cursorToX(tab + 1)));
    }
    // A single line would be aligned with itself, so the check below means something only with
    // several lines.
    EXPECT_GE(lines, 10);
    EXPECT_EQ(starts.size(), 1) << "the values start at " << starts.size() << " different places";
}

// Each dialog lives in its own block and is destroyed before the next one is built. The temporary
// folder outlasts them all and holds the backup slots and the change history.
TEST(MaintenanceScreenshot, OfTheMaintenanceDialogs)
{
    QV_NEED_X11();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString medium = dir.filePath(QStringLiteral("STICK"));
    // Only three of the days get a backup marker. The leading 0 in the text completes the day to
    // two digits, so day 1 gives 02 and day 5 gives 06; this holds as long as day + 1 stays below
    // 10.
    for (int day : {1, 3, 5}) {
        const QString slot = backuplayout::slotFolder(medium, day);
        QDir().mkpath(slot);
        QFile marker(slot + QStringLiteral("/__BACKUP.Za_RI"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write(QStringLiteral("0%1.03.202614:05:09S13.1.001").arg(day + 1).toLatin1());
    }
    {
        DLGINETUPDATE w;
        w.resize(560, 360);
        check(w, "wizard_start", {"PSHNEXT", "PSHCANCEL"});
    }
    {
        DLGRESTORE w({medium, QStringLiteral("/")}, dir.path());
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("CMBDRIVES"));
        ASSERT_NE(combo, nullptr);
        // findText() returns -1 for a missing entry, which empties the current text, so the next
        // check catches it.
        combo->setCurrentIndex(combo->findText(medium));
        EXPECT_EQ(combo->currentText(), medium);
        // Called directly, because setCurrentIndex() signals no change when the medium is already
        // the current entry.
        w.TAGEINFOS(medium);
        check(w, "restore", {"CMBDRIVES", "RBDMONTAG", "RBDDIENSTAG", "RBDMITTWOCH", "RBDDONNERSTAG", "RBDFREITAG",
                             "RBDSAMSTAG", "RBDSONNTAG", "RBDEIGEN", "PSHOK", "PSHCANCEL"});
    }
    {
        DLGKOPIERZIEL w({QStringLiteral("/media/anna/STICK"), QStringLiteral("/media/anna/KARTE")}, false, QString(),
                        [] { return QStringList{QStringLiteral("/")}; });
        check(w, "chooser", {"LSTDRIVES", "PSHOK", "PSHCANCEL"});
        if (auto *list = w.findChild<QListWidget *>(QStringLiteral("LSTDRIVES"))) {
            EXPECT_GE(list->count(), 2);
        }
    }
    {
        // The array index matches the digit in the control names: entry 0 belongs to TXTDATUM0 and
        // MLETEXT0.
        maintenance::NewsFile news;
        news.datum[0] = QStringLiteral("01.03.2026");
        news.thema[0] = QStringLiteral("Neue Version 13.1.006 mit verbesserter Notenprüfung");
        news.datum[1] = QStringLiteral("01.02.2026");
        news.thema[1] = QStringLiteral("Hinweise zur mündlichen Prüfung");
        DLGSHOWNACHRICHTEN w;
        // This overload takes the news and has to run before check(), which looks for the controls
        // of both entries.
        w.show(news);
        check(w, "news", {"TXTDATUM0", "MLETEXT0", "TXTDATUM1", "MLETEXT1", "PSHCLOSE", "PSHNACHRICHT"});
    }
    {
        // The callback returns the key it is given, so a text fetched through it is the key
        // itself.
        DLGHELPABOUT w(nullptr, [](const QString &key) { return key; });
        w.setAPPLICATION(QStringLiteral("QV-Prüf-HS"));
        w.setVERSION(QStringLiteral("13.1.001"));
        w.setERSTELLUNG(QStringLiteral("(17.12.2026)"));
        check(w, "about", {"FTAPPLICATION", "FTVERSION", "CERSTELLUNG", "PSHOK"});
    }
    {
        HOTLINE w(nullptr, [](const QString &key) { return key; });
        check(w, "hotline", {"PBOK"});
    }
    {
        // The callback reports success without opening anything, so no file manager starts during
        // the test.
        DLGSYSINFO w(nullptr, [](const QUrl &) { return true; });
        check(w, "sysinfo", {"MLINFO", "CMBPFADE", "PSHEXPLORER", "PSHOK"});
        EXPECT_FALSE(textOf(w, "MLINFO").isEmpty());
        expectValuesInOneColumn(w);
    }
    {
        // A wider font, where the longest label reaches past the second of
        // the default tab stops, keeps the values in one column too.
        const QFont before = QApplication::font();
        // Bold type with 115 percent letter spacing widens the labels. The font is set before the
        // dialog is built and put back after the inner block has destroyed it, so later dialogs
        // get the usual font.
        QFont wide = before;
        wide.setBold(true);
        wide.setLetterSpacing(QFont::PercentageSpacing, 115);
        QApplication::setFont(wide);
        {
            DLGSYSINFO w(nullptr, [](const QUrl &) { return true; });
            ASSERT_TRUE(screenshot::showAndWait(w));
            expectValuesInOneColumn(w);
            screenshot::save(w, "sysinfo_wide_font");
        }
        QApplication::setFont(before);
    }
    {
        QFile f(dir.filePath(QStringLiteral("BitteLesen.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // \xfc is the ü in Latin-1. The literal is split after it because the f that follows is a
        // hex digit too and would be read as part of the escape.
        f.write("Version 13.1.006\r\n- Verbesserte Pr\xfc""fung der Noten\r\n- Sicherheitskopie mit Pr\xfc""fung\r\n");
        // Closing writes out the buffered text before the dialog opens the file.
        f.close();
        DLGSHOWPATCHES w(nullptr, dir.path() + QLatin1Char('/'), [](const QStringList &, const QString &) {});
        check(w, "changehistory", {"MLTEXT", "PSHPRINT", "PSHOK"});
        // Passes only if the Latin-1 byte in the file was turned into a proper ü.
        EXPECT_TRUE(textOf(w, "MLTEXT").contains(QStringLiteral("Verbesserte Prüfung der Noten")));
    }
}

} // namespace
