/*
 * Answers registry calls without a registry. Only the root, the working subkey and the last error
 * are real state: the key path functions normalise and join text, while the read, write and delete
 * calls ignore their arguments and just set a result code. Callers read that code through
 * MYLASTERROR or from the returned value.
 */
#include "registry.h"

namespace {

// Blanks around, then backslashes at the end and at the start, each while
// more than one character is left.
QString stripKeyPath(const QString &keyPath)
{
    QString text = keyPath.trimmed();
    // The size test keeps one character, so "\\" becomes "\" and not an empty text, while
    // "\Software\" becomes "Software".
    while (text.size() > 1 && text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    while (text.size() > 1 && text.startsWith(QLatin1Char('\\')))
        text.remove(0, 1);
    return text;
}

} // namespace

const QString &_CLASS_REGISTRY::MYWORKING_SUBKEY(const QString &keyPath)
{
    mWorkingSubkey = stripKeyPath(keyPath);
    return mWorkingSubkey;
}

std::uint32_t _CLASS_REGISTRY::MYHKEY(std::uint32_t root)
{
    switch (static_cast<RegistryRoot>(root)) {
    case RegistryRoot::ClassesRoot:
    case RegistryRoot::CurrentUser:
    case RegistryRoot::LocalMachine:
    case RegistryRoot::Users:
    case RegistryRoot::CurrentConfig:
    case RegistryRoot::DynData:
        mRoot = static_cast<RegistryRoot>(root);
        break;
    default:
        mRoot = RegistryRoot::LocalMachine;
        break;
    }
    return MYHKEY();
}

QString _CLASS_REGISTRY::BUILD_FULL_SUBKEY(const QString &subkey) const
{
    QString text = stripKeyPath(subkey);
    // stripKeyPath leaves a lone backslash standing; here it means the working subkey itself.
    if (text == QLatin1String("\\"))
        text.clear();
    if (text.isEmpty())
        return mWorkingSubkey;
    if (mWorkingSubkey.isEmpty())
        return text.trimmed();
    return mWorkingSubkey + QLatin1Char('\\') + text.trimmed();
}

QString _CLASS_REGISTRY::GETSTRING(const QString &, const QString &)
{
    mLastError = kNotFound;
    return QString();
}

qint32 _CLASS_REGISTRY::GETINT(const QString &, const QString &)
{
    mLastError = kNotFound;
    return 0;
}

qint32 _CLASS_REGISTRY::CREATEKEY(const QString &)
{
    return mLastError = kAccessDenied;
}

qint32 _CLASS_REGISTRY::WRITESTRING(const QString &, const QString &, const QString &)
{
    return mLastError = kAccessDenied;
}

qint32 _CLASS_REGISTRY::WRITEINT(const QString &, const QString &, qint32)
{
    return mLastError = kAccessDenied;
}

QStringList _CLASS_REGISTRY::GET_SUBKEY_VALUENAMES(const QString &)
{
    mLastError = kNotFound;
    return {};
}

qint32 _CLASS_REGISTRY::DELETEVALUE(const QString &, const QString &)
{
    // Deleting gives 2 where writing gives 5.
    return mLastError = kNotFound;
}

qint32 _CLASS_REGISTRY::DELETESUBKEY(const QString &)
{
    return mLastError = kNotFound;
}

qint32 _CLASS_REGISTRY::FLUSH()
{
    // Also overwrites the code of an earlier failed call, so MYLASTERROR must be read before
    // flushing.
    return mLastError = kSuccess;
}
