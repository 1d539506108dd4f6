#include "documentlist.h"

namespace data {

bool isDocumentFileName(const QString &name)
{
    const QString text = name.trimmed();
    if (text.isEmpty() || text.contains(u'/') || text.contains(u'\\') || text.contains(u':')
        || text.contains(QLatin1String("..")))
        return false;
    for (QChar c : text) {
        if (c.unicode() < 32)
            return false;
    }
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QString extension = text.mid(dot + 1);
    return extension.startsWith(QLatin1String("doc"), Qt::CaseInsensitive)
        || extension.startsWith(QLatin1String("dot"), Qt::CaseInsensitive);
}

} // namespace data
