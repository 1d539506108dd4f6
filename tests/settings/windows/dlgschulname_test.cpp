/*
 * Takes DLGSCHULNAME from opening to saving in one run. The ini file supplies the school name and
 * a function passed in replaces the font chooser. PSHOK writes the chosen font as family, size and
 * style number, and setup::readSchoolNameFont must read the same three back.
 */
#include "settings/windows/dlgschulname.h"

#include "base/inifile.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(DlgSchulname, ShowsTheNamesInTheStoredFontAndStoresAChangedOne)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("QVPW_HS.INI");
    INIFILE(ini).WRITESTRING("Setup", "Schulname1", "Werkrealschule");
    // The chooser holds this by reference: while it is empty a click counts as cancelled, and a
    // font put in later is returned by the next click.
    std::optional<QFont> next;
    DLGSCHULNAME dialog(nullptr, ini, [&next](const QFont &, QWidget *) { return next; });
    EXPECT_EQ(dialog.windowTitle(), "Ausdruck Schulname auf Zeugnisformular");
    EXPECT_EQ(dialog.findChild<QLabel *>("TXTSCHULNAME1")->text(), "Werkrealschule");
    // No font is stored yet, so the preview shows the default.
    EXPECT_EQ(dialog.previewFont().family(), "Courier New");
    EXPECT_EQ(dialog.previewFont().pointSize(), 10);
    EXPECT_EQ(dialog.findChild<QPushButton *>("PSHCHANGE")->text(), "Schrift ändern");
    EXPECT_EQ(dialog.findChild<QPushButton *>("PSHOK")->text(), "Eingabe speichern");
    EXPECT_EQ(dialog.findChild<QPushButton *>("PSHCANCEL")->text(), "Abbruch");
    QTest::mouseClick(dialog.findChild<QPushButton *>("PSHCHANGE"), Qt::LeftButton);  // cancelled
    EXPECT_EQ(dialog.previewFont().family(), "Courier New");
    QFont chosen("DejaVu Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    next = chosen;
    QTest::mouseClick(dialog.findChild<QPushButton *>("PSHCHANGE"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton *>("PSHOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), DLGSCHULNAME::kSaved);
    INIFILE stored(ini);
    EXPECT_EQ(stored.GETSTRING("Einstellung", "SchulnameFont"), "DejaVu Serif");
    EXPECT_EQ(stored.GETSTRING("Einstellung", "SchulnameFontSize"), "14");
    // Bold and italic together are stored as 3.
    EXPECT_EQ(stored.GETSTRING("Einstellung", "SchulnameFontSchnitt"), "3");
    const setup::SchoolNameFont back = setup::readSchoolNameFont(ini);
    EXPECT_EQ(back.face, "DejaVu Serif");
    EXPECT_EQ(back.size, 14);
    EXPECT_EQ(back.style, 3);
}
