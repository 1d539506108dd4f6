/*
 * Checks the drive functions: listing and classifying volumes, choosing a copy target, testing for
 * write access, prompting for a disk and copying files. A fake mount table decides what is
 * mounted, but its mount points are real folders in a temporary directory, so copies really reach
 * the disk. Messages to the user land in a recording interface, and the medium chooser is a
 * callback each test may set. Separate tests at the end cover the parser for the system's mount
 * list and the busy cursor.
 */
#include "platform/system/drives.h"

#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace domain;

namespace {

// Installs itself as the current mount table for as long as it lives, so the functions under test
// see its entries without being handed the object. The destructor uninstalls it, which lets
// SystemTableHasTheRoot read the real table later.
class FakeMountTable : public MountTable {
public:
    FakeMountTable() { install(this); }
    ~FakeMountTable() override { install(nullptr); }
    QList<MountEntry> mounts() const override { return entries; }
    quint64 freeBytes(const QString &) const override { return free; }
    QList<MountEntry> entries;
    // 2^40 bytes, so that a copy does not run out of space unless a test lowers the value.
    quint64 free = quint64(1) << 40;
};

// Takes removable before readOnly, the reverse of the field order in MountEntry. Both are bool, so
// the compiler would not notice a swap.
MountEntry mount(const char *device, const QString &point, const char *type, bool removable, bool readOnly = false)
{
    return {QString::fromLatin1(device), point, QString::fromLatin1(type), readOnly, removable};
}

class Drives : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        for (const char *name : {"root", "home", "stick", "card", "share", "cd", "ro-stick"})
            ASSERT_TRUE(QDir(mDir.path()).mkpath(QString::fromLatin1(name)));
        // The chooser is global state. Tests set lambdas that capture their local variables by
        // reference, so TearDown must drop them before a later call could use a dead variable.
        setMediumChooser({});
    }
    void TearDown() override
    {
        setMediumChooser({});
    }
    QString at(const char *name) const { return mDir.path() + QLatin1Char('/') + QString::fromLatin1(name); }

    // A machine with fixed disks, a network share, a CD and two sticks.
    void fullMachine()
    {
        // The list mixes real volumes with system mounts (sysfs, tmpfs, squashfs) that must not be
        // offered as drives. The repeated sdb1 row must appear only once in the results.
        mMounts.entries = {
            mount("sysfs", QStringLiteral("/sys"), "sysfs", false),
            mount("/dev/nvme0n1p2", at("root"), "ext4", false),
            mount("tmpfs", QStringLiteral("/run"), "tmpfs", false),
            mount("/dev/loop3", QStringLiteral("/snap/core/1"), "squashfs", false),
            mount("/dev/nvme0n1p3", at("home"), "ext4", false),
            mount("/dev/sdb1", at("stick"), "vfat", true),
            mount("//server/daten", at("share"), "cifs", false),
            mount("/dev/sr0", at("cd"), "iso9660", true, true),
            mount("/dev/mmcblk0p1", at("card"), "exfat", true),
            mount("/dev/sdb1", at("stick"), "vfat", true),  // the same mount twice
        };
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    FakeMountTable mMounts;
};

TEST_F(Drives, DriveListWithTypes)
{
    fullMachine();
    const QList<DriveEntry> expected = {
        {at("root"), DriveType::Fixed},   {at("home"), DriveType::Fixed}, {at("stick"), DriveType::Removable},
        {at("share"), DriveType::Remote}, {at("cd"), DriveType::CdRom},   {at("card"), DriveType::Removable},
    };
    // The result keeps the order of the mount table. The CD is flagged removable there, yet its
    // type is CdRom, so GETREMOVABLEDISKS leaves it out.
    EXPECT_EQ(GETDRIVELIST(false), expected);
    EXPECT_EQ(GETALLDISKS(), (QStringList{at("root"), at("home"), at("stick"), at("share"), at("cd"), at("card")}));
    EXPECT_EQ(GETREMOVABLEDISKS(), (QStringList{at("stick"), at("card")}));
    // With true, the call skips classification and leaves the types at Unknown.
    for (const DriveEntry &entry : GETDRIVELIST(true))
        EXPECT_EQ(entry.type, DriveType::Unknown);
}

