// The INI values the domain functions read, taken from a settings file
// through INIFILE: the shared QVPW_HS.INI of the data folder for the result
// calculation, qvnvw.ini for the subject look-ups. Every read sees the file
// as it is at that moment.
#pragma once

#include "domain/inivalues.h"

#include <QString>

namespace domain {

class IniFileValues final : public IniValues {
public:
    // Values of the file at path (looked up without regard to letter case).
    explicit IniFileValues(const QString &path) : mPath(path) {}

    std::optional<QString> value(const QString &section, const QString &key) const override;

    const QString &path() const { return mPath; }

private:
    QString mPath;
};

// QVPW_HS.INI of the data folder (global value CDATPFAD).
IniFileValues dataFolderSettings();

// qvnvw.ini of the subject look-ups. Nothing in the program writes it; it is
// read from the per-machine folder (global value CINIPFAD), never from the
// process's current directory.
IniFileValues subjectCodeSettings();

// The filler program named by key PROGRAM of section DFFILL of QVPW_HS.INI
// in the program folder (CPRGPFAD), trimmed; "" when missing.
QString GETFILLEREXE();

} // namespace domain
