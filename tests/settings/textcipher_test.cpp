/*
 * Checks that FPCRYPT undoes itself: a second pass with the same key restores the text, the length
 * is kept, and a key with one wrong character does not work.
 */
#include "settings/textcipher.h"

#include <gtest/gtest.h>

TEST(TextCipher, RoundTripKeepsLengthAndNeedsTheKey)
{
    const QString texts[] = {"", "a", "Müller-Lüdenscheidt", QString(300, QLatin1Char('x')), "Zeile\r\nzwei"};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString sealed = FPCRYPT(text, "Schlüssel");
        EXPECT_EQ(sealed.size(), text.size());
        EXPECT_EQ(FPCRYPT(sealed, "Schlüssel"), text);
        if (!text.isEmpty()) {
            EXPECT_NE(sealed, text);
            EXPECT_NE(FPCRYPT(sealed, "Schlüsse1"), text);
        }
    }
}
