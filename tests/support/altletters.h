// Keyboard checks of a window: every button that shows a word has an Alt
// letter of its own, as a user who works without the mouse needs it.
#pragma once

#include <QAbstractButton>
#include <algorithm>
#include <QKeySequence>
#include <QMap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace altletters {

// The buttons of window (tool buttons and buttons of other windows left
// out) whose text holds a letter: each has a mnemonic, no two share one,
// and none takes a letter of reserved (the menu bar's, e.g. "BH").
inline void expectUniqueAltLetters(const QWidget &window, const QString &reserved = {})
{
    QMap<QString, QString> taken;
    for (const QChar c : reserved)
        taken.insert(QString(c.toUpper()), QStringLiteral("<menu bar>"));
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button->window() != &window || button->inherits("QToolButton"))
            continue;
        const QString text = button->text();
        if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        const QKeySequence letter = QKeySequence::mnemonic(text);
        EXPECT_FALSE(letter.isEmpty()) << "no Alt letter on " << button->objectName().toStdString() << " \""
                                       << text.toStdString() << "\"";
        if (letter.isEmpty())
            continue;
        const QString key = letter.toString().section(u'+', -1).toUpper();
        EXPECT_FALSE(taken.contains(key)) << "Alt+" << key.toStdString() << " on " << button->objectName().toStdString()
                                          << " and " << taken.value(key).toStdString();
        taken.insert(key, button->objectName());
    }
}

} // namespace altletters