TEST_F(Drives, MediumChoiceOffersTheRemovableDrives)
{
    fullMachine();
    QStringList shown;
    // The chooser gets only the stick and the card although six drives exist. It picks the last
    // one offered, which shows that GETKOPIERZIEL returns the chooser's answer and not simply the
    // first drive.
    setMediumChooser([&](const QStringList &offered) -> std::optional<QString> {
        shown = offered;
        return offered.last();
    });
    EXPECT_EQ(GETKOPIERZIEL(), at("card"));
    EXPECT_EQ(shown, (QStringList{at("stick"), at("card")}));
    EXPECT_EQ(offeredDrives(), shown);
}

TEST_F(Drives, MediumChoiceWithoutStickOffersAllDrives)
{
    mMounts.entries = {mount("/dev/sda1", at("root"), "ext4", false),
                       mount("//server/daten", at("share"), "cifs", false)};
    QStringList shown;
    // With nothing removable mounted, the fixed disk and the network share are offered instead.
    // Cancelling yields an empty string as the target.
    setMediumChooser([&](const QStringList &offered) -> std::optional<QString> {
        shown = offered;
        return std::nullopt;  // cancelled
    });
    EXPECT_EQ(GETKOPIERZIEL(), QString());
    EXPECT_EQ(shown, (QStringList{at("root"), at("share")}));
}

TEST_F(Drives, NoDriveAtAllWarns)
{
    // A system mount alone counts as no drive, so there is nothing to choose from: the user gets
    // one warning and the target stays empty.
    mMounts.entries = {mount("proc", QStringLiteral("/proc"), "proc", false)};
    EXPECT_EQ(GETKOPIERZIEL(), QString());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.at(0).kind, "warning");
    EXPECT_EQ(mUi.messages.at(0).title, "Wichtiger Hinweis");
    EXPECT_EQ(mUi.messages.at(0).text, "Es sind keine entfernbaren Speichermedien\r\n(Diskette, USB-Sticks, etc.) "
                                       "vorhanden.\r\nAbspeichern ist deshalb nicht möglich!");
}

