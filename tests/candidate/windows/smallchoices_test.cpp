// The return-date question and the core-subject choice of the printouts.
#include "candidate/windows/dlgfrage.h"
#include "candidate/windows/dlgkernfach.h"
#include "waitfor.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives two small dialogs the way a user would, by typed keys, clicks and arrow keys, and checks
// the result code and the answer they give. The widgets are found by object name through child,
// which gives null when the dialog has no widget of that type and name. The dialogs are shown
// without their own event loop, so a test can go on asking for the answer after a button or Escape
// has ended them.
template <typename T>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

TEST(DlgFrage, LayoutTypingAndTheFortyCharacterLimit)
{
    DLGFRAGE dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Abfrage"));
    EXPECT_EQ(child<QGroupBox>(dialog, "GROUPBOX1")->title(), QStringLiteral("Rückgabetermin für Meldung"));
    EXPECT_FALSE(child<QPushButton>(dialog, "PSHOK")->isDefault());
    EXPECT_FALSE(child<QPushButton>(dialog, "PSHCANCEL")->isDefault());
    dialog.show();
    QLineEdit *edit = child<QLineEdit>(dialog, "SLETERMIN");
    ASSERT_NE(edit, nullptr);
    QV_ASSERT_EVENTUALLY(edit->hasFocus());
    // 39 times x and then "yz" make 41 characters. The y is the 40th and stays, the z is the 41st
    // and is dropped, so both the length and the last letter show where the limit cuts.
    QTest::keyClicks(edit, QString(39, QLatin1Char('x')) + QStringLiteral("yz"));
    EXPECT_EQ(edit->text().size(), 40);
    EXPECT_TRUE(edit->text().endsWith(QLatin1Char('y')));
    QTest::mouseClick(child<QPushButton>(dialog, "PSHCANCEL"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), DLGFRAGE::kCancel);
    // The answer is still there after the end.
    EXPECT_EQ(dialog.TERMIN().size(), 40);
}

TEST(DlgFrage, OkWithNothingTypedAndTheCloseBox)
{
    {
        DLGFRAGE dialog(nullptr);
        dialog.show();
        child<QPushButton>(dialog, "PSHOK")->click();
        EXPECT_EQ(dialog.result(), DLGFRAGE::kOk);
        EXPECT_EQ(dialog.TERMIN(), QString());
    }
    {
        DLGFRAGE dialog(nullptr);
        dialog.show();
        QTest::keyClicks(child<QLineEdit>(dialog, "SLETERMIN"), QStringLiteral("bis Freitag, 12. Juni"));
        // Escape ends the dialog with 0, QDialog's Rejected, and the typed text can still be read.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dialog.TERMIN(), QStringLiteral("bis Freitag, 12. Juni"));
    }
}

TEST(DlgKernfach, AnswersOneAtOnceAndTheOtherSubjects)
{
    // A null press leaves the dialog as it opens. It expects "1", the same answer as a click on
    // RDBDEUTSCH.
    struct Case {
        const char *press;
        const char *answer;
    } cases[] = {{nullptr, "1"}, {"RDBENGLISCH", "2"}, {"RDBMATHE", "3"}, {"RDBDEUTSCH", "1"}};
    for (const Case &c : cases) {
        DLGKERNFACH dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fachwahl"));
        EXPECT_EQ(child<QGroupBox>(dialog, "RBG1")->title(), QStringLiteral("Bitte Fach wählen"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (c.press)
            child<QRadioButton>(dialog, c.press)->click();
        // The answer is read before OK as well as after it, since the choice must count as soon as
        // the button is pressed.
        EXPECT_EQ(dialog.KERNFACH(), QString::fromLatin1(c.answer));
        child<QPushButton>(dialog, "PSHOK")->click();
        EXPECT_EQ(dialog.result(), DLGKERNFACH::kOk);
        EXPECT_EQ(dialog.KERNFACH(), QString::fromLatin1(c.answer));
    }
    DLGKERNFACH dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The keyboard way: arrow keys move the pressed button inside the group.
    child<QRadioButton>(dialog, "RDBDEUTSCH")->setFocus();
    QTest::keyClick(child<QRadioButton>(dialog, "RDBDEUTSCH"), Qt::Key_Down);
    QTest::keyClick(child<QRadioButton>(dialog, "RDBENGLISCH"), Qt::Key_Down);
    child<QPushButton>(dialog, "PSHCANCEL")->click();
    EXPECT_EQ(dialog.result(), DLGKERNFACH::kCancel);
    // Two steps down lead from RDBDEUTSCH over RDBENGLISCH to RDBMATHE, whose answer is "3".
    // Cancel does not reset it.
    EXPECT_EQ(dialog.KERNFACH(), QStringLiteral("3"));
    EXPECT_FALSE(child<QPushButton>(dialog, "PSHOK")->isDefault());
}
