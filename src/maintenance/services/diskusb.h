// DISKUSB: copies files of the data folder onto a storage medium into
// "QV-Export/<subfolder>", creating the folders with a notice and asking
// before it overwrites a file already there. ERFOLG is true only when every
// requested file was copied completely (written beside its place, size
// compared, flushed, renamed over it); a "No" to the overwrite question
// leaves it false.
#pragma once

#include <QString>
#include <QStringList>

namespace maintenance {

// True when path names an existing folder.
bool ISDIRECTORY(const QString &path);

class DISKUSB {
public:
    // mode is not used; medium is the mount point; dataFolder is CDATPFAD
    // (the store's value when empty).
    DISKUSB(const QString &mode, const QString &medium, const QString &subfolder, const QString &dataFolder = QString());

    bool DISKETTE_OK() const { return mWritable; }
    bool ERFOLG() const { return mSuccess; }
    void SPEICHERN(const QStringList &names);
    // Sets DATEIENDA: true when every named file is in the medium's folder
    // (names in any letter case).
    void VORHANDEN(const QStringList &names);
    bool DATEIENDA() const { return mFilesThere; }

private:
    QString mMedium;
    QString mSubfolder;
    QString mDataFolder;
    bool mWritable = false;
    bool mSuccess = false;
    bool mFilesThere = false;
};

} // namespace maintenance
