// Backup onto a medium and restore from it: the layout and records, the
// refusals, and that a failure anywhere leaves the previous backup and the
// live data exactly as they were.
#include "maintenance/services/backup.h"
#include "maintenance/services/backuplayout.h"
#include "maintenance/services/restore.h"
#include "maintenance/services/restoreswap.h"

#include "base/globalstore.h"
#include "maintenance/dbcheck/swapjournal.h"
#include "platform/dbf/dbserver.h"
#include "platform/zip/ziparchive.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

using maintenance::Backup;
using maintenance::MediaServices;
using maintenance::Restore;
using maintenance::RestoreChoice;
using maintenance::RestoreServices;

// GoogleTest finds these overloads by argument-dependent lookup, so they stand in the global
// namespace beside the Qt types and not in the unnamed one below. Without them a failed comparison
// would list the elements of a string one by one instead of readable text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

namespace {

const QByteArray kPassword = "Ab3$xYz";

// Creates the parent folders as needed and replaces an existing file. The ASSERT leaves this
// helper alone, not the calling test; the content reaches the disk when the QFile goes out of
// scope at the end.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, the same as an empty file, so tests that care about
// presence ask QFile::exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Relative name -> size and SHA-256 of every file and folder below folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // The map sorts by name, so two snapshots compare equal whatever order the folder iteration
    // takes. Times and permissions are not part of it.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The trailing slash keeps a folder apart from a file of the same name, and the entry
            // makes empty folders count: "Texte/" stays in the map even after its last file is
            // gone.
            files.insert(rel + QLatin1Char('/'), QByteArray());
            continue;
        }
        const QByteArray bytes = readFile(path);
        files.insert(rel, QByteArray::number(bytes.size()) + ':'
                              + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    return files;
}

// Joins title and text of the recorded messages; used as failure output, where the program's own
// message tells why an archive or folder did not appear.
QStringList messageTexts(const RecordingUserInterface &ui)
{
    QStringList texts;
    for (const auto &m : ui.messages)
        texts.append(m.title + QStringLiteral(": ") + m.text);
    return texts;
}

// Fixture with a data folder, a medium and a per-machine folder below one temporary directory. The
// service callbacks capture this and read the fields when called, so a test steers a backup by
// changing a field, even after the Backup or Restore object exists. Some tests call SetUp again
// for each case: it resets the fields and rewrites its own files but deletes nothing that a case
// added.
class BackupRestore : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        data = dir.filePath(QStringLiteral("Daten"));
        medium = dir.filePath(QStringLiteral("STICK"));
        perMachine = dir.filePath(QStringLiteral("Rechner"));
        QDir().mkpath(medium);
        QDir().mkpath(perMachine);
        QDir().mkpath(data);
        ASSERT_FALSE(dbf::DBCREATE(data + QStringLiteral("/QVPW_HS.DBF"),
                                   {{QStringLiteral("ZUNAME_S"), 'C', 30, 0}, {QStringLiteral("PRNR"), 'N', 3, 0}})
                         .failed());
        ASSERT_FALSE(dbf::DBCREATE(data + QStringLiteral("/Klassen.dbf"), {{QStringLiteral("KLASSE"), 'C', 14, 0}})
                         .failed());
        // RestoreTest changes this value after the backup, which shows whether the old or the new
        // file is in place.
        writeFile(data + QStringLiteral("/QVPW_HS.INI"), "[Setup]\r\nBackup=0\r\n");
        writeFile(data + QStringLiteral("/Texte/Brief Müller.rtf"), QByteArray(3000, 'b'));
        writeFile(data + QStringLiteral("/Zeugnisse/2026/z.pdf"), QByteArray(5000, 'z'));
        // An empty lock file, there to prove that a backup leaves it out and a restore does not
        // touch it.
        writeFile(data + QStringLiteral("/QVCrypt.lck"), "");

        clock = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));  // a Saturday
        services.now = [this] { return clock; };
        services.checkedIn = [this](const QString &) { return checkedIn; };
        services.dataWindowOpen = [this] { return windowOpen; };
        services.password = [this] { return password; };
        services.chooseMedium = [this] {
            ++chooserOpened;
            return chosen;
        };
        // Holding counts up and releasing counts down, so zero after a run means that the two
        // calls were balanced.
        services.holdMenu = [this] { ++menuHeld; };
        services.releaseMenu = [this] { --menuHeld; };
        services.freeBytes = [this](const QString &) { return freeBytes; };
        // Even with the flag set, the medium has to exist as a folder, as a real drive would.
        services.driveReady = [this](const QString &m) { return ready && QFileInfo(m).isDir(); };
        services.driveWritable = [this](const QString &) { return writable; };
        // The global store outlives the fixture; the flag is cleared so that a true value
        // afterwards comes from the backup under test.
        SETGLOBAL(QStringLiteral("ISBACKUP"), false);
        checkedIn = 1;
        windowOpen = false;
        password = kPassword;
        chosen.clear();
        // 2 to the power of 40 bytes, 1 TiB, so that space is no obstacle unless a test lowers it.
        freeBytes = qint64(1) << 40;
        ready = writable = true;
        ownFolder.clear();
        checkIns = fileChecks = chooserOpened = menuHeld = 0;
    }

    // Makes a new object per call, so successive backups share nothing but the folders and the
    // fixture's fields. The weekday slot follows from the clock field, not from an argument.
    Backup backup() { return Backup(data, perMachine, QStringLiteral("13.1.001"), services); }

    // Days count from 1 for Monday to 7 for Sunday, so the fixture's Saturday clock writes to slot
    // 6.
    QString slot(int day) const { return backuplayout::slotFolder(medium, day); }
    QString archive(int day) const { return backuplayout::archiveOf(slot(day)); }

    // Answers for the restore dialog: the first value 1 means go ahead, 2 means cancel, and the
    // day is passed as text. Days 1 to 7 name a weekday slot; 8 stands for a folder of the user's
    // own, which chooseFolder then supplies.
    RestoreServices restoreServices(int day)
    {
        RestoreServices r;
        r.showDialog = [this, day](const QString &preselected) {
            // Keeps the medium the dialog was opened with, so that a test can check that the
            // chooser's result reached it.
            dialogMedium = preselected;
            return RestoreChoice{1, medium, QString::number(day)};
        };
        r.chooseFolder = [this] { return ownFolder; };
        r.checkInAgain = [this] { ++checkIns; };
        r.fileCheck = [this] { ++fileChecks; };
        return r;
    }

    QTemporaryDir dir;
    QString data, medium, perMachine;
    MediaServices services;
    QDateTime clock;
    // An empty optional means that the number of users could not be found out, which the backup
    // treats like other users being present.
    std::optional<int> checkedIn = 1;
    bool windowOpen = false;
    QByteArray password = kPassword;
    QString chosen;
    int chooserOpened = 0;
    int menuHeld = 0;
    qint64 freeBytes = qint64(1) << 40;
    bool ready = true;
    bool writable = true;
    QString ownFolder;
    QString dialogMedium;
    int checkIns = 0;
    int fileChecks = 0;
};

