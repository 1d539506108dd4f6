// Registry access. Linux has no registry, and nothing this program needs is
// kept in one here: proxy settings come from the settings files and the
// environment, the school-records program's folder from its INI files. The
// classes keep the interface of the registry access so that callers stay as
// they are, but every key is missing: reads give the empty text, 0 or an
// empty list with the code 2 (not found), and creating, writing and deleting
// are refused with the code 5 (access denied) and change nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The predefined root keys, by their Windows handle values.
enum class RegistryRoot : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    PerformanceData = 0x80000004u,
    CurrentConfig = 0x80000005u,
    DynData = 0x80000006u,
};

class _CLASS_REGISTRY {
public:
    // Result codes of the registry functions that this stand-in gives.
    static constexpr qint32 kSuccess = 0;
    static constexpr qint32 kNotFound = 2;
    static constexpr qint32 kAccessDenied = 5;

    _CLASS_REGISTRY() = default;
    virtual ~_CLASS_REGISTRY() = default;

    const QString &MYWORKING_SUBKEY() const { return mWorkingSubkey; }
    // Stores keyPath without blanks around it and without trailing, then
    // leading, backslashes (a single backslash stays); returns what is stored.
    const QString &MYWORKING_SUBKEY(const QString &keyPath);

    std::uint32_t MYHKEY() const { return static_cast<std::uint32_t>(mRoot); }
    // Accepts the predefined roots but the performance data; anything else
    // sets HKEY_LOCAL_MACHINE. The three subclasses keep their root.
    virtual std::uint32_t MYHKEY(std::uint32_t root);

    qint32 MYLASTERROR() const { return mLastError; }
    qint32 MYLASTERROR(qint32 code) { return mLastError = code; }

    // The working subkey joined with subkey (trimmed, without backslashes at
    // its ends); the working subkey alone for an empty subkey or a "\".
    QString BUILD_FULL_SUBKEY(const QString &subkey) const;

    // Always the empty text (the value is not there); last error 2.
    QString GETSTRING(const QString &subkey, const QString &valueName);
    // Always 0; last error 2.
    qint32 GETINT(const QString &subkey, const QString &valueName);
    // Always 5 (refused); nothing is created.
    qint32 CREATEKEY(const QString &subkey);
    qint32 CREATESUBKEY(const QString &subkey) { return CREATEKEY(subkey); }
    qint32 WRITESTRING(const QString &subkey, const QString &valueName, const QString &text);
    qint32 WRITEINT(const QString &subkey, const QString &valueName, qint32 value);
    // Always an empty list; last error 2.
    QStringList GET_SUBKEY_VALUENAMES(const QString &subkey);
    qint32 DELETEVALUE(const QString &subkey, const QString &valueName);
    qint32 DELETEVALUENAME(const QString &subkey, const QString &valueName) { return DELETEVALUE(subkey, valueName); }
    qint32 DELETESUBKEY(const QString &subkey);
    // Nothing to flush: 0.
    qint32 FLUSH();

protected:
    RegistryRoot mRoot = RegistryRoot::LocalMachine;

private:
    QString mWorkingSubkey;
    qint32 mLastError = kSuccess;
};

class CLASS_HKLM : public _CLASS_REGISTRY {
public:
    CLASS_HKLM() { mRoot = RegistryRoot::LocalMachine; }
    std::uint32_t MYHKEY(std::uint32_t) override { return _CLASS_REGISTRY::MYHKEY(); }
    using _CLASS_REGISTRY::MYHKEY;
};

class CLASS_HKCU : public _CLASS_REGISTRY {
public:
    CLASS_HKCU() { mRoot = RegistryRoot::CurrentUser; }
    std::uint32_t MYHKEY(std::uint32_t) override { return _CLASS_REGISTRY::MYHKEY(); }
    using _CLASS_REGISTRY::MYHKEY;
};

class CLASS_HKCR : public _CLASS_REGISTRY {
public:
    CLASS_HKCR() { mRoot = RegistryRoot::ClassesRoot; }
    std::uint32_t MYHKEY(std::uint32_t) override { return _CLASS_REGISTRY::MYHKEY(); }
    using _CLASS_REGISTRY::MYHKEY;
};
