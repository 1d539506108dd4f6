#include "pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pathresolver {

namespace {

struct Resolution {
    QString path;     // resolved prefix plus the unresolved rest as given
    bool complete;    // every component exists
};

// Finds the entry of folder whose name equals component ignoring case.
// Returns nothing when there is none. An exact match is checked first by the
// caller, so here several case variants can only be told apart by order; the
// first in byte order is taken, so that the answer does not depend on the
// order the file system lists them in.
std::optional<QString> findInFolder(const QString &folder, const QString &component)
{
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

Resolution resolveComponents(const QString &input)
{
    QString path = input;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString current = absolute ? QStringLiteral("/") : QString();
    bool complete = true;
    for (const QString &component : components) {
        QString next;
        if (complete && component != QLatin1String(".") && component != QLatin1String("..")) {
            const QString exact = current + component;
            if (QFileInfo::exists(exact)) {
                next = component;
            } else if (auto found = findInFolder(current, component)) {
                next = *found;
            } else {
                complete = false;
                next = component;
            }
        } else {
            next = component;
        }
        current += next;
        current += QLatin1Char('/');
    }
    // Keep a trailing separator only where the input had one.
    if (!path.endsWith(QLatin1Char('/')) && current.size() > 1)
        current.chop(1);
    if (current.isEmpty())
        current = path;
    return {current, complete && QFileInfo::exists(current)};
}

} // namespace

std::optional<QString> findExisting(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    Resolution r = resolveComponents(path);
    if (!r.complete)
        return std::nullopt;
    return r.path;
}

QString resolve(const QString &path)
{
    if (path.isEmpty())
        return path;
    return resolveComponents(path).path;
}

QString resolveIn(const QString &folder, const QString &name)
{
    QString joined = folder;
    if (!joined.isEmpty() && !joined.endsWith(QLatin1Char('/')) && !joined.endsWith(QLatin1Char('\\')))
        joined += QLatin1Char('/');
    return resolve(joined + name);
}

bool exists(const QString &path)
{
    return findExisting(path).has_value();
}

} // namespace pathresolver