TEST_F(BackupRestore, BackupWritesArchiveStandMarkerAndRecord)
{
    RecordingUserInterface ui;
    // BACKUP asks the chooser for the medium, whereas the tests that call BACKUP_ZIP pass it in
    // directly.
    chosen = medium;
    backup().BACKUP();
    EXPECT_EQ(menuHeld, 0);
    EXPECT_TRUE(globalFlag(QStringLiteral("ISBACKUP")));
    ASSERT_TRUE(QFile::exists(archive(6))) << messageTexts(ui).join('\n').toStdString();
    EXPECT_TRUE(slot(6).endsWith(QStringLiteral("QV-Backups/ZODidar_OD_X/Samstag.QVZa_RI")));
    const QByteArray marker = readFile(slot(6) + QStringLiteral("/__BACKUP.Za_RI"));
    EXPECT_EQ(marker, QByteArray("07.03.202614:05:09S13.1.001"));
    // Date, time, the letter S and version stand without separators: 10 + 8 + 1 + 8 = 27
    // characters. The slot scan and the version check of the restore depend on this layout.
    EXPECT_EQ(marker.size(), 27);
    EXPECT_EQ(readFile(slot(6) + QStringLiteral("/Daten/Stand.txt")), QByteArray("07.03.2026_14:05:09"));
    // No half-finished archive may stay beside the final one.
    EXPECT_FALSE(QFile::exists(archive(6) + QStringLiteral(".tmp")));
    INIFILE ini(perMachine + QStringLiteral("/ZODidar_OD.ini"));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum")), QStringLiteral("07.03.2026"));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Sicherheitskopie"), QStringLiteral("Uhrzeit")), QStringLiteral("14:05:09"));
    EXPECT_EQ(ini.GETSTRING(QStringLiteral("Sicherheitskopie"), QStringLiteral("Laufwerk")), medium);
    ASSERT_FALSE(ui.messages.isEmpty());
    // The medium is still blank, so creating the folder tree is announced before anything else.
    EXPECT_EQ(ui.messages.first().text,
              QStringLiteral("Verzeichnis QV-BACKUPS und die notwendigen Unterverzeichnisse werden angelegt!"));
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("Information"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Sicherheitskopie wurde angelegt!\r\nLaufwerk ") + medium);
    EXPECT_EQ(ui.busyCaptions.value(0), QStringLiteral("Sicherheitskopie"));
    EXPECT_EQ(ui.busyTexts.value(0), QStringLiteral("Daten werden gesichert! Bitte warten..."));
    EXPECT_FALSE(ui.busyOpen);

    // Subfolders travel along; the lock file does not.
    QList<ziparchive::Entry> entries;
    ASSERT_TRUE(ziparchive::listEntries(archive(6), entries).ok);
    QStringList names;
    for (const auto &e : entries)
        names.append(e.name);
    EXPECT_TRUE(names.contains(QStringLiteral("Zeugnisse/2026/z.pdf")));
    EXPECT_TRUE(names.contains(QStringLiteral("Texte/Brief Müller.rtf")));
    EXPECT_FALSE(names.contains(QStringLiteral("QVCrypt.lck")));
    // A wrong password has to fail the verification; otherwise a successful check would say
    // nothing about the encryption.
    EXPECT_FALSE(ziparchive::verifyArchive(archive(6), "anderes").ok);
}

