/*
 * Keeps a shared table of program starts and ends. ZUTRITT creates the table if needed, takes the
 * next record under the header lock and remembers it in the object and in the workstation's
 * settings file. LOGAUS later finds that record again and fills in the end, so both must be called
 * on the same object for the end to reach the run's own entry. Engine errors of LOG_ANL, ZUTRITT
 * and LOGAUS are collected in mLastError, which each of them clears when its capture begins.
 */
#include "userlog.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"
#include "settings/tableerrorcapture.h"

namespace {

const QString kFile = QStringLiteral("QVPHSLOG.DBF");
// Five blanks, the full width of STZEIT and EZEIT. The fields are compared with it untrimmed, so
// its length must follow the field width.
const QString kBlankTime = QStringLiteral("     ");

void warnFull()
{
    UserInterface::current().information(QStringLiteral("Benutzerprotokoll"),
                                         QStringLiteral("Das Benutzerprotokoll sollte\nausgedruckt und gelöscht werden!"));
}

// The header's numbers: a text that is no number counts as 0.
quint32 headerNumber(const QVariant &text)
{
    bool ok = false;
    const uint value = text.toString().trimmed().toUInt(&ok);
    // Numbers above 65535 count as 0 too. ZUTRITT raises a next record of 0 to 2, the first entry.
    return ok && value <= 0xFFFF ? value : 0;
}

QString rightAligned(quint32 number)
{
    // Fills the five characters of the header fields: 2 is stored as four blanks and "2", 102 as
    // two blanks and "102". headerNumber trims the blanks again.
    return QStringLiteral("%1").arg(number, 5);
}

const QString kOwnRunSection = QStringLiteral("Benutzerprotokoll");

// This workstation's last start entry as its settings file remembers it.
struct OwnRun {
    // Full name of the log the entry was written to; a run recorded in another data directory's
    // log is thereby not mistaken for one in this log.
    QString log;
    quint32 record = 0;
    QDate date;
    QString time;
    QString user;
};

std::optional<OwnRun> readOwnRun(const QString &file)
{
    if (file.isEmpty())
        return std::nullopt;
    const INIFILE ini(file);
    OwnRun run;
    run.log = ini.GETSTRING(kOwnRunSection, QStringLiteral("Protokoll"));
    run.record = ini.GETINT(kOwnRunSection, QStringLiteral("Eintrag"));
    run.date = QDate::fromString(ini.GETSTRING(kOwnRunSection, QStringLiteral("Datum")), Qt::ISODate);
    run.time = ini.GETSTRING(kOwnRunSection, QStringLiteral("Zeit"));
    run.user = ini.GETSTRING(kOwnRunSection, QStringLiteral("Benutzer"));
    // Record 1 is the header, so a smaller number than 2 cannot be an entry. A missing or
    // unreadable date also means that no last run is known.
    if (run.record < 2 || !run.date.isValid())
        return std::nullopt;
    return run;
}

void writeOwnRun(const QString &file, const OwnRun &run)
{
    if (file.isEmpty())
        return;
    // A workstation that cannot keep it only loses the warning of its next start.
    INIFILE ini(file);
    ini.WRITESTRING(kOwnRunSection, QStringLiteral("Protokoll"), run.log);
    ini.WRITEINT(kOwnRunSection, QStringLiteral("Eintrag"), run.record);
    // ISO format, matching readOwnRun; a date written in another format would come back invalid
    // and the remembered run would be dropped.
    ini.WRITESTRING(kOwnRunSection, QStringLiteral("Datum"), run.date.toString(Qt::ISODate));
    ini.WRITESTRING(kOwnRunSection, QStringLiteral("Zeit"), run.time);
    ini.WRITESTRING(kOwnRunSection, QStringLiteral("Benutzer"), run.user);
}

QString timeOfDay(const QDateTime &now)
{
    // 24-hour time of exactly five characters, such as "08:05". It fills STZEIT completely, which
    // is why the stored text can later be compared with it untrimmed.
    return now.time().toString(QStringLiteral("hh:mm"));
}

// Holds the header record's lock while the next record is read and advanced.
class HeaderLock {
public:
    explicit HeaderLock(dbf::DBSERVER &log) : mLog(log)
    {
        // Does not throw or retry when the record cannot be locked; the caller has to ask held()
        // before it relies on the header.
        mHeld = log.tableFile() && !log.tableFile()->lockRecord(1).failed();
    }
    ~HeaderLock()
    {
        // The table is asked for again because ZUTRITT closes the log while this object is still
        // alive.
        if (mHeld && mLog.tableFile())
            mLog.tableFile()->unlockRecord(1);
    }
    bool held() const { return mHeld; }

private:
    dbf::DBSERVER &mLog;
    bool mHeld = false;
};

} // namespace

