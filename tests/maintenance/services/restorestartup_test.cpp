// A restore cut short at any point, and a second workstation starting while
// a restore runs: after the next start of the program the data folder holds
// the old data or the restored data whole, never a mix, and every later
// restore works.
#include "realstartup.h"

#include "base/installation.h"
#include "maintenance/services/backuplayout.h"
#include "platform/dbf/dbserver.h"
#include "platform/zip/ziparchive.h"
#include "recordinguserinterface.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using restoreswap::Step;

const QByteArray kPassword = "Ab3$xYz";
const QDateTime kNow(QDate(2026, 3, 9), QTime(8, 0, 0));

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &info :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir())
            copyFolder(info.absoluteFilePath(), target);
        else
            ASSERT_TRUE(QFile::copy(info.absoluteFilePath(), target)) << target.toStdString();
    }
}

// Every entry below folder with its bytes, as the data folder's own state.
// The restore's safety copies are the user's to look at, not part of it;
// the tables the start-up itself writes to (user log, check-in) count by
// their records, whose times differ from start to start.
QMap<QString, QString> stateOf(const QString &folder)
{
    QMap<QString, QString> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (rel.startsWith(backuplayout::safetyFolderPrefix()))
            continue;
        if (it.fileInfo().isDir()) {
            state.insert(rel + QLatin1Char('/'), QString());
            continue;
        }
        const QString upper = rel.toUpper();
        if (upper.startsWith(QStringLiteral("QVPHSLOG.")) || upper.startsWith(QStringLiteral("QVHSUSER."))) {
            if (upper.endsWith(QStringLiteral(".DBF"))) {
                dbf::DBSERVER table(path, true, true);
                state.insert(rel, QStringLiteral("%1 Datensätze").arg(table.USED() ? int(table.RECCOUNT()) : -1));
            } else {
                state.insert(rel, QString());
            }
            continue;
        }
        state.insert(rel, QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()));
    }
    return state;
}

// Every entry below folder with its bytes, nothing left out.
QMap<QString, QByteArray> bytesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return files;
}

std::string differences(const QMap<QString, QString> &got, const QMap<QString, QString> &want)
{
    std::string text;
    for (auto it = got.begin(); it != got.end(); ++it) {
        if (!want.contains(it.key()))
            text += "  extra: " + it.key().toStdString() + "\n";
        else if (want.value(it.key()) != it.value())
            text += "  differs: " + it.key().toStdString() + "\n";
    }
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (!got.contains(it.key()))
            text += "  missing: " + it.key().toStdString() + "\n";
    }
    return text;
}

class RestoreAndStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(common.isValid() && program.isValid() && work.isValid());
        qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(common.path()));
        installation::setProgramFolder(program.path());
        AXITGLOBAL();
        writeFile(program.filePath(QStringLiteral("000/Report/Klassenliste.rpt")), "Vorlage");
        writeFile(program.filePath(QStringLiteral("000/Formulare/Zeugnis.crd")), "Formular");
        writeFile(program.filePath(QStringLiteral("000/Texte/Brief.docx")), "Brief");
        data = common.filePath(QStringLiteral("Ostwerk/ZODidar_OD_X/001/QVDaten"));
        oldData = work.filePath(QStringLiteral("alt"));
        newData = work.filePath(QStringLiteral("neu"));
        archive = work.filePath(QStringLiteral("ZODidar_OD_X_Komplett.zip"));
        fill(oldData, QStringLiteral("Alte Schule"), 3);
        fill(newData, QStringLiteral("Neue Schule"), 5);
        ASSERT_TRUE(ziparchive::packFolder(newData, archive, kPassword).ok);
    }
    void TearDown() override
    {
        AXITGLOBAL();
        installation::setProgramFolder(QString());
        qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(qvtest::commonDataFolder()));
    }

    // A school's data folder: candidates with memos, classes, the shared
    // settings under the spelling of the data files, an edited template,
    // a letter, the user log and the check-in table.
    static void fill(const QString &folder, const QString &school, int candidates)
    {
        QDir().mkpath(folder);
        const QString table = QDir(folder).filePath(QStringLiteral("QVPW_HS.DBF"));
        ASSERT_FALSE(dbf::DBCREATE(table, {{QStringLiteral("ZUNAME_S"), 'C', 30, 0},
                                           {QStringLiteral("PRNR"), 'N', 3, 0},
                                           {QStringLiteral("BEMERKUNG"), 'M', 10, 0}})
                         .failed());
        {
            dbf::DBSERVER server(table, false);
            ASSERT_TRUE(server.USED());
            for (int i = 1; i <= candidates; ++i) {
                ASSERT_TRUE(server.APPEND());
                server.FIELDPUT(QStringLiteral("ZUNAME_S"), school.left(4) + QString::number(i));
                server.FIELDPUT(QStringLiteral("PRNR"), i);
                server.FIELDPUT(QStringLiteral("BEMERKUNG"), QStringLiteral("Bemerkung %1 der %2").arg(i).arg(school));
            }
            ASSERT_TRUE(server.CLOSE());
        }
        ASSERT_FALSE(dbf::DBCREATE(QDir(folder).filePath(QStringLiteral("Klassen.dbf")),
                                   {{QStringLiteral("KLASSE"), 'C', 14, 0}})
                         .failed());
        writeFile(QDir(folder).filePath(QStringLiteral("QVPW_HS.INI")),
                  "[Setup]\r\nSchulname1=" + school.toUtf8()
                      + "\r\nVerschluesseln=1\r\nNotenfarbe=1\r\nZentriert=0\r\nNotendarstellung=4,1\r\n");
        writeFile(QDir(folder).filePath(QStringLiteral("Report/Klassenliste.rpt")), "bearbeitet von " + school.toUtf8());
        writeFile(QDir(folder).filePath(QStringLiteral("Texte/Brief an die Eltern.rtf")), school.toUtf8());
        ASSERT_TRUE(UserLog(folder).LOG_ANL(20));
        ASSERT_FALSE(dbf::TableFile::create(QDir(folder).filePath(QStringLiteral("QVHSUser.dbf")),
                                            data::qvhsSchema().structure())
                         .failed());
    }

    // The data folder as the old data left it, started once.
    void freshOldFolder()
    {
        QDir(common.path()).removeRecursively();
        QDir().mkpath(common.path());
        copyFolder(oldData, data);
    }

    startup::End start()
    {
        RecordingUserInterface ui;
        const startup::End end = realstartup::run();
        lastMessages.clear();
        for (const auto &m : ui.messages)
            lastMessages.append(m.text);
        return end;
    }

    // The states after a start with the old data and after a start that
    // follows a complete restore.
    void referenceStates()
    {
        freshOldFolder();
        ASSERT_EQ(start(), startup::End::Normal);
        oldState = stateOf(data);
        freshOldFolder();
        ASSERT_TRUE(restoreswap::restoreInto(data, archive, kPassword, kNow).ok);
        ASSERT_EQ(start(), startup::End::Normal);
        newState = stateOf(data);
        ASSERT_NE(oldState, newState);
    }

    // Runs the restore in a process of its own that kills itself before
    // step index; true when it died there, false when it went through.
    bool killedRestore(Step step, int index)
    {
        QProcess helper;
        helper.start(QStringLiteral(RESTORE_KILL_HELPER), {data, archive, QString::fromLatin1(kPassword),
                                                           QString::number(int(step)), QString::number(index)});
        EXPECT_TRUE(helper.waitForFinished(120000));
        return helper.exitStatus() == QProcess::CrashExit;
    }

    static int entriesOf(const QString &folder)
    {
        return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
    }

    QTemporaryDir common, program, work;
    QString data, oldData, newData, archive;
    QMap<QString, QString> oldState, newState;
    QStringList lastMessages;
};

// SIGKILL before every step of the restore that changes the data folder:
// the next start undoes what was done before it creates folders, writes its
// defaults or the user log. The folder then holds the old data whole (file
// list, every record, the settings, the template folders), no staging copy
// of personal data is left, and the next restore goes through.
TEST_F(RestoreAndStart, AKillAtAnyStepIsUndoneByTheNextStart)
{
    referenceStates();
    if (HasFatalFailure())
        return;
    int kills = 0;
    for (const Step step : {Step::Unpack, Step::Check, Step::Journal, Step::MoveOut, Step::MoveIn, Step::Commit}) {
        for (int index = 0; index < 40; ++index) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << " move " << index);
            freshOldFolder();
            if (!killedRestore(step, index))
                break;
            ++kills;
            ASSERT_EQ(start(), startup::End::Normal) << lastMessages.join(QLatin1Char('\n')).toStdString();
            const QMap<QString, QString> state = stateOf(data);
            EXPECT_TRUE(state == oldState || state == newState) << differences(state, oldState);
            EXPECT_EQ(state, oldState) << differences(state, oldState);
            for (const QString &name : QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                EXPECT_FALSE(name.startsWith(backuplayout::safetyFolderPrefix())) << name.toStdString();
                EXPECT_NE(name, backuplayout::stagingFolderName());
                EXPECT_NE(name, backuplayout::journalFileName());
            }
            // Nothing blocks the next restore.
            const restoreswap::Outcome again = restoreswap::restoreInto(data, archive, kPassword, kNow);
            EXPECT_TRUE(again.ok) << again.message.toStdString();
            ASSERT_EQ(start(), startup::End::Normal);
            EXPECT_EQ(stateOf(data), newState) << differences(stateOf(data), newState);
            if (step == Step::Unpack || step == Step::Check || step == Step::Journal || step == Step::Commit)
                break;
        }
    }
    // Unpack, check, journal, commit and one kill before each move out and in.
    EXPECT_EQ(kills, 4 + entriesOf(oldData) + entriesOf(newData));
}