TEST_F(BackupRestore, SevenWeekdaySlotsAreGermanUnderAnyLocale)
{
    RecordingUserInterface ui;
    // Slot names are part of the layout on the medium. If they followed the locale, this setting
    // would produce "Saturday" and a restore could not find the German folder again.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList expected = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    for (int i = 0; i < 7; ++i) {
        // 9 March 2026 is a Monday, so i = 0 to 6 runs through the list above in order.
        clock = QDateTime(QDate(2026, 3, 9).addDays(i), QTime(10, 0, 0));
        ASSERT_TRUE(backup().BACKUP_ZIP(medium));
        EXPECT_TRUE(QFile::exists(backuplayout::programFolder(medium) + QLatin1Char('/') + expected[i]
                                  + QStringLiteral(".QVZa_RI/Daten/ZODidar_OD_X_Komplett.zip")))
            << expected[i].toStdString();
    }
    // The default locale is process-wide and would otherwise carry over into later tests.
    QLocale::setDefault(QLocale::c());
    // Exactly seven folders also rules out a second one under another name for the same day.
    EXPECT_EQ(QDir(backuplayout::programFolder(medium)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 7);
}

TEST_F(BackupRestore, SecondBackupOnTheSameWeekdayReplacesOnlyItsSlot)
{
    RecordingUserInterface ui;
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));  // Saturday
    clock = clock.addDays(1);                   // Sunday
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));
    const auto sunday = snapshot(slot(7));
    // Saturday the 7th plus one and six days is Saturday the 14th, so this run meets slot 6 again
    // and has an older backup to replace.
    clock = clock.addDays(6);  // next Saturday
    writeFile(data + QStringLiteral("/neu.txt"), "neu");
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));
    EXPECT_EQ(snapshot(slot(7)), sunday);
    EXPECT_EQ(readFile(slot(6) + QStringLiteral("/__BACKUP.Za_RI")), QByteArray("14.03.202614:05:09S13.1.001"));
    // The marker alone could be new beside an old archive; finding the added file shows that the
    // archive itself was replaced.
    QList<ziparchive::Entry> entries;
    ASSERT_TRUE(ziparchive::listEntries(archive(6), entries).ok);
    bool found = false;
    for (const auto &e : entries)
        found = found || e.name == QStringLiteral("neu.txt");
    EXPECT_TRUE(found);
}

TEST_F(BackupRestore, AFailureWhilePackingVerifyingOrRenamingLeavesTheOldSlot)
{
    RecordingUserInterface ui;
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));
    // Covers the whole medium, so a leftover temporary file would show up just like a damaged
    // archive.
    const auto before = snapshot(medium);
    INIFILE ini(perMachine + QStringLiteral("/ZODidar_OD.ini"));
    for (const Backup::Step step : {Backup::Step::Pack, Backup::Step::Verify, Backup::Step::Rename}) {
        ui.messages.clear();
        // Seven days on is the same weekday, which aims the failing run at the slot that already
        // holds a backup. The extra minute gives it another time as well, so a marker written too
        // early would differ.
        clock = clock.addDays(7).addSecs(60);
        Backup b = backup();
        // The hook is asked at the steps of the backup, and true makes that step fail; one step is
        // struck per round.
        b.failAt = [step](Backup::Step s) { return s == step; };
        EXPECT_FALSE(b.BACKUP_ZIP(medium));
        EXPECT_EQ(snapshot(medium), before) << int(step);
        // The per-machine record must keep the date of the last backup that succeeded, since
        // nothing newer lies on the medium.
        EXPECT_EQ(ini.GETSTRING(QStringLiteral("Sicherheitskopie"), QStringLiteral("Datum")),
                  QStringLiteral("07.03.2026"));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Fehler"));
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Die Sicherheitskopie konnte nicht angelegt werden.")));
        EXPECT_FALSE(ui.busyOpen);
    }
}

