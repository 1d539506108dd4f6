// The text of a rich-text file for the hint window: paragraphs and line
// breaks, tabs, bold, Windows-1252 escapes and Unicode escapes are kept;
// other formatting, font and colour tables, pictures, objects and other
// destinations are dropped, so nothing embedded is ever run or shown.
// Damaged input gives whatever text could be read, never more than the
// input's length in characters. Text that is not rich text is taken as
// Windows-1252 plain text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace transfer {

// A piece of text in one weight; neighbouring runs differ in weight.
struct RtfRun {
    QString text;
    bool bold = false;
    bool operator==(const RtfRun &) const = default;
};

QList<RtfRun> rtfRuns(const QByteArray &rtf);
// The runs' text without their weight.
QString rtfPlainText(const QByteArray &rtf);

} // namespace transfer
