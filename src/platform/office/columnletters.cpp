#include "platform/office/columnletters.h"

namespace office {

QString EXCELCOLUMN(qint64 n)
{
    QString letters;
    // Each digit runs from A (1) to Z (26), with no digit for nought: take
    // one off before dividing so that 26 stays "Z" and 27 becomes "AA".
    while (n > 0) {
        --n;
        letters.prepend(QChar(char16_t(u'A' + n % 26)));
        n /= 26;
    }
    return letters;
}

} // namespace office