// Runs BACKUP once per obstacle and expects no archive. Several cases set up two obstacles at
// once, and the expected text belongs to the check that has to come first: other users before the
// open window, the window before the password, readiness before write access.
TEST_F(BackupRestore, BackupRefusalsInTheirOrder)
{
    struct Case {
        const char *what;
        std::function<void(BackupRestore &)> arrange;
        const char *title;
        const char *text;  // start of the message; nullptr: no message
    };
    const Case cases[] = {
        {"two checked in", [](BackupRestore &t) { t.checkedIn = 2; t.windowOpen = true; }, "Info",
         "Es sind noch andere Anwender angemeldet. Damit kann keine Sicherung angelegt werden."},
        {"no count", [](BackupRestore &t) { t.checkedIn = std::nullopt; }, "Info",
         "Es sind noch andere Anwender angemeldet."},
        {"window open", [](BackupRestore &t) { t.windowOpen = true; t.password.clear(); }, "Hinweis",
         "Bitte zuerst das Fenster schließen."},
        {"no password", [](BackupRestore &t) { t.password.clear(); }, "Hinweis",
         "In der Installationsdatei QVStart.ini ist kein Passwort"},
        {"chooser cancelled", [](BackupRestore &t) { t.chosen.clear(); }, nullptr, nullptr},
        {"not ready", [](BackupRestore &t) { t.ready = false; t.writable = false; }, "Fehler", "Laufwerk "},
        {"not writable", [](BackupRestore &t) { t.writable = false; }, "Fehler", "Auf Laufwerk "},
        {"no data", [](BackupRestore &t) {
             // Leaves an empty subfolder behind: a data folder that exists but holds no files
             // counts as having nothing to back up.
             QDir(t.data).removeRecursively();
             QDir().mkpath(t.data + QStringLiteral("/Texte"));
         }, "Information", "Es sind keine Daten zum Sichern vorhanden!"},
        // Such a backup could not be restored whole onto a share that
        // ignores letter case: it is not written, and the files are named.
        {"names differing only in letter case",
         [](BackupRestore &t) { writeFile(t.data + QStringLiteral("/Texte/brief müller.RTF"), "anders"); }, "Fehler",
         "Die Sicherheitskopie konnte nicht angelegt werden.\r\nDie Dateien \"Texte/Brief Müller.rtf\" und "
         "\"Texte/brief müller.RTF\" im Verzeichnis "},
    };
    for (const Case &c : cases) {
        // Recreates what the previous case removed and resets the fields. Files added by a case
        // stay, so the case with the two similar names has to remain last: after it, a further
        // case would meet that clash too.
        SetUp();
        // Has to follow SetUp, which clears the field, and precede arrange, so that the cancelled
        // chooser can empty it again.
        chosen = medium;
        c.arrange(*this);
        RecordingUserInterface ui;
        backup().BACKUP();
        EXPECT_FALSE(QFile::exists(archive(6))) << c.what;
        if (!c.text) {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.what;
            continue;
        }
        ASSERT_FALSE(ui.messages.isEmpty()) << c.what;
        // Looks at the last message, because the creation of the folders on the medium may be
        // announced before a refusal.
        EXPECT_EQ(ui.messages.last().title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_TRUE(ui.messages.last().text.startsWith(QString::fromUtf8(c.text)))
            << c.what << ": " << ui.messages.last().text.toStdString();
    }
}

// The need is the sum of the plain file sizes, without the lock file and without any allowance for
// compression. The test adds it up independently and tries both sides of the limit.
TEST_F(BackupRestore, FreeSpaceExactlyEqualIsEnoughOneByteShortIsNot)
{
    qint64 total = 0;
    QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != QStringLiteral("QVCrypt.lck"))
            total += it.fileInfo().size();
    }
    RecordingUserInterface ui;
    freeBytes = total - 1;
    EXPECT_FALSE(backup().BACKUP_ZIP(medium));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Nicht genügend Platz auf Laufwerk ") + medium
                                           + QStringLiteral(" vorhanden!"));
    // The refusal has to come before anything is written under the archive's name.
    EXPECT_FALSE(QFile::exists(archive(6)));
    freeBytes = total;
    EXPECT_TRUE(backup().BACKUP_ZIP(medium));
}

