/*
 * Hands the global store a function that builds the edit font and both brushes whenever it is
 * called.
 */
#include "guiglobals.h"

#include "base/globalstore.h"

#include <QBrush>
#include <QColor>
#include <QFont>

void installGuiGlobals()
{
    setGuiGlobalsProvider([] {
        QFont editFont(QStringLiteral("Courier New"), 9);
        // Without Courier New on the system, Qt picks another typewriter face.
        editFont.setStyleHint(QFont::TypeWriter);
        return QList<std::pair<QString, QVariant>>{
            {QStringLiteral("EDITFONT"), QVariant::fromValue(editFont)},
            {QStringLiteral("BRUSHFOCUS"), QVariant::fromValue(QBrush(QColor(158, 211, 253)))},
            {QStringLiteral("BRUSHNOTFOCUS"), QVariant::fromValue(QBrush(Qt::white))},
        };
    });
}
