/*
 * Builds file dialog name filters in which letters match in both cases, and sets them on a dialog
 * with the pattern details hidden.
 */
#include "ui/casefreefilter.h"

#include <QFileDialog>

QString caseFreeNameFilter(const QStringList &patterns, const QString &label)
{
    QStringList free;
    for (const QString &pattern : patterns) {
        QString p;
        // Characters without two cases, such as the asterisk, the dot and digits, are copied
        // unchanged: "*.d1" becomes "*.[dD]1".
        for (const QChar c : pattern)
            p += c.isLetter() && c.toLower() != c.toUpper() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper())
                                                             : QString(c);
        free << p;
    }
    const QString shown = label.isEmpty() ? patterns.join(QLatin1Char(' ')) : label;
    return QStringLiteral("%1 (%2)").arg(shown, free.join(QLatin1Char(' ')));
}

void setCaseFreeNameFilter(QFileDialog &dialog, const QStringList &patterns, const QString &label)
{
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(caseFreeNameFilter(patterns, label));
}