TEST_F(BackupRestore, AReadOnlyMediumFailsAndIsReported)
{
    RecordingUserInterface ui;
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));
    const auto before = snapshot(medium);
    // Without write permission on the folder, no file in it can be created, renamed or deleted,
    // though the existing backup stays readable.
    QFile::setPermissions(slot(6) + QStringLiteral("/Daten"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    clock = clock.addDays(7);
    // Permissions do not bind the superuser: as root the backup runs as "nobody".
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({dir.path()}, [&] {
        // Proves the precondition: if this file could be created, the permissions would not bind
        // the process and the failure expected next would have no cause.
        EXPECT_FALSE(QFile(slot(6) + QStringLiteral("/Daten/probe")).open(QIODevice::WriteOnly));
        EXPECT_FALSE(backup().BACKUP_ZIP(medium));
        EXPECT_EQ(snapshot(medium), before);
    });
    // Write permission comes back before the possible skip, because the temporary directory could
    // not remove the folder's content without it.
    QFile::setPermissions(slot(6) + QStringLiteral("/Daten"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(snapshot(medium), before);
}

// --- restore

class RestoreTest : public BackupRestore {
public:
    // Makes a backup on Saturday and then changes the live data in three ways: one file altered,
    // one added, one deleted. Hence the two snapshots differ, and a test can tell a full restore
    // from an untouched folder. When a test calls it again, files added in an earlier round are
    // still there and go into the new backup, so such tests compare with live and not with a fixed
    // list.
    void SetUp() override
    {
        BackupRestore::SetUp();
        // Takes the messages of this backup, so the recorder that a test creates later starts
        // empty.
        RecordingUserInterface quiet;
        ASSERT_TRUE(backup().BACKUP_ZIP(medium));
        backedUp = snapshot(data);
        // The live data move on after the backup.
        writeFile(data + QStringLiteral("/QVPW_HS.INI"), "[Setup]\r\nBackup=1\r\n");
        writeFile(data + QStringLiteral("/nach der Sicherung.txt"), "neu");
        QFile::remove(data + QStringLiteral("/Texte/Brief Müller.rtf"));
        live = snapshot(data);
    }

    // Slot 6 is the Saturday that SetUp filled; 8 selects the user's own folder.
    Restore restore(int day = 6) { return Restore(data, QStringLiteral("13.1.001"), services, restoreServices(day)); }

    QMap<QString, QByteArray> backedUp;
    QMap<QString, QByteArray> live;
};

TEST_F(RestoreTest, AGoodRestoreReplacesTheDataAndKeepsTheSafetyFolder)
{
    RecordingUserInterface ui;
    chosen = medium;
    restore().RESTORE();
    EXPECT_EQ(dialogMedium, medium);
    // The name is built from the clock as date and time, here 7 March 2026, 14:05:09.
    const QString safety = QStringLiteral("_vor_Ruecksicherung_20260307_140509");
    ASSERT_TRUE(QFileInfo(data + QLatin1Char('/') + safety).isDir()) << messageTexts(ui).join('\n').toStdString();
    auto now = snapshot(data);
    QMap<QString, QByteArray> kept;
    // Splits the snapshot in two: entries below the safety folder move to kept without their
    // prefix, and the rest has to equal the backup. erase returns the following entry, so the
    // iterator advances by itself in that branch.
    for (auto it = now.begin(); it != now.end();) {
        if (it.key().startsWith(safety)) {
            // The extra 1 skips the slash: the folder's prefix and "/QVPW_HS.INI" give
            // "QVPW_HS.INI". The folder's own entry gives an empty name and is dropped.
            const QString rel = it.key().mid(safety.size() + 1);
            if (!rel.isEmpty())
                kept.insert(rel, it.value());
            it = now.erase(it);
        } else {
            ++it;
        }
    }
    // The lock file belongs to the running installation and stays.
    EXPECT_EQ(now, backedUp);
    auto old = live;
    // The lock file stayed in the data folder, so the safety folder holds the former live data
    // without it.
    old.remove(QStringLiteral("QVCrypt.lck"));
    EXPECT_EQ(kept, old);
    // Both follow-up steps run exactly once, after the data have been replaced.
    EXPECT_EQ(checkIns, 1);
    EXPECT_EQ(fileChecks, 1);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Sicherheitskopie wurde eingelesen."));
    EXPECT_EQ(ui.busyTexts.value(0), QStringLiteral("Daten werden eingelesen. Bitte warten..."));
    // Journal and staging folder have to be gone after success, or the next start would take the
    // exchange for an interrupted one.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/_Ruecksicherung.journal")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/_Ruecksicherung_neu")));

    // The next backup leaves the safety folder out.
    clock = clock.addDays(1);
    // The clock now stands on Sunday, so this backup goes to slot 7 and leaves the Saturday one
    // alone.
    ASSERT_TRUE(backup().BACKUP_ZIP(medium));
    QList<ziparchive::Entry> entries;
    ASSERT_TRUE(ziparchive::listEntries(archive(7), entries).ok);
    for (const auto &e : entries)
        EXPECT_FALSE(e.name.startsWith(QStringLiteral("_vor_"))) << e.name.toStdString();
}

// Spoils the archive, its marker or the password in one way per case and expects RESTORE_ZIP to
// give up before the live data change. The comparison covers the whole data folder, so a forgotten
// staging folder or journal fails the test too.
TEST_F(RestoreTest, EveryFailureLeavesTheDataFolderByteIdentical)
{
    struct Case {
        const char *what;
        std::function<void(RestoreTest &, Restore &)> arrange;
    };
    const auto replaceArchive = [](RestoreTest &t, const QByteArray &bytes) { writeFile(t.archive(6), bytes); };
    const Case cases[] = {
        {"wrong password", [](RestoreTest &t, Restore &) { t.password = "falsch!"; }},
        {"truncated", [&](RestoreTest &t, Restore &) {
             // A ZIP archive keeps its directory of entries at the end, so cutting off the last
             // third removes it while the first entries still look intact.
             const QByteArray whole = readFile(t.archive(6));
             replaceArchive(t, whole.left(whole.size() * 2 / 3));
         }},
        {"empty archive", [&](RestoreTest &t, Restore &) { replaceArchive(t, QByteArray()); }},
        {"missing archive", [](RestoreTest &t, Restore &) { QFile::remove(t.archive(6)); }},
        {"zip slip", [](RestoreTest &t, Restore &) {
             // Python appends the entry because a name leading out of the target folder cannot
             // come from packing a folder. From a staging folder inside the data folder, two
             // levels up is the temporary directory, and that is where the file is looked for
             // afterwards.
             QProcess p;
             p.start(qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("python3")),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'a')\n"
                                     "z.writestr('../../boese.txt','x')\nz.close()"),
                      t.archive(6)});
             p.waitForFinished();
         }},
        {"no candidates file", [](RestoreTest &t, Restore &) {
             const QString other = t.dir.filePath(QStringLiteral("ohne"));
             QDir().mkpath(other);
             // A readable archive with the right password, but without the QVPW_HS table, so the
             // content check has to refuse it.
             writeFile(other + QStringLiteral("/Klassen.dbf"), readFile(t.data + QStringLiteral("/Klassen.dbf")));
             ASSERT_TRUE(ziparchive::packFolder(other, t.archive(6), kPassword).ok);
         }},
        {"damaged table", [](RestoreTest &t, Restore &) {
             const QString other = t.dir.filePath(QStringLiteral("kaputt"));
             QDir().mkpath(other);
             // Here the name is right and the content is no table, so checking names alone would
             // let it through.
             writeFile(other + QStringLiteral("/QVPW_HS.DBF"), "kein dBASE");
             ASSERT_TRUE(ziparchive::packFolder(other, t.archive(6), kPassword).ok);
         }},
        {"newer version", [](RestoreTest &t, Restore &) {
             // Replaces the marker and leaves the archive intact: 14.0.000 is newer than the
             // running 13.1.001, and the message has to name both versions.
             writeFile(t.slot(6) + QStringLiteral("/__BACKUP.Za_RI"), "07.03.202614:05:09S14.0.000");
         }},
    };
    for (const Case &c : cases) {
        SetUp();
        // Built before the case is arranged; this works because the password callback reads the
        // field at the time of the call.
        Restore r = restore();
        c.arrange(*this, r);
        RecordingUserInterface ui;
        EXPECT_FALSE(r.RESTORE_ZIP(medium)) << c.what;
        EXPECT_EQ(snapshot(data), live) << c.what;
        // The file check belongs to a completed restore and must not start after a refusal.
        EXPECT_EQ(fileChecks, 0) << c.what;
        ASSERT_FALSE(ui.messages.isEmpty()) << c.what;
        EXPECT_NE(ui.messages.last().text, QStringLiteral("Sicherheitskopie wurde eingelesen.")) << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("boese.txt"))));
        if (QString::fromUtf8(c.what) == QStringLiteral("newer version")) {
            EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("14.0.000")));
            EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("13.1.001")));
        }
    }
}

