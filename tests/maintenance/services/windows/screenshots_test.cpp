// Pictures of the dialogs for a look by eye: written only when
// QVPRUEF_SCREENSHOTS names a folder (run under Xvfb with the xcb platform).
#include "maintenance/services/backuplayout.h"
#include "maintenance/services/news.h"
#include "maintenance/services/windows/aboutdialogs.h"
#include "maintenance/services/windows/dlginetupdate.h"
#include "maintenance/services/windows/dlgkopierziel.h"
#include "maintenance/services/windows/dlgrestore.h"
#include "maintenance/services/windows/dlgshownachrichten.h"
#include "maintenance/services/windows/dlgshowpatches.h"
#include "maintenance/services/windows/dlgsysinfo.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shows w, waits until the window system has exposed it, and saves the grab as name.png in the
// folder from the environment. A failed ASSERT_TRUE returns from this helper only: the calling
// test is marked failed but goes on to its next dialog.
void shoot(QWidget &w, const QString &name)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);  // lets the window manager of Xvfb settle the frame
    w.grab().save(QDir(qEnvironmentVariable("QVPRUEF_SCREENSHOTS")).filePath(name + QStringLiteral(".png")));
}

TEST(Screenshots, OfTheMaintenanceDialogs)
{
    // GTEST_SKIP returns from the test, so without the variable no window is opened and no file is
    // written.
    if (!qEnvironmentVariableIsSet("QVPRUEF_SCREENSHOTS"))
        GTEST_SKIP() << "QVPRUEF_SCREENSHOTS not set";
    QTemporaryDir dir;
    const QString medium = dir.filePath(QStringLiteral("STICK"));
    for (int day : {1, 3, 5}) {
        const QString slot = backuplayout::slotFolder(medium, day);
        QDir().mkpath(slot);
        QFile marker(slot + QStringLiteral("/__BACKUP.Za_RI"));
        marker.open(QIODevice::WriteOnly);
        // Day 1 gives "02.03.202614:05:09S13.1.001": date, time and version follow one another
        // without separators. The fixed leading 0 holds only while day + 1 has one digit. The file
        // is closed when marker leaves the loop body, before a dialog looks at the folder.
        marker.write(QStringLiteral("0%1.03.202614:05:09S13.1.001").arg(day + 1).toLatin1());
    }
    {
        // Each dialog has its own block, so it is destroyed before the next one is built.
        DLGINETUPDATE w;
        w.resize(560, 360);
        shoot(w, QStringLiteral("wizard_start"));
    }
    {
        DLGRESTORE w({medium, QStringLiteral("/")}, dir.path());
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("CMBDRIVES"));
        combo->setCurrentIndex(combo->findText(medium));
        // Setting the index from code emits no activated signal of the combo box, so the call is
        // made by hand for the chosen medium.
        w.TAGEINFOS(medium);
        shoot(w, QStringLiteral("restore"));
    }
    {
        DLGKOPIERZIEL w({QStringLiteral("/media/anna/STICK"), QStringLiteral("/media/anna/KARTE")}, false, QString(),
                        [] { return QStringList{QStringLiteral("/")}; });
        shoot(w, QStringLiteral("chooser"));
    }
    {
        maintenance::NewsFile news;
        news.datum[0] = QStringLiteral("01.03.2026");
        news.thema[0] = QStringLiteral("Neue Version 13.1.006 mit verbesserter Notenprüfung");
        news.datum[1] = QStringLiteral("01.02.2026");
        news.thema[1] = QStringLiteral("Hinweise zur mündlichen Prüfung");
        DLGSHOWNACHRICHTEN w;
        w.show(news);
        shoot(w, QStringLiteral("news"));
    }
    {
        DLGHELPABOUT w(nullptr, [](const QString &key) { return key; });
        w.setAPPLICATION(QStringLiteral("QV-Prüf-HS"));
        w.setVERSION(QStringLiteral("13.1.001"));
        w.setERSTELLUNG(QStringLiteral("(17.12.2026)"));
        shoot(w, QStringLiteral("about"));
    }
    {
        HOTLINE w(nullptr, [](const QString &key) { return key; });
        shoot(w, QStringLiteral("hotline"));
    }
    {
        // The callback reports success without opening anything, so no browser starts.
        DLGSYSINFO w(nullptr, [](const QUrl &) { return true; });
        shoot(w, QStringLiteral("sysinfo"));
    }
    {
        QFile f(dir.filePath(QStringLiteral("BitteLesen.txt")));
        f.open(QIODevice::WriteOnly);
        // The file is written in Latin-1, where \xfc is "ü". The literal is split after it because
        // a hex escape takes all hex digits that follow, and the "f" of "fung" would become part
        // of the number.
        f.write("Version 13.1.006\r\n- Verbesserte Pr\xfc""fung der Noten\r\n- Sicherheitskopie mit Pr\xfc""fung\r\n");
        f.close();
        DLGSHOWPATCHES w(nullptr, dir.path() + QLatin1Char('/'), [](const QStringList &, const QString &) {});
        shoot(w, QStringLiteral("changehistory"));
    }
}

} // namespace
