/*
 * Cuts, joins and inspects texts and paths by their characters alone; only TEMPFILENAME and
 * DISKFREEBYTES reach the file system. The path functions therefore take Windows forms as well as
 * Unix ones and do not notice whether a path exists. The functions that cut at a delimiter rest on
 * QString::split and deal with an empty delimiter before calling it.
 */
#include "stringfunctions.h"

#include "platform/system/blanks.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <cstdlib>
#include <unistd.h>

QString CHECKPATH(const QString &path)
{
    QString result = blanks::trimmed(path).toString();
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QStringList STRING2ARRAY(const QString &text, const QString &delimiter)
{
    // split would cut at every character for an empty delimiter, so the whole text counts as one
    // part.
    if (delimiter.isEmpty())
        return {blanks::trimmed(text).toString()};
    QStringList parts = text.split(delimiter);
    for (QString &part : parts)
        part = blanks::trimmed(part).toString();
    return parts;
}

QString TOKEN(const QString &text, int n, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return n <= 1 ? text : QString();
    const QStringList parts = text.split(delimiter);
    if (n <= 0)
        return parts.first();
    if (parts.size() < n)
        return QString();
    return parts[n - 1];
}

QString TOKEN2(const QString &text, const QString &delimiter, int n)
{
    return TOKEN(text, n, delimiter);
}

QString FILEBASENAME(const QString &path)
{
    qsizetype cut = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) {
            cut = i;
            break;
        }
    }
    // Without a separator cut is still -1 and the whole path is taken. The folder must go before
    // the dot is sought: "a.b/c" gives "c", not "a".
    QString name = path.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString FILEEXTENSION(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == QLatin1Char('.'))
            return path.mid(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QString();
    }
    return QString();
}

QString PATHROOT(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("/");
    if (path.size() >= 3 && path[1] == QLatin1Char(':'))
        return path.left(2).toUpper();
    if (path.size() >= 2 && path.startsWith(QLatin1String("\\\\"))) {
        // Up to the backslash after the share name, or the end of the text.
        qsizetype pos = path.indexOf(QLatin1Char('\\'), 2);
        // In "\\server\share\x" the first search stops at 8, this one at 14, and left(14) is
        // "\\server\share".
        if (pos >= 0)
            pos = path.indexOf(QLatin1Char('\\'), pos + 1);
        if (pos < 0)
            return path;
        return path.left(pos);
    }
    return QString();
}

QString JOINPATH(const QString &folder, const QString &name)
{
    QString f = folder;
    QString n = name;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString result;
    if (n.startsWith(QLatin1Char('/')))
        result = f.endsWith(QLatin1Char('/')) ? f + n.mid(1) : f + n;
    else if (f.endsWith(QLatin1Char('/')))
        result = f + n;
    else if (!f.isEmpty())
        result = f + QLatin1Char('/') + n;
    else
        result = n;
    // An empty name leaves such a "/": "a" and "" give "a/", then "a". The size test keeps "/",
    // the colon test "C:/".
    if (result.size() > 1 && result.endsWith(QLatin1Char('/')) && result[result.size() - 2] != QLatin1Char(':'))
        result.chop(1);
    return result;
}

bool TEMPFILENAME(QString &result, const QString &prefix, const QString &folder)
{
    QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QByteArray pattern = QFile::encodeName(dir + prefix.left(3) + QStringLiteral("XXXXXX.TMP"));
    // mkstemps writes the unique part over the six X in pattern itself, so pattern then holds the
    // real name. The 4 is the length of ".TMP" and must change with it.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        return false;
    ::close(fd);
    result = QFile::decodeName(pattern);
    return true;
}

quint64 DISKFREEBYTES(const QString &path)
{
    QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    const qint64 free = storage.bytesAvailable();
    // bytesAvailable() can be -1, which would turn into a huge number as quint64.
    return free > 0 ? static_cast<quint64>(free) : 0;
}