// No backup of the program holds the names it keeps for itself in the data
// folder: an archive with a journal, a lock file or a staging or safety
// folder among its top-level entries is refused before anything moves,
// naming the entry. The swap journal below would otherwise be followed by
// the next database check and delete the document beside the data folder.
TEST_F(RestoreTest, AnArchiveCarryingNamesTheProgramKeepsForItselfIsRefused)
{
    // Lies beside the data folder, not in it, so the snapshot of the data would not notice its
    // loss; it is read separately.
    const QString neighbour = dir.filePath(QStringLiteral("Nachbar.docx"));
    // Has the form of a swap journal that names the neighbouring document, so following it would
    // have a visible effect outside the data folder.
    const QByteArray journal = "QVSWAP 1\nFILE\t0\t" + neighbour.toUtf8() + "\n";
    const struct {
        const char *entry;
        QByteArray bytes;
    } cases[] = {
        {"QVPW_HS.DBF.swap", journal},
        {"qvpw_hs.dbf.SWAP", journal},
        {"QVPW_HS.lck", ""},
        {"_Ruecksicherung.journal", "QVRESTORE 1\nsafety ..\nready\n"},
        {"_vor_Ruecksicherung_20260101_080000/QVPW_HS.DBF", "alt"},
        {"_Ruecksicherung_neu/QVPW_HS.DBF", "neu"},
        {".Einlesen-a1b2c3/.in-use", ""},
        {"~QVPW_HS_0a1b2c.dbf", "temporär"},
        {"~QVPW_HS.DBF.bak", "alt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        SetUp();
        // Written anew for each entry, so damage from one round cannot hide in the next.
        writeFile(neighbour, "Dokument nebenan");
        QProcess p;
        p.start(qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("python3")),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'a')\n"
                                "z.writestr(sys.argv[2],sys.argv[3].encode())\nz.close()"),
                 archive(6), QString::fromUtf8(c.entry), QString::fromUtf8(c.bytes)});
        ASSERT_TRUE(p.waitForFinished());
        // The script must have succeeded; otherwise the archive would be unchanged and the round
        // would not test the entry at all.
        ASSERT_EQ(p.exitCode(), 0);
        RecordingUserInterface ui;
        EXPECT_FALSE(restore().RESTORE_ZIP(medium));
        EXPECT_EQ(snapshot(data), live);
        EXPECT_EQ(fileChecks, 0);
        ASSERT_FALSE(ui.messages.isEmpty());
        // The entry is quoted exactly as the archive spells it, so "qvpw_hs.dbf.SWAP" keeps its
        // letter case although names are matched without regard to it.
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.entry))))
            << qPrintable(ui.messages.last().text);
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("vorbehalten")));
        EXPECT_EQ(readFile(neighbour), "Dokument nebenan");
        // The next check finds nothing of it either.
        EXPECT_TRUE(dbcheck::SwapJournal::recover(data + QStringLiteral("/QVPW_HS.DBF")) ==
                    dbcheck::SwapJournal::Recovery::None);
        EXPECT_EQ(readFile(neighbour), "Dokument nebenan");
    }
}

