// Workstation check-in: each workstation registers in QVHSUser.dbf of the
// data directory while the program runs, so that the others know whether
// anyone else works on the data (backup, restore and the exit steps ask).
//
// Entries that the user list window deleted take part in nothing: a
// workstation whose entry was deleted gets a new one at its next start, and
// the counts pass deleted entries over. The count of checked-in workstations
// that backup and restore ask for is data::countCheckedIn (data/checkin.h).
#pragma once

#include "platform/dbf/dbferror.h"

#include <QString>

#include <optional>

namespace dataencryption {
class DataEncryption;
}

class CheckIn {
public:
    // identity: the workstation identity CUSERNAME (computer "_" user).
    CheckIn(const QString &dataFolder, const QString &identity);

    // Full name of the check-in table.
    QString filePath() const;
    // The data folder this check-in works on.
    const QString &dataFolder() const { return mDataFolder; }

    // ANMELDUNG (the table part): sets every entry of this identity checked
    // in, or appends one. False when the table cannot be opened or written.
    bool ANMELDUNG();

    // The check-out of ABMELDUNG: clears this identity's entries and returns
    // how many entries stay checked in (other workstations, and entries
    // left by workstations that crashed). Nothing when the table cannot be
    // opened.
    std::optional<int> checkOut();

    // The table-engine error of the last operation that failed on one.
    const std::optional<dbf::Error> &lastError() const { return mLastError; }

private:
    std::optional<dbf::Error> mLastError;
    QString mDataFolder;
    QString mIdentity;
};

// ANMELDUNG with the decryption: under the data folder's conversion lock,
// checks this workstation in and decrypts the data files that lie encrypted
// (whatever the encryption switch says; see dataencryption.h). False when
// the check-in table could not be written.
bool ANMELDUNG(CheckIn &checkIn, dataencryption::DataEncryption &encryption);

// What the exit steps after the check-out need.
class ExitSteps {
public:
    virtual ~ExitSteps() = default;
    // True when the program can write a backup at all; until then the exit
    // offers none.
    virtual bool backupAvailable() { return true; }
    // [Setup] Backup of the shared settings file (0 when missing).
    virtual int backupSetting() = 0;
    // The shell's backup command (asks for the medium, writes the archive).
    virtual void runBackup() = 0;
    // CRYPTEN refreshed from the shared settings file.
    virtual bool encryptionSwitchedOn() = 0;
    // Encrypts the data files.
    virtual void encryptDataFiles() = 0;
};

// ABMELDUNG: checks this workstation out; when nobody else stays checked in,
// offers a backup (unless [Setup] Backup is non-zero or the program has no
// backup yet) and encrypts the data files when encryption is switched on.
void ABMELDUNG(CheckIn &checkIn, ExitSteps &steps);