// A restore that died after creating its journal but before writing it
// leaves an empty journal that nobody holds: nothing has moved, so the
// staging copy goes and restores work again.
TEST_F(RestoreAndStart, AnEmptyJournalMeansNothingMoved)
{
    for (const QByteArray &journal : {QByteArray(), QByteArray("QVRES"), QByteArray("QVRESTORE 1\nsafety _vor_R")}) {
        SCOPED_TRACE(journal.toStdString());
        freshOldFolder();
        const QMap<QString, QByteArray> before = bytesOf(data);
        writeFile(QDir(data).filePath(backuplayout::journalFileName()), journal);
        writeFile(QDir(data).filePath(backuplayout::stagingFolderName() + QStringLiteral("/QVPW_HS.DBF")),
                  readFile(QDir(newData).filePath(QStringLiteral("QVPW_HS.DBF"))));
        EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::Restored);
        EXPECT_EQ(bytesOf(data), before);
        EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::None);
        EXPECT_TRUE(restoreswap::restoreInto(data, archive, kPassword, kNow).ok);
    }
}

// A restore journal or staging folder in the shared folder is outside
// input: links and names outside the data folder are never followed. A
// journal naming a safety folder that is a link (or no safety folder of
// the restore's) is refused as damaged, a staging folder that is a link
// goes alone, and the files beside the data folder keep their bytes.
TEST_F(RestoreAndStart, PlantedJournalsAndLinksReachNothingOutsideTheDataFolder)
{
    const QString beside = work.filePath(QStringLiteral("nebenan"));
    QDir().mkpath(beside);
    writeFile(beside + QStringLiteral("/QVPW_HS.DBF"), "nebenan");
    writeFile(beside + QStringLiteral("/Brief.docx"), "Brief nebenan");
    const QString journalPath = QDir(data).filePath(backuplayout::journalFileName());
    const QString staging = QDir(data).filePath(backuplayout::stagingFolderName());
    const struct {
        const char *what;
        QByteArray journal;   // empty: none
        QString linkName;     // a link in the data folder to beside
    } cases[] = {
        {"safety folder a link", "QVRESTORE 1\nsafety _vor_Ruecksicherung_1\nstaging _Ruecksicherung_neu\n"
                                 "out QVPW_HS.DBF\nphase in\nready\n",
         QStringLiteral("_vor_Ruecksicherung_1")},
        {"safety folder elsewhere", "QVRESTORE 1\nsafety ../nebenan\nstaging _Ruecksicherung_neu\nout QVPW_HS.DBF\nready\n", {}},
        {"safety folder of another name", "QVRESTORE 1\nsafety Texte\nstaging _Ruecksicherung_neu\nout QVPW_HS.DBF\nready\n", {}},
        {"staging folder a link", "QVRESTORE 1\nsafety _vor_Ruecksicherung_1\nstaging _Ruecksicherung_neu\n"
                                  "in Brief.docx\nphase in\nready\n",
         backuplayout::stagingFolderName()},
        {"entry with a backslash", "QVRESTORE 1\nsafety _vor_Ruecksicherung_1\nstaging _Ruecksicherung_neu\n"
                                   "out ..\\nebenan\nready\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        freshOldFolder();
        const QMap<QString, QByteArray> before = bytesOf(data);
        const QMap<QString, QByteArray> besideBefore = bytesOf(beside);
        writeFile(journalPath, c.journal);
        if (!c.linkName.isEmpty()) {
            ASSERT_TRUE(QFile::link(beside, QDir(data).filePath(c.linkName)));
        }
        EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::Failed);
        EXPECT_EQ(bytesOf(beside), besideBefore);
        EXPECT_TRUE(QFile::exists(journalPath));
        QFile::remove(journalPath);
        if (!c.linkName.isEmpty())
            QFile::remove(QDir(data).filePath(c.linkName));
        EXPECT_EQ(bytesOf(data), before);
    }
    // Without a journal the staging folder goes; a link standing there goes
    // alone, not what it points to.
    freshOldFolder();
    ASSERT_TRUE(QFile::link(beside, staging));
    writeFile(journalPath, "");
    EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::Restored);
    EXPECT_FALSE(QFileInfo(staging).isSymLink());
    EXPECT_EQ(readFile(beside + QStringLiteral("/Brief.docx")), "Brief nebenan");
    EXPECT_EQ(readFile(beside + QStringLiteral("/QVPW_HS.DBF")), "nebenan");
}