TEST_F(RestoreTest, AFailureInjectedAtEachStepOfTheExchangeIsUndone)
{
    using restoreswap::Step;
    // The number is the position within a step, counted from 0. {MoveOut, 2} and {MoveIn, 3}
    // strike when earlier entries have already changed place, so the undo has real moves to
    // reverse; with 0 the step has hardly begun.
    const QList<QPair<Step, int>> points = {
        {Step::Unpack, 0}, {Step::Check, 0},  {Step::Journal, 0}, {Step::MoveOut, 0},
        {Step::MoveOut, 2}, {Step::MoveIn, 0}, {Step::MoveIn, 3},  {Step::Commit, 0},
    };
    for (const auto &[step, index] : points) {
        SetUp();
        Restore r = restore();
        // The hook takes plain integers, hence the conversion of the step; true at the one
        // matching point makes the restore fail there.
        r.failAt = [step, index](int s, int i) { return s == int(step) && i == index; };
        RecordingUserInterface ui;
        EXPECT_FALSE(r.RESTORE_ZIP(medium));
        EXPECT_EQ(snapshot(data), live) << int(step) << "/" << index;
        EXPECT_EQ(ui.messages.last().title, QStringLiteral("Fehler"));
        // The message promises that the data are unchanged, and the snapshot above holds it to
        // that.
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("unverändert"))) << int(step);
    }
}

TEST_F(RestoreTest, AProcessKilledDuringTheExchangeIsUndoneAtTheNextStart)
{
    using restoreswap::Step;
    // Limited to the steps during and after the moves, where dying leaves the data folder half
    // exchanged.
    const QList<QPair<Step, int>> points = {
        {Step::MoveOut, 0}, {Step::MoveOut, 3}, {Step::MoveIn, 0}, {Step::MoveIn, 2}, {Step::Commit, 0}};
    for (const auto &[step, index] : points) {
        SetUp();
        // The exchange runs in a process of its own, because the kill must end it without any
        // cleanup while the test lives on to inspect the result.
        QProcess helper;
        helper.start(QStringLiteral(RESTORE_KILL_HELPER),
                     {data, archive(6), QString::fromLatin1(kPassword), QString::number(int(step)),
                      QString::number(index)});
        ASSERT_TRUE(helper.waitForFinished(60000));
        // A normal exit would mean that the chosen point was not reached, and the recovery below
        // would then prove nothing.
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << int(step);
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("/_Ruecksicherung.journal")));
        // Shows that the kill left real disorder, so the equality after recover is the work of the
        // journal.
        EXPECT_NE(snapshot(data), live);
        EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::Restored) << int(step) << "/" << index;
        EXPECT_EQ(snapshot(data), live) << int(step) << "/" << index;
        // The second call finds nothing to do: recovery also removes its journal and can be run at
        // every start.
        EXPECT_EQ(restoreswap::recover(data), restoreswap::Recovery::None);
    }
}