UserLog::UserLog(const QString &dataFolder, const QString &ownRunFile)
    : mDataFolder(dataFolder), mOwnRunFile(ownRunFile)
{
}

QString UserLog::filePath() const
{
    return pathresolver::resolveIn(mDataFolder, kFile);
}

bool UserLog::LOG_ANL(int capacity, bool replace)
{
    // Clears the error of the operation before, so lastError() speaks of this call only.
    TableErrorCapture capture(mLastError);
    const dbf::Structure structure = {
        {QStringLiteral("SDATUM"), 'D', 8, 0},  {QStringLiteral("STZEIT"), 'C', 5, 0},
        {QStringLiteral("EDATUM"), 'D', 8, 0},  {QStringLiteral("EZEIT"), 'C', 5, 0},
        {QStringLiteral("BENUTZER"), 'C', 15, 0}, {QStringLiteral("TAG"), 'C', 3, 0},
    };
    if (dbf::Status created = replace ? dbf::TableFile::recreate(filePath(), structure)
                                      : dbf::TableFile::create(filePath(), structure); created.failed()) {
        // Created by another workstation meanwhile: its log is the log.
        if (!replace && created.error().kind == dbf::ErrorKind::Exists)
            return true;
        // The error returned by the creation replaces whatever the capture may have kept.
        mLastError = created.error();
        return false;
    }
    dbf::DBSERVER log(filePath());
    // The first appended record is number 1 and becomes the header; its next entry is set to 2.
    if (!log.USED() || !log.APPEND())
        return false;
    log.FIELDPUT(QStringLiteral("STZEIT"), rightAligned(2));
    log.FIELDPUT(QStringLiteral("EZEIT"), rightAligned(quint32(capacity)));
    // All entry records are made in advance: capacity 100 gives 101 records with the header.
    // ZUTRITT only fills existing records and never appends one.
    for (int i = 0; i < capacity; ++i) {
        if (!log.APPEND())
            return false;
    }
    // The record number belonged to the replaced file. Without it LOGAUS does not look for this
    // run's entry in the new one.
    mOwnRecord.reset();
    return log.CLOSE();
}

bool UserLog::ZUTRITT(const QString &user, const QDateTime &now)
{
    if (!pathresolver::exists(filePath()) && !LOG_ANL(kCapacity, false))
        return false;
    // Begins only after LOG_ANL, because its constructor clears mLastError and would wipe the
    // reason for a failed creation.
    TableErrorCapture capture(mLastError);
    // The messages wait until the header is unlocked again: another
    // workstation starting meanwhile must not wait for this user's click.
    bool full = false;
    bool lastRunOpen = false;
    const bool written = [&] {
        dbf::DBSERVER log(filePath());
        if (!log.USED())
            return false;
        // Declared after log, so it is destroyed first and never refers to a table object that is
        // gone.
        HeaderLock lock(log);
        if (!lock.held() || !log.GOTO(1))
            return false;
        const quint32 next = std::max<quint32>(headerNumber(log.FIELDGET(QStringLiteral("STZEIT"))), 2);
        const quint32 capacity = headerNumber(log.FIELDGET(QStringLiteral("EZEIT")));
        const quint32 count = log.RECCOUNT();

        // This workstation's last run did not end correctly when its entry
        // is still in the log and has no end. Looked at before this run's
        // entry may take its record.
        if (const std::optional<OwnRun> last = readOwnRun(mOwnRunFile)) {
            // Date, time and user are compared as well as the number, since a log created anew may
            // hold another run's entry in the same record.
            lastRunOpen = last->log == filePath() && last->record <= count && log.GOTO(last->record)
                          && log.FIELDGET(QStringLiteral("SDATUM")).toDate() == last->date
                          && log.FIELDGET(QStringLiteral("STZEIT")).toString() == last->time
                          && log.FIELDGET(QStringLiteral("BENUTZER")).toString().trimmed() == last->user.trimmed()
                          && log.FIELDGET(QStringLiteral("EZEIT")).toString() == kBlankTime;
        }

        // With capacity 100 the entries are records 2 to 101, so 102 means full. The header still
        // advances to 103 below, so the next start does not warn again; LOGAUS goes on warning.
        full = next == capacity + 2;
        if (next <= capacity + 1 && next <= count && log.GOTO(next)) {
            mUser = user.left(15);
            mStartDate = now.date();
            mStartTime = timeOfDay(now);
            log.FIELDPUT(QStringLiteral("SDATUM"), mStartDate);
            log.FIELDPUT(QStringLiteral("STZEIT"), mStartTime);
            log.FIELDPUT(QStringLiteral("EDATUM"), QVariant());
            log.FIELDPUT(QStringLiteral("EZEIT"), kBlankTime);
            log.FIELDPUT(QStringLiteral("BENUTZER"), mUser);
            // The entry is committed before the header advances. If this fails, the header still
            // points to the same record and the next start can take it.
            if (!log.COMMIT())
                return false;
            // Set only once the entry is written; mUser, mStartDate and mStartTime are what LOGAUS
            // checks this record against.
            mOwnRecord = next;
            writeOwnRun(mOwnRunFile, {filePath(), next, mStartDate, mStartTime, mUser});
        }
        if (!log.GOTO(1))
            return false;
        log.FIELDPUT(QStringLiteral("STZEIT"), rightAligned(next + 1));
        return log.CLOSE();
    }();
    if (full)
        warnFull();
    if (lastRunOpen)
        UserInterface::current().information(QStringLiteral("Hinweis"),
                                             QStringLiteral("Programm wurde letztes Mal nicht\nkorrekt beendet!"));
    return written;
}

