// The INI values of one settings file (QVPW_HS.INI of the data folder), read
// through INIFILE at every call, so a setting changed by another workstation
// counts at once.
#pragma once

#include "domain/inivalues.h"

namespace domain {

class IniFileValues final : public IniValues {
public:
    // fileName as INIFILE takes it (a full path in practice).
    explicit IniFileValues(const QString &fileName);

    std::optional<QString> value(const QString &section, const QString &key) const override;

private:
    QString mFileName;
};

// The values of QVPW_HS.INI in dataFolder.
IniFileValues dataFolderSettings(const QString &dataFolder);

} // namespace domain
