// Column letters of a spreadsheet: the columns counted from 1 as A to Z,
// then AA to ZZ, then AAA and on without end (bijective base 26).
#pragma once

#include <QString>

namespace office {

// The letters of column n: 1 gives "A", 26 "Z", 27 "AA", 702 "ZZ", 703
// "AAA", 16384 "XFD". There is no column 0 or below; such a number gives an
// empty text, so a caller that counted wrong gets no reference rather than
// the reference of some other column. The argument is wide enough for every
// unsigned 32-bit column number, and a negative count cannot wrap round into
// a huge one on the way in.
QString EXCELCOLUMN(qint64 n);

} // namespace office
