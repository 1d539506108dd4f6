/*
 * Joins a folder and a name only when the name is a single path component.
 */
#include "platform/system/plainfilename.h"

#include <QDir>
#include <QFileInfo>

namespace plainfilename {

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u'/' || u == u'\\' || u == u':')
            return false;
    }
    return true;
}

std::optional<QString> pathInFolder(const QString &folder, const QString &name)
{
    if (!isPlainFileName(name))
        return std::nullopt;
    const QString path = QDir(folder).filePath(name);
    // isSymLink examines the link itself, so a dangling link is refused too, while a name that
    // does not exist yet passes.
    if (QFileInfo(path).isSymLink())
        return std::nullopt;
    return path;
}

} // namespace plainfilename
