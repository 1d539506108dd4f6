/*
 * Checks a notice dialog that states the order in which marks have to be entered: its texts, which
 * of them are bold, and that OK closes it. Controls are found by object name, so renaming one
 * breaks the test even if the dialog looks the same.
 */
#include "domain/windows/dlgreihenfolge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(DlgReihenfolge, FixedTextsAndOk)
{
    DLGREIHENFOLGE dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wichtiger Hinweis!"));
    const struct {
        const char *name;
        const char *text;
        bool bold;
    } texts[] = {
        {"TXT1", "Für die korrekte Berechnung der Noten bei der fächerweisen Eingabe ist es unbedingt erforderlich, "
                 "dass die Reihenfolge", false},
        {"TXT2", "eingehalten wird:", false},
        {"TXT3", "1. Eingabe der Anmeldenoten / Jahresleistungen", true},
        {"TXT4", "2. Eingabe der Prüfungsnoten", true},
        {"TXT7", "erforderlich: es werden die bereits eingegebenen Noten verwendet.", false},
    };
    for (const auto &t : texts) {
        auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(t.name));
        ASSERT_NE(label, nullptr) << t.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(t.text));
        EXPECT_EQ(label->font().bold(), t.bold) << t.name;
    }
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // A dialog never shown is invisible anyway; only after show does the last check prove that OK
    // closes it.
    dialog.show();
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
