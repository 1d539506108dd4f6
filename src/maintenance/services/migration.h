// The version-change migration after a new release was installed: pending
// while "QVUpdate.flag" lies in the per-machine folder. It renames the
// marker to "QVUpdateAlt.flag" first, copies the four template folders of
// the program folder's "000" (plain files only) into the data folder,
// makes sure "Zeugnisse" exists, checks Lehrer.dbf and Barcode.dbf and
// resets the barcode counter, writing every step into
// "Protokoll_Update_ZAVadurHS_13.txt" (Windows-1252, CR LF).
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace maintenance {

bool ISUPDATE(const QString &folder);

struct MigrationServices {
    QString programFolder;       // CPRGPFAD
    QString fallbackDataFolder;  // CDATPFAD, when Datenverzeichnis is empty
    std::function<QDateTime()> now;
    // DBCHECK of a table with its class name, and CHECKBARCODES.
    std::function<void(const QString &path, const QString &className)> checkTable;
    std::function<void()> checkBarcodes;
};

MigrationServices defaultMigrationServices();

bool VOLLUPDATE(const QString &folder, const MigrationServices &services);

} // namespace maintenance
