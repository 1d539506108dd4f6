// The system-information dialog: fourteen lines, the folder list and the
// file-manager button.
#include "maintenance/services/systeminfo.h"
#include "maintenance/services/windows/dlgsysinfo.h"

#include "base/globalstore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Sets two paths in the global store, opens the system-information dialog with a recording address
// opener and checks its text line by line, then the folder list and the button that opens the
// chosen folder. A second test calls the functions for the runtime and system versions directly,
// without a dialog.
TEST(SystemInfo, FourteenLinesFoldersAndTheButton)
{
    // Both values are set before the dialog is built, because its text shows them: the empty data
    // path appears as "---", the other one as the root path.
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    SETGLOBAL(QStringLiteral("CINIPFAD"), QStringLiteral("/srv/qv/Rechner/"));
    QList<QUrl> opened;
    DLGSYSINFO dialog(nullptr, [&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Systeminfo"));
    const QString text = dialog.findChild<QPlainTextEdit *>(QStringLiteral("MLINFO"))->toPlainText();
    // The text ends with a line break, so without skipping empty parts there would be a fifteenth,
    // empty line.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 14) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Computername: \t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Benutzername:\t")));
    EXPECT_EQ(lines[2], QStringLiteral("Programm-Datei: \t") + maintenance::SYSINFO_GETEXENAME());
    EXPECT_FALSE(lines[2].endsWith(QStringLiteral(".exe")));
    EXPECT_TRUE(lines[3].endsWith(QLatin1Char('/')));
    EXPECT_EQ(lines[4], QStringLiteral("Stamm-Pfad: \t/srv/qv/Rechner/"));
    EXPECT_EQ(lines[5], QStringLiteral("Daten-Pfad: \t---"));
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral(" DPI  (96=normal bzw. klein)")));
    EXPECT_TRUE(lines[12].endsWith(QStringLiteral(" Pixel")));
    // The version is empty, so the line ends with the tab after its label.
    EXPECT_EQ(lines[13], QStringLiteral("DotNet-Version: \t"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t\n")) || text.endsWith(QStringLiteral("\t\r\n")));

    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("CMBPFADE"));
    EXPECT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->currentIndex(), -1);
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("PSHEXPLORER"));
    EXPECT_EQ(button->text(), QStringLiteral("<--- Pfad im Dateimanager aufrufen"));
    // No folder is selected yet, and the button must then open nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    // The second entry is the folder set as CINIPFAD above, and it is opened as a local file
    // address.
    combo->setCurrentIndex(1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/qv/Rechner/"))});
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SystemInfo, RuntimeReleaseTable)
{
    // Different release numbers can stand for the same version and then give the same text.
    EXPECT_EQ(maintenance::dotNetReleaseText(528209), maintenance::dotNetReleaseText(528372));
    EXPECT_EQ(maintenance::dotNetReleaseText(461814), QStringLiteral(".NET Framework 4.7.2 - Windows 10 Sepember 2018 Update/other"));
    // A number that is not in the table appears itself in the text.
    EXPECT_EQ(maintenance::dotNetReleaseText(123), QStringLiteral(".NET Framework 123"));
    EXPECT_EQ(maintenance::GETDOTNET4VERSION(), QString());
    // The check succeeds even though the version above is empty, so a missing runtime does not
    // count as an error.
    EXPECT_TRUE(maintenance::CHECKNETFRAMEWORK());
    EXPECT_FALSE(maintenance::OSVERSION().SOSNAME.isEmpty());
}

} // namespace