TEST_F(Drives, WriteTestOfAVolume)
{
    // The ro-stick folder is an ordinary writable folder on disk; only the flag in the mount table
    // makes it read-only. A false result for it therefore has to come from the table and not from
    // a failed write.
    mMounts.entries = {mount("/dev/sdb1", at("stick"), "vfat", true),
                       mount("/dev/sdc1", at("ro-stick"), "vfat", true, true)};
    const struct {
        QString path;
        bool writable;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {at("stick"), true},
        {at("stick") + QStringLiteral("/Backup/Unterordner"), true},  // the volume's root is tested
        {at("ro-stick"), false},
        {at("ro-stick") + QStringLiteral("/Backup"), false},
        {at("home"), false},  // on no mounted volume
    };
    for (const auto &c : cases)
        EXPECT_EQ(ISDRIVEWRITABLE(c.path), c.writable) << qPrintable(c.path);
    // Hidden files are listed too, so a probe file left behind by the write test would show up
    // here.
    EXPECT_TRUE(QDir(at("stick")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Drives, VolumeOfAPathIsTheLongestMountPoint)
{
    mMounts.entries = {mount("/dev/sda1", at("root"), "ext4", false),
                       mount("/dev/sdb1", at("root") + QStringLiteral("/media/stick"), "vfat", true)};
    // Both mount points contain this path, and the longer one wins. The next path,
    // ".../media/sticker", begins with the same characters but is another folder, so matching must
    // respect whole path components and fall back to the outer volume.
    EXPECT_EQ(volumeOf(at("root") + QStringLiteral("/media/stick/x")), at("root") + QStringLiteral("/media/stick"));
    EXPECT_EQ(volumeOf(at("root") + QStringLiteral("/media/sticker")), at("root"));
    EXPECT_EQ(volumeOf(QString()), QString());
}

TEST_F(Drives, DiskCheckPromptsTwiceThenGivesUp)
{
    mMounts.entries = {mount("/dev/sdc1", at("ro-stick"), "vfat", true, true)};
    // The folder does not exist, so the check fails each time: two prompts to insert the disk,
    // then the final refusal, three messages in all.
    EXPECT_FALSE(DISK_OK(at("fehlt"), QStringLiteral("read")));
    ASSERT_EQ(mUi.messages.size(), 3);
    EXPECT_EQ(mUi.messages.at(0).title, "Diskettenprüfung");
    EXPECT_EQ(mUi.messages.at(0).text, QStringLiteral("Bitte Diskette in Laufwerk ") + at("fehlt") + " einlegen");
    EXPECT_EQ(mUi.messages.at(1).text, mUi.messages.at(0).text);
    EXPECT_EQ(mUi.messages.at(2).text, "Zugriff auf Diskette NICHT möglich !");

    mUi.messages.clear();
    // Here the medium is present but read-only, so the same sequence asks for the write protection
    // to be removed. Reading from that medium, further down, succeeds at once without a message.
    EXPECT_FALSE(DISK_OK(at("ro-stick"), QStringLiteral("write")));
    ASSERT_EQ(mUi.messages.size(), 3);
    EXPECT_EQ(mUi.messages.at(0).text, "Bitte Schreibschutz entfernen");
    EXPECT_EQ(mUi.messages.at(2).text, "Schreiben auf Diskette NICHT möglich !");

    mUi.messages.clear();
    EXPECT_TRUE(DISK_OK(at("ro-stick"), QStringLiteral("read")));
    EXPECT_TRUE(mUi.messages.isEmpty());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed ASSERT leaves only this helper, not the calling test, which carries on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so comparing with an empty array would not tell
    // a missing file from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(Drives, CopyReplacesWithoutAsking)
{
    writeFile(at("home") + QStringLiteral("/Klassen.dbf"), "neu");
    // The old content is longer than the new one; an overwrite that failed to truncate would leave
    // its tail behind and break the comparison.
    writeFile(at("stick") + QStringLiteral("/Klassen.dbf"), "alt und länger");
    const CopyResult result = SHCOPY2(at("home") + QStringLiteral("/Klassen.dbf"), at("stick"));
    EXPECT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(readFile(at("stick") + QStringLiteral("/Klassen.dbf")), "neu");
    EXPECT_TRUE(mUi.messages.isEmpty());

    // The target is no existing folder, so its last part is taken as the new file name.
    const CopyResult renamed = SHCOPY2(at("home") + QStringLiteral("/Klassen.dbf"), at("stick") + QStringLiteral("/K2.dbf"));
    EXPECT_TRUE(renamed.ok);
    EXPECT_EQ(readFile(at("stick") + QStringLiteral("/K2.dbf")), "neu");
}

TEST_F(Drives, CopyOfAPatternTakesFilesOnly)
{
    writeFile(at("home") + QStringLiteral("/a.rpt"), "a");
    writeFile(at("home") + QStringLiteral("/b.rpt"), "b");
    writeFile(at("home") + QStringLiteral("/c.txt"), "c");
    // This folder matches *.rpt as well, but a pattern takes files only, so the count stays at 2.
    ASSERT_TRUE(QDir(at("home")).mkpath(QStringLiteral("ordner.rpt")));
    const CopyResult result = SHCOPY2(at("home") + QStringLiteral("/*.rpt"), at("stick"));
    EXPECT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_EQ(result.copied, 2);
    EXPECT_EQ(QDir(at("stick")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"a.rpt", "b.rpt"}));
}

TEST_F(Drives, CopyFailuresAreReported)
{
    writeFile(at("home") + QStringLiteral("/a.rpt"), "a");
    const struct {
        QString source;
        QString target;
    } cases[] = {
        {at("home") + QStringLiteral("/fehlt.rpt"), at("stick")},            // nothing there
        {at("home") + QStringLiteral("/*.xyz"), at("stick")},                // nothing matches
        {at("home") + QStringLiteral("/*.rpt"), at("stick") + "/kein/ordner"},  // pattern onto no folder
        {at("ho*") + QStringLiteral("/a.rpt"), at("stick")},                 // pattern in the folder part
        {at("home") + QStringLiteral("/a.rpt"), at("stick") + "/kein/ordner/a.rpt"},
    };
    for (const auto &c : cases) {
        const CopyResult result = SHCOPY2(c.source, c.target);
        EXPECT_FALSE(result.ok) << qPrintable(c.source);
        EXPECT_FALSE(result.message.isEmpty()) << qPrintable(c.source);
    }
    // None of the failures may leave anything on the target, neither a partial or hidden file nor
    // a newly created "kein" folder.
    EXPECT_TRUE(QDir(at("stick")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(Drives, CopyOntoAFullMediumLeavesTheOldFile)
{
    writeFile(at("home") + QStringLiteral("/daten.zip"), QByteArray(4096, 'x'));
    writeFile(at("stick") + QStringLiteral("/daten.zip"), "alt");
    // The source has 4096 bytes and the medium reports 100 free. The copy must be refused with the
    // old file intact and no temporary file beside it.
    mMounts.free = 100;
    const CopyResult result = SHCOPY2(at("home") + QStringLiteral("/daten.zip"), at("stick"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Speicherplatz"))) << qPrintable(result.message);
    EXPECT_EQ(readFile(at("stick") + QStringLiteral("/daten.zip")), "alt");
    EXPECT_EQ(QDir(at("stick")).entryList(QDir::Files | QDir::Hidden), QStringList{"daten.zip"});
}

TEST(MountList, ParsedFromTheSystemFormat)
{
    // Each line holds device, mount point, type and options. The system writes a blank in a mount
    // point as the octal escape \040, which must become a space again; "kaputt" has too few fields
    // and is skipped. Read-only comes from the "ro" option, and removable from the callback, which
    // says yes for each device but sda2.
    const QByteArray text = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                            "/dev/sdb1 /media/anna/MEIN\\040STICK vfat rw,nosuid,nodev 0 0\n"
                            "/dev/sr0 /media/anna/CD iso9660 ro,nosuid 0 0\n"
                            "kaputt\n";
    const QList<MountEntry> entries =
        parseMountList(text, [](const QString &device) { return device != QLatin1String("/dev/sda2"); });
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0), (MountEntry{"/dev/sda2", "/", "ext4", false, false}));
    EXPECT_EQ(entries.at(1), (MountEntry{"/dev/sdb1", "/media/anna/MEIN STICK", "vfat", false, true}));
    EXPECT_EQ(entries.at(2), (MountEntry{"/dev/sr0", "/media/anna/CD", "iso9660", true, true}));
}

TEST(MountList, SystemTableHasTheRoot)
{
    // No fake table is installed here, so this reads the mounts of the machine running the test.
    const QList<MountEntry> entries = MountTable::current().mounts();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const MountEntry &e) { return e.mountPoint == QLatin1String("/"); }));
}

TEST(BusyCursor, ZeroMeansBusy)
{
    QList<bool> states;
    setBusyCursorHandler([&](bool busy) { states.append(busy); });
    // Zero switches the busy cursor on, any of the other values tried switches it off.
    SANDUHR(0);
    SANDUHR(1);
    SANDUHR(5);
    // The handler refers to the local list and has to go before the test ends. The call after it
    // adds no state, so the list stays at three entries.
    setBusyCursorHandler({});
    SANDUHR(0);
    EXPECT_EQ(states, (QList<bool>{true, false, false}));
}

} // namespace
