// The user log QVPHSLOG.DBF in the data directory: one entry per program run
// with start date and time, end date and time and the user name. Record 1
// is the header (next entry record in STZEIT, capacity in EZEIT); records 2
// to capacity + 1 are the entries, written strictly in record order.
//
// Several workstations share the log. The header is locked while the next
// record is read and advanced, so two starts never take the same record,
// and each run remembers the record of its own start entry: the end entry
// goes there (after checking that it still holds this run's entry), never
// into another workstation's record. Whether the last run ended correctly is
// asked of this workstation's own last run only: its record is kept in a
// small settings file of the workstation, so another workstation's run that
// is still going on is no reason for a warning.
#pragma once

#include <QDateTime>
#include "platform/dbf/dbferror.h"

#include <QString>

#include <optional>

class UserLog {
public:
    static constexpr int kCapacity = 100;

    // The log of the data directory dataFolder. ownRunFile is a settings file
    // of this workstation that remembers the entry of its last run; without
    // one no run is reported as not ended correctly.
    explicit UserLog(const QString &dataFolder, const QString &ownRunFile = QString());

    // Full name of the log file (existing spelling when it exists).
    QString filePath() const;

    // LOG_ANL: creates the log with the header and capacity blank entry
    // records; replace: an existing log is replaced (refused while another
    // workstation has it open), else an existing one, also one that another
    // workstation creates meanwhile, is kept. False when it cannot be
    // created (the table engine has reported why).
    bool LOG_ANL(int capacity = kCapacity, bool replace = true);

    // ZUTRITT: writes the start entry of this run for user (cut to 15
    // characters), creating a missing log first. Tells the user when the log
    // is full or when this workstation's run before did not end correctly
    // (its entry, still in the log, has no end). False when the log cannot
    // be opened or written.
    bool ZUTRITT(const QString &user, const QDateTime &now = QDateTime::currentDateTime());

    // LOGAUS: writes the end entry of this run. False when the log cannot be
    // opened or written.
    bool LOGAUS(const QDateTime &now = QDateTime::currentDateTime());

    // The clearing question of the log view; on Yes the log is created anew.
    // Returns true when it was cleared.
    bool askToClear();

    // The record of this run's start entry, when one was written.
    std::optional<quint32> ownRecord() const { return mOwnRecord; }

    // The table-engine error of the last operation that failed on one.
    const std::optional<dbf::Error> &lastError() const { return mLastError; }

private:
    std::optional<dbf::Error> mLastError;
    QString mDataFolder;
    QString mOwnRunFile;
    std::optional<quint32> mOwnRecord;
    QString mUser;
    QDate mStartDate;
    QString mStartTime;
};