bool UserLog::LOGAUS(const QDateTime &now)
{
    TableErrorCapture capture(mLastError);
    if (!pathresolver::exists(filePath()))
        return false;
    dbf::DBSERVER log(filePath());
    if (!log.USED() || !log.GOTO(1))
        return false;
    const quint32 capacity = headerNumber(log.FIELDGET(QStringLiteral("EZEIT")));
    const quint32 next = headerNumber(log.FIELDGET(QStringLiteral("STZEIT")));
    const quint32 count = log.RECCOUNT();

    // This run's own entry, when its record still holds it.
    std::optional<quint32> target;
    // All three values must match, because the log may have been replaced since the start and the
    // record given to another run.
    if (mOwnRecord && *mOwnRecord <= count && log.GOTO(*mOwnRecord) &&
        log.FIELDGET(QStringLiteral("BENUTZER")).toString().trimmed() == mUser.trimmed() &&
        log.FIELDGET(QStringLiteral("SDATUM")).toDate() == mStartDate &&
        log.FIELDGET(QStringLiteral("STZEIT")).toString() == mStartTime) {
        target = mOwnRecord;
    }
    // Without an own entry the last one taken is looked at: next 103 gives 102, which is above 101
    // for capacity 100 and brings the warning. In a new log next is 2, giving 1, the header, so
    // record 2 is used instead.
    quint32 reported = target ? *target : (next > 1 ? next - 1 : 1);
    if (reported == 1)
        reported = 2;

    // Stays true when there is neither an own entry nor a blank record to mark; that counts as
    // success.
    bool written = true;
    if (target) {
        log.GOTO(*target);
        log.FIELDPUT(QStringLiteral("EDATUM"), now.date());
        log.FIELDPUT(QStringLiteral("EZEIT"), timeOfDay(now));
        written = log.COMMIT();
    } else if (reported <= capacity + 1 && reported <= count && log.GOTO(reported) &&
               log.FIELDGET(QStringLiteral("STZEIT")).toString() == kBlankTime) {
        // The log was created anew during this run: the record that will
        // take the next start entry gets the mark.
        log.FIELDPUT(QStringLiteral("EDATUM"), now.date());
        log.FIELDPUT(QStringLiteral("EZEIT"), timeOfDay(now));
        log.FIELDPUT(QStringLiteral("BENUTZER"), QStringLiteral("--> Protokoll"));
        written = log.COMMIT();
    }
    if (reported > capacity + 1)
        warnFull();
    // CLOSE comes first so that the log is closed even when the commit failed.
    return log.CLOSE() && written;
}

bool UserLog::askToClear()
{
    if (UserInterface::current().question(QStringLiteral("Benutzerprotokoll"),
                                          QStringLiteral("Soll das Benutzerprotokoll gelöscht werden?\n"
                                                         "(Ein neues wird wieder angelegt.)"),
                                          UserInterface::Answer::No) != UserInterface::Answer::Yes)
        return false;
    // False here means that the new log could not be created, with the reason in mLastError; a
    // declined question leaves mLastError as it was.
    return LOG_ANL(kCapacity, true);
}
