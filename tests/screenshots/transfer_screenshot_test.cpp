// The import dialogs on the X11 platform: the two source dialogs, the path
// dialog, the hint window and the text choice of the class transfer files.
// Each shows its controls, nothing sticks out, texts fit; the red notes of
// the teachers' dialog are red.
#include "screenshot.h"

#include "transfer/windows/dlgeinlesen.h"
#include "transfer/windows/dlgeinlesenl.h"
#include "transfer/windows/dlghinweis.h"
#include "transfer/windows/dlgimporttexte.h"
#include "transfer/windows/dlgqvpfad.h"
#include "transfer/windows/transferwindows.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

QImage check(QWidget &w, const char *name, const QStringList &controls)
{
    SCOPED_TRACE(name);
    EXPECT_TRUE(screenshot::showAndWait(w));
    screenshot::expectControls<QWidget>(w, controls);
    screenshot::expectNothingClipped(w);
    screenshot::expectTextsFit(w);
    return screenshot::save(w, name);
}

TEST(TransferScreenshot, OfTheImportDialogs)
{
    QV_NEED_X11();
    {
        DLGEINLESEN w(nullptr);
        check(w, "dlgeinlesen",
              {"RBDQUELLE", "RBQVDIREKT", "RBQVEXPORT", "RBASV", "RBCSV", "FIXEDTEXT1", "CHKKILL", "PSHOK", "PSHCANCEL"});
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Stammdaten einlesen"));
        EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("RBQVDIREKT"))->isChecked());
        EXPECT_FALSE(w.findChild<QCheckBox *>(QStringLiteral("CHKKILL"))->isChecked());
    }
    {
        DLGEINLESENL w(nullptr);
        const QImage image =
            check(w, "dlgeinlesenl", {"RBDQUELLE", "RBQVDIREKT", "FIXEDTEXT1", "RBCSV", "FIXEDTEXT2", "PSHOK", "PSHCANCEL"});
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Stammdaten einlesen (Lehrkräfte)"));
        EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("RBQVDIREKT"))->isChecked());
        // The two notes are drawn in red.
        for (const char *note : {"FIXEDTEXT1", "FIXEDTEXT2"}) {
            const QLabel *label = w.findChild<QLabel *>(QString::fromLatin1(note));
            const QRect area(label->mapTo(&w, QPoint(0, 0)), label->size());
            // Glyph edges are smoothed: count clearly red pixels, not pure red only.
            int red = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    red += c.red() > 180 && c.green() < 110 && c.blue() < 110;
                }
            EXPECT_GT(red, 60) << note;
        }
    }
    {
        DLGQVPFAD w(nullptr);
        w.setPFAD(QStringLiteral("/srv/schule/vendrano/daten/"));
        check(w, "dlgqvpfad", {"FIXEDTEXT1", "DATPFAD", "RBANZEIGE", "RBSELBST", "PSHOK"});
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("DATPFAD"))->text(), QStringLiteral("/srv/schule/vendrano/daten/"));
        EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("RBANZEIGE"))->isChecked());
    }
    {
        DLGHINWEIS w(nullptr, transfer::builtInHintFile());
        w.resize(560, 460);
        check(w, "dlghinweis", {"FIXEDTEXT1", "RICHEDIT1", "PSHOK", "PSHPRINT"});
        EXPECT_TRUE(w.text().startsWith(QStringLiteral("Vor dem Einlesen der Schülerdaten")));
    }
    {
        DLGIMPORTTEXTE w(nullptr);
        check(w, "dlgimporttexte",
              {"GROUPBOX1", "FIXEDTEXT1", "FIXEDTEXT2", "FIXEDTEXT3", "CHKBEMERKUNGEN", "CHKEBA", "CHKPROJEKT", "PSHOK"});
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Texte einlesen"));
        EXPECT_FALSE(w.BEMERKUNGEN() || w.EBA() || w.PROJEKT());
        // The choices stand in the order of the form: remarks, EBA, project.
        const int bemerkungen = w.findChild<QCheckBox *>(QStringLiteral("CHKBEMERKUNGEN"))->mapTo(&w, QPoint()).y();
        const int eba = w.findChild<QCheckBox *>(QStringLiteral("CHKEBA"))->mapTo(&w, QPoint()).y();
        const int projekt = w.findChild<QCheckBox *>(QStringLiteral("CHKPROJEKT"))->mapTo(&w, QPoint()).y();
        EXPECT_LT(bemerkungen, eba);
        EXPECT_LT(eba, projekt);
    }
}

} // namespace