// Goes through the refusals one after another, then the restore from the user's own folder.
// Separate blocks give each attempt its own recorder, so last() cannot pick up a message from an
// earlier one.
TEST_F(RestoreTest, RefusalsAndTheOwnFolder)
{
    {
        RecordingUserInterface ui;
        checkedIn = 2;
        restore().RESTORE();
        EXPECT_EQ(ui.messages.last().text,
                  QStringLiteral("Es sind noch andere Anwender angemeldet. Damit kann keine Sicherung eingelesen werden."));
        // The refusal comes before the user is asked for a medium.
        EXPECT_EQ(chooserOpened, 0);
        checkedIn = 1;
    }
    {
        RecordingUserInterface ui;
        windowOpen = true;
        restore().RESTORE();
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("Bitte zuerst das Fenster schließen."));
        windowOpen = false;
    }
    {
        RecordingUserInterface ui;
        RestoreServices rs = restoreServices(6);
        // 2 is the dialog's cancel, so medium and day stay empty and must not be used.
        rs.showDialog = [](const QString &) { return RestoreChoice{2, QString(), QString()}; };
        Restore(data, QStringLiteral("13.1.001"), services, rs).RESTORE_ZIP(medium);
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("Es wird nichts eingelesen."));
    }
    const struct {
        const char *folder;
        const char *expected;
    } own[] = {
        {"smb://server/share", "Ausgewählter Pfad:\r\nsmb://server/share\r\nUNC-Pfade werden nicht unterstützt!\r\n"
                               "Der Vorgang wird abgebrochen!"},
        {"", nullptr},
    };
    for (const auto &c : own) {
        RecordingUserInterface ui;
        ownFolder = QString::fromUtf8(c.folder);
        EXPECT_FALSE(restore(8).RESTORE_ZIP(medium));
        // Without an expected text the folder chooser was cancelled, and that ends the restore
        // silently; a network path is explained instead.
        if (c.expected)
            EXPECT_EQ(ui.messages.last().text, QString::fromUtf8(c.expected));
        else
            EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(snapshot(data), live);
    }
    {
        RecordingUserInterface ui;
        // An existing but empty folder gets past the choice and fails for lack of data, with a
        // message of its own.
        ownFolder = dir.filePath(QStringLiteral("leer"));
        QDir().mkpath(ownFolder);
        EXPECT_FALSE(restore(8).RESTORE_ZIP(medium));
        EXPECT_EQ(ui.messages.last().text,
                  QStringLiteral("Im angegebenen Verzeichnis sind keine Daten für QV-Prüf-HS zu finden!"));
    }
    // An own folder (trailing slash accepted) asks before it replaces the data.
    ownFolder = slot(6) + QStringLiteral("/Daten/");
    for (const auto answer : {UserInterface::Answer::No, UserInterface::Answer::Cancel}) {
        RecordingUserInterface ui;
        // Supplies the reply to the one question asked; No and Cancel must have the same effect.
        ui.answers = {answer};
        EXPECT_FALSE(restore(8).RESTORE_ZIP(medium));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Wollen Sie die gewählte Sicherung tatsächlich einlesen"));
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("Es wird nichts eingelesen."));
        EXPECT_EQ(snapshot(data), live);
    }
    RecordingUserInterface ui;
    // The same folder as in the loop, so the answer alone decides between refusal and restore.
    ui.answers = {UserInterface::Answer::Yes};
    EXPECT_TRUE(restore(8).RESTORE_ZIP(medium));
    EXPECT_EQ(fileChecks, 1);
}

TEST_F(RestoreTest, SlotScanFindsMarkersInAnyLetterCase)
{
    RecordingUserInterface ui;
    // Monday's marker in lower case, Tuesday's too short to hold a date.
    writeFile(slot(1) + QStringLiteral("/__backup.za_ri"), "02.03.202608:00:01S13.1.001");
    // Ten characters hold a date but no time. The scan must not show half an entry, so the slot
    // appears as dashes and counts as not present.
    writeFile(slot(2) + QStringLiteral("/__BACKUP.Za_RI"), "02.03.2026");
    const QList<maintenance::SlotInfo> found = maintenance::TAGEINFOS(medium);
    // One entry per weekday, present or not, so day d stands at index d - 1 and the Saturday
    // backup from SetUp at index 5.
    ASSERT_EQ(found.size(), 7);
    EXPECT_EQ(found[0].text, QStringLiteral("02.03.2026  /  08:00:01"));
    EXPECT_TRUE(found[0].present);
    EXPECT_EQ(found[1].text, QStringLiteral("--  /  --"));
    EXPECT_FALSE(found[1].present);
    EXPECT_EQ(found[5].text, QStringLiteral("07.03.2026  /  14:05:09"));
    // These slots were not written, and the scan still reports them, marked as not present.
    for (int day : {3, 4, 5, 7})
        EXPECT_FALSE(found[day - 1].present);
}

} // namespace
