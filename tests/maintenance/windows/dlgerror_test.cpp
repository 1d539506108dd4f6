/*
 * Drives the error dialog as a user would: builds it with a text, a call stack and flags for the
 * offered buttons, clicks or closes it, and reads the result from CHOICE(). A choice button stores
 * its number and hides the dialog, while printing leaves both as they were. The printable protocol
 * is checked as a list of lines, without a printer.
 */
#include "maintenance/windows/dlgerror.h"
#include "recordinguserinterface.h"

#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Finds a button by its object name. An unknown name gives a null pointer, which the callers use
// unchecked, so the names here must match those set in the dialog.
QPushButton *button(DLGERROR &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

TEST(DlgError, ShowsTextStackTitleAndOnlyTheOfferedButtons)
{
    DLGERROR dialog(nullptr, QStringLiteral("Fehlermeldung: X"), {QStringLiteral("a (Zeile: 1)"), QStringLiteral("b (Zeile: 2)")},
                    QStringLiteral("Fehler"), false, false, true);
    // A child widget counts as visible only while its window is shown, so the isVisible checks
    // need this call first.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fehler"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LBCALLSTACK"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a (Zeile: 1)"));
    EXPECT_TRUE(button(dialog, "PSHPRINT")->isVisible());
    EXPECT_FALSE(button(dialog, "PSHIGNORE")->isVisible());
    EXPECT_FALSE(button(dialog, "PSHRETRY")->isVisible());
    EXPECT_TRUE(button(dialog, "PSHCANCEL")->isVisible());
    // The hidden buttons keep their places: Abbruch stays at the right.
    EXPECT_GT(button(dialog, "PSHCANCEL")->x(), dialog.width() / 2);
    // The default button is the one Enter presses in a dialog; cancelling must not be it.
    EXPECT_FALSE(button(dialog, "PSHCANCEL")->isDefault());
}

struct ChoiceCase {
    const char *button;
    unsigned choice;
};

class DlgErrorChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DlgErrorChoice, ButtonsSetTheChoice)
{
    // All buttons are offered, so each of the three cases can be clicked in the same setup.
    DLGERROR dialog(nullptr, QStringLiteral("x"), {}, QStringLiteral("Fehler"), true, true, true);
    dialog.show();
    // click() runs the connected code before it returns, so the choice can be read without an
    // event loop.
    button(dialog, GetParam().button)->click();
    EXPECT_EQ(dialog.CHOICE(), GetParam().choice);
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, DlgErrorChoice,
                         ::testing::Values(ChoiceCase{"PSHIGNORE", 1}, ChoiceCase{"PSHRETRY", 2},
                                           ChoiceCase{"PSHCANCEL", 3}));

TEST(DlgError, CloseBoxLeavesChoiceZero)
{
    DLGERROR dialog(nullptr, QStringLiteral("x"), {}, QStringLiteral("Fehler"), true, true, true);
    dialog.show();
    dialog.close();
    // 0 differs from the button values 1 to 3, so a caller can tell a closed window from an
    // answer.
    EXPECT_EQ(dialog.CHOICE(), 0u);
}

TEST(DlgError, PrintWithoutPrinterSaysSoAndStaysOpen)
{
    // A default printer would lead the click past the message checked below, so the test stops
    // here if there is one.
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "the tests see no printer of the machine";
    RecordingUserInterface ui;
    DLGERROR dialog(nullptr, QStringLiteral("x"), {}, QStringLiteral("Fehler"), true, true, true);
    dialog.show();
    button(dialog, "PSHPRINT")->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Druckerfehler"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
    EXPECT_TRUE(dialog.isVisible());
    // Printing is no answer: the user still has to choose a button afterwards.
    EXPECT_EQ(dialog.CHOICE(), 0u);
}

TEST(DlgError, ProtocolHoldsTheErrorTextAndStack)
{
    DLGERROR dialog(nullptr, QStringLiteral("Fehlermeldung: Y"), {QStringLiteral("r (Zeile: 9)")},
                    QStringLiteral("Fehler"), true, false, true);
    const auto lines = dialog.protocolLines(6000, 40);
    ASSERT_FALSE(lines.empty());
    // The stack closes the protocol. The error text is only searched for, as its position among
    // the lines before is not fixed.
    EXPECT_EQ(lines.back().text, QStringLiteral("r (Zeile: 9)"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const ProtocolLine &l) { return l.text == QStringLiteral("Fehlermeldung: Y"); }));
}
