// What the domain functions read of INI files (QVPW_HS.INI of the data
// folder, qvnvw.ini): raw key values by section and key. The settings layer
// provides the file-backed implementation; tests fill MemoryIniValues.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace domain {

class IniValues {
public:
    virtual ~IniValues() = default;
    // The text of key in section; nothing when the file, the section or the
    // key is missing. Section and key compare case-insensitively.
    virtual std::optional<QString> value(const QString &section, const QString &key) const = 0;
};

// INI values held in memory.
class MemoryIniValues final : public IniValues {
public:
    // Sets key in section to text.
    void set(const QString &section, const QString &key, const QString &text);
    // Removes key from section.
    void remove(const QString &section, const QString &key);

    std::optional<QString> value(const QString &section, const QString &key) const override;

private:
    QHash<QString, QString> mValues;
};

// The whole-number reading of an INI value: the digits at its start after
// leading blanks, with an optional minus sign; 0 when the key is missing or
// the value does not begin with a number. A negative value reads as its
// unsigned 32-bit form (-1 gives 4294967295), as the profile reader does.
quint32 iniInteger(const std::optional<QString> &text);

// The text of a key as iniValue gives it, "" when missing.
QString iniString(const IniValues &ini, const QString &section, const QString &key);

// The completeness switch of QVPW_HS.INI, section "Setup", key
// "CheckVollstaendigkeit": true (marks are complete before an average is
// formed) when the key is missing, malformed or 0; false for any other number.
bool completenessEnforced(const IniValues &settings);

} // namespace domain