// The second workstation is started at every step of a restore (the
// restore waits in its hook until that start has ended): each start stops
// with its message and writes nothing into the folder, and the restore
// ends complete, never with an empty candidates table.
TEST_F(RestoreAndStart, ASecondWorkstationStartingDuringTheRestoreStopsAndWritesNothing)
{
    referenceStates();
    if (HasFatalFailure())
        return;
    freshOldFolder();
    int starts = 0;
    restoreswap::Hooks hooks;
    hooks.fail = [&](Step step, int index) {
        SCOPED_TRACE(testing::Message() << "step " << int(step) << " move " << index);
        const QMap<QString, QByteArray> before = bytesOf(data);
        QProcess other;
        other.start(QStringLiteral(RESTORE_STARTUP_HELPER), {common.path(), program.path()});
        EXPECT_TRUE(other.waitForFinished(120000));
        EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(other.exitCode(), 3) << other.readAllStandardError().toStdString();
        EXPECT_EQ(bytesOf(data), before);
        ++starts;
        return false;
    };
    const restoreswap::Outcome outcome = restoreswap::restoreInto(data, archive, kPassword, kNow, hooks);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(starts, 3 + entriesOf(oldData) + entriesOf(newData) + 1);
    {
        dbf::DBSERVER candidates(QDir(data).filePath(QStringLiteral("QVPW_HS.DBF")), true, true);
        ASSERT_TRUE(candidates.USED());
        EXPECT_EQ(candidates.RECCOUNT(), 5u);
    }
    // Once the restore is done, the other workstation starts as usual.
    QProcess other;
    other.start(QStringLiteral(RESTORE_STARTUP_HELPER), {common.path(), program.path()});
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(stateOf(data), newState) << differences(stateOf(data), newState);
}

// Another process with a table open (a window of a second program on this
// workstation identity, which the check-in count does not see) refuses the
// restore before anything is unpacked; the folder stays byte-identical.
TEST_F(RestoreAndStart, ATableOpenInAnotherProcessRefusesTheRestore)
{
    freshOldFolder();
    const QString ready = work.filePath(QStringLiteral("ready"));
    const QString release = work.filePath(QStringLiteral("release"));
    QProcess holder;
    holder.start(QStringLiteral(TABLE_HOLDER),
                 {QStringLiteral("hold"), QDir(data).filePath(QStringLiteral("Klassen.dbf")), ready, release});
    for (int i = 0; i < 3000 && !QFile::exists(ready) && holder.state() != QProcess::NotRunning; ++i)
        QThread::msleep(10);  // waits for the other process, not for time
    ASSERT_TRUE(QFile::exists(ready));
    const QMap<QString, QByteArray> before = bytesOf(data);
    const restoreswap::Outcome outcome = restoreswap::restoreInto(data, archive, kPassword, kNow);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.othersActive);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Es sind noch andere Anwender angemeldet. Damit kann keine Sicherung eingelesen werden."));
    EXPECT_EQ(bytesOf(data), before);
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_TRUE(restoreswap::restoreInto(data, archive, kPassword, kNow).ok);
}

