// The windows of the class transfer files as a user meets them: the text
// choice ticked by keyboard and read however it is closed, the class choice
// under its caption, and the text choice's controls with their captions.
#include "transfer/windows/dlgimporttexte.h"
#include "transfer/windows/transferwindows.h"

#include "data/windows/dlgklasse.h"
#include "modalhelper.h"
#include "transfer/classfiles.h"
#include "transfer/transferdisplays.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Installs the real windows with mOwner as their owner. TearDown takes both display objects away
// again, since installTransferWindows() provides the class file displays as well as the transfer
// displays, and they must not outlive the owner window.
class ClassFileWindows : public ::testing::Test {
protected:
    void SetUp() override { transfer::installTransferWindows(&mOwner, {}); }
    void TearDown() override
    {
        transfer::ClassFileDisplays::install(nullptr);
        transfer::TransferDisplays::install(nullptr);
    }
    QMainWindow mOwner;
};

TEST_F(ClassFileWindows, TheTextChoiceHasTheFormsControls)
{
    DLGIMPORTTEXTE dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Texte einlesen"));
    // The names are the Qt object names by which findChild finds the controls, the captions are
    // UTF-8 text as the user reads it.
    const struct {
        const char *name, *caption;
    } controls[] = {
        {"FIXEDTEXT1", "Über diesen Menüpunkt können folgende Texte eingelesen werden."},
        {"FIXEDTEXT2", "Diese Texte müssen von RA-ZEDAZAZ abgespeichert worden sein."},
        {"FIXEDTEXT3", "Bitte wählen Sie die einzulesenden Texte:"},
        {"CHKBEMERKUNGEN", "Bemerkungen"},
        {"CHKEBA", "EBA - Angaben"},
        {"CHKPROJEKT", "Verbale Beurteilung der Projektprüfung in der HS"},
        {"PSHOK", "OK"},
    };
    for (const auto &c : controls) {
        QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        QString caption;
        // Labels and buttons keep their text in different classes. Any other widget leaves the
        // caption empty and so fails the comparison.
        if (auto *label = qobject_cast<QLabel *>(w))
            caption = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            caption = button->text();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.name;
    }
    EXPECT_NE(dialog.findChild<QGroupBox *>(QStringLiteral("GROUPBOX1")), nullptr);
}

TEST_F(ClassFileWindows, TheTextChoiceIsReadHoweverItCloses)
{
    // Both cases expect the same choice: closing with Escape does not throw the ticks away.
    const struct {
        bool closeWithEscape;
        transfer::TextChoice expected;
    } cases[] = {{false, {true, false, true}}, {true, {true, false, true}}};
    for (const auto &c : cases) {
        // Has to be set up before chooseTexts(), which returns only once the window is closed; the
        // function given here works the window in the meantime.
        whenModal<DLGIMPORTTEXTE>([&](DLGIMPORTTEXTE &d) {
            // Space ticks the focused box: remarks, then (EBA left alone) the project.
            auto *first = d.findChild<QCheckBox *>(QStringLiteral("CHKBEMERKUNGEN"));
            first->setFocus();
            QTest::keyClick(first, Qt::Key_Space);
            QTest::keyClick(d.findChild<QCheckBox *>(QStringLiteral("CHKPROJEKT")), Qt::Key_Space);
            if (c.closeWithEscape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
        });
        const transfer::TextChoice choice = transfer::ClassFileDisplays::current().chooseTexts();
        EXPECT_EQ(choice.bemerkungen, c.expected.bemerkungen);
        EXPECT_EQ(choice.eba, c.expected.eba);
        EXPECT_EQ(choice.projekt, c.expected.projekt);
    }
}

TEST_F(ClassFileWindows, TheClassChoiceShowsItsCaptionAndGivesTheEntry)
{
    QString title;
    whenModal<DLGKLASSE>([&](DLGKLASSE &d) {
        title = d.windowTitle();
        auto *list = d.findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
        list->setFocus();
        // One step down from the first entry, "9a.dbf", leads to "9b.dbf", so the result shows
        // that the current row is returned and not simply the first.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    const std::optional<QString> chosen =
        transfer::ClassFileDisplays::current().chooseClass(QStringLiteral("Klassendatei wählen"), {"9a.dbf", "9b.dbf"});
    EXPECT_EQ(title, QStringLiteral("Klassendatei wählen"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringLiteral("9b.dbf"));

    // Escape must give no value at all, which the caller can tell from an entry that was chosen.
    whenModal<DLGKLASSE>([](DLGKLASSE &d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(transfer::ClassFileDisplays::current().chooseClass(QStringLiteral("Klassendatei wählen"), {"9a.dbf"}));
}

} // namespace
