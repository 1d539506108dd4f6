// The plain text of a rich-text file for the hint window: paragraphs and
// line breaks, tabs, Windows-1252 escapes and Unicode escapes are kept;
// formatting, font and colour tables, pictures and other destinations are
// dropped. Damaged input gives whatever text could be read, never more
// than the input's length in characters. Text that is not rich text is
// taken as Windows-1252 plain text.
#pragma once

#include <QByteArray>
#include <QString>

namespace transfer {

QString rtfPlainText(const QByteArray &rtf);

} // namespace transfer