// Archives that are sound as zips but hold a table or memo file cut short
// are refused, naming the file, and change nothing.
TEST_F(RestoreAndStart, ATableOrMemoCutShortIsRefusedBeforeAnythingMoves)
{
    const struct {
        const char *file;
        double kept;
        const char *named;
    } cases[] = {
        {"QVPW_HS.DBF", 0.5, "QVPW_HS.DBF"},
        {"QVPW_HS.FPT", 0.3, "QVPW_HS.DBF"},
        {"Klassen.dbf", 0.5, "Klassen.dbf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString damaged = work.filePath(QStringLiteral("kaputt_") + QString::fromLatin1(c.file));
        QDir(damaged).removeRecursively();
        copyFolder(newData, damaged);
        if (QString::fromLatin1(c.file) == QStringLiteral("Klassen.dbf")) {
            dbf::DBSERVER classes(QDir(damaged).filePath(QStringLiteral("Klassen.dbf")), false);
            ASSERT_TRUE(classes.USED());
            for (int i = 0; i < 10; ++i) {
                ASSERT_TRUE(classes.APPEND());
                classes.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9%1").arg(i));
            }
            ASSERT_TRUE(classes.CLOSE());
        }
        const QString path = QDir(damaged).filePath(QString::fromLatin1(c.file));
        const QByteArray whole = readFile(path);
        ASSERT_FALSE(whole.isEmpty());
        writeFile(path, whole.left(qsizetype(whole.size() * c.kept)));
        const QString damagedArchive = damaged + QStringLiteral(".zip");
        ASSERT_TRUE(ziparchive::packFolder(damaged, damagedArchive, kPassword).ok);

        freshOldFolder();
        const QMap<QString, QByteArray> before = bytesOf(data);
        const restoreswap::Outcome outcome = restoreswap::restoreInto(data, damagedArchive, kPassword, kNow);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromLatin1(c.named))) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("unverändert"))) << outcome.message.toStdString();
        EXPECT_EQ(bytesOf(data), before);
    }
}

// One spelling per file: a file that appeared in another letter case while
// the live files were out (the defaults of a start) is never left beside
// the one moved back or in.
TEST_F(RestoreAndStart, AFileOfAnotherSpellingNeverStandsBesideTheRestoredOne)
{
    freshOldFolder();
    const QMap<QString, QByteArray> before = bytesOf(data);
    restoreswap::Hooks hooks;
    hooks.fail = [&](Step step, int index) {
        if (step == Step::MoveIn && index == 0)
            writeFile(QDir(data).filePath(QStringLiteral("qvpw_hs.ini")), "[Setup]\r\nVerschluesseln=0\r\n");
        return false;
    };
    const restoreswap::Outcome outcome = restoreswap::restoreInto(data, archive, kPassword, kNow, hooks);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("qvpw_hs.ini"))) << outcome.message.toStdString();
    // The old files are back; the intruder waits in the safety folder.
    QMap<QString, QByteArray> after = bytesOf(data);
    for (auto it = after.begin(); it != after.end();) {
        if (it.key().startsWith(backuplayout::safetyFolderPrefix()))
            it = after.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(after, before);
    const QStringList kept = QDir(data).entryList({backuplayout::safetyFolderPrefix() + QLatin1Char('*')}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    QDirIterator it(QDir(data).filePath(kept.first()), QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    EXPECT_EQ(QFileInfo(it.next()).fileName(), QStringLiteral("qvpw_hs.ini"));
}

// The unpack is bounded: with a limit of 1 MiB, a 64 MiB member is refused
// after at most the limit and one buffer written (the process may write no
// larger file), the folder unchanged.
TEST_F(RestoreAndStart, AHugeMemberIsRefusedWithinTheLimit)
{
    const QString big = work.filePath(QStringLiteral("gross"));
    copyFolder(newData, big);
    {
        QFile file(QDir(big).filePath(QStringLiteral("Riesig.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QString bigArchive = work.filePath(QStringLiteral("gross.zip"));
    ASSERT_TRUE(ziparchive::packFolder(big, bigArchive, kPassword).ok);
    QDir(big).removeRecursively();

    freshOldFolder();
    const QMap<QString, QByteArray> before = bytesOf(data);
    QProcess helper;
    helper.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    helper.setChildProcessModifier([] {
        // A file beyond limit + 64 KiB kills the process with SIGXFSZ.
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = (1 << 20) + (64 << 10);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    helper.start(QStringLiteral(RESTORE_KILL_HELPER), {data, bigArchive, QString::fromLatin1(kPassword),
                                                       QStringLiteral("-1"), QStringLiteral("0"),
                                                       QString::number(1 << 20)});
    ASSERT_TRUE(helper.waitForFinished(120000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 1) << helper.readAllStandardError().toStdString();
    EXPECT_TRUE(helper.readAllStandardOutput().contains("Riesig.txt"));
    EXPECT_EQ(bytesOf(data), before);

    // The default limits: 256 MiB a member, at most 2 GiB in all.
    const ziparchive::ReadLimits limits = restoreswap::extractionLimits(data);
    EXPECT_EQ(limits.maxEntryBytes, qint64(256) << 20);
    EXPECT_LE(limits.maxTotalBytes, qint64(2) << 30);
}

} // namespace
