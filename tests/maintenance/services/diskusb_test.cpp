// DISKUSB: folders with their notices, the overwrite question, and a
// result that is true only when every requested file arrived whole.
#include "maintenance/services/diskusb.h"

#include "platform/system/mounttable.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The tests run maintenance::DISKUSB on a temporary tree in which one folder plays the data source
// and another the stick. This mount table stands in for the system's and lists the stick folder as
// its one mounted volume. The fixture installs it before a test and removes it afterwards. A test
// creates its RecordingUserInterface before the DISKUSB object, calls SPEICHERN with file names,
// then checks ERFOLG, the recorded messages and the bytes on the stick.
class StickTable : public MountTable {
public:
    explicit StickTable(QString stick) : mStick(std::move(stick)) {}
    QList<MountEntry> mounts() const override
    {
        return {MountEntry{QStringLiteral("/dev/sdb1"), mStick, QStringLiteral("vfat"), false, true}};
    }
    // 1 GiB, far more than the few bytes copied here, so free space plays no part in the results.
    quint64 freeBytes(const QString &) const override { return quint64(1) << 30; }

private:
    QString mStick;
};

// A file that is missing or can't be opened reads as empty, so a comparison with non-empty content
// also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DiskUsb : ::testing::Test {
    void SetUp() override
    {
        data = dir.filePath(QStringLiteral("Daten"));
        stick = dir.filePath(QStringLiteral("STICK"));
        QDir().mkpath(data);
        QDir().mkpath(stick);
        // Each source holds "neu " and its own name, e.g. "neu eins.zip", so a comparison shows a
        // new copy and also that it came from the right source.
        for (const char *name : {"eins.zip", "zwei.zip", "drei.zip"}) {
            QFile f(data + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("neu ") + name);
        }
        MountTable::install(&table);
    }
    // The installed table is a member of the fixture, so it has to be taken out before the fixture
    // is destroyed.
    void TearDown() override { MountTable::install(nullptr); }
    QString onStick(const char *name) const { return stick + QStringLiteral("/QV-Export/ZODidar_OD/") + QLatin1String(name); }
    // Plays an earlier export: the folders are created too, so a later run has no folder notices
    // to show, and "alt" can't be confused with a "neu" source.
    void putOnStick(const char *name)
    {
        QDir().mkpath(stick + QStringLiteral("/QV-Export/ZODidar_OD"));
        QFile f(onStick(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    QTemporaryDir dir;
    QString data, stick;
    // Built from dir, which must therefore be declared first; stick is still empty at this point,
    // since SetUp fills it later.
    StickTable table{dir.filePath(QStringLiteral("STICK"))};
};

TEST_F(DiskUsb, AFreshStickGetsBothFoldersWithTheirNotices)
{
    RecordingUserInterface ui;
    maintenance::DISKUSB disk(QStringLiteral("write"), stick, QStringLiteral("ZODidar_OD"), data);
    ASSERT_TRUE(disk.DISKETTE_OK());
    EXPECT_FALSE(disk.ERFOLG());
    disk.SPEICHERN({QStringLiteral("eins.zip")});
    EXPECT_TRUE(disk.ERFOLG());
    // One notice for each folder level, the outer one first.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Es wird ein Unterverzeichnis ") + stick
                                       + QStringLiteral("/QV-Export\r\nzum Abspeichern der Daten angelegt!"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Es wird ein Unterverzeichnis ") + stick
                                       + QStringLiteral("/QV-Export/ZODidar_OD\r\nzum Abspeichern der Daten angelegt!"));
    EXPECT_EQ(readFile(onStick("eins.zip")), QByteArray("neu eins.zip"));
}

TEST_F(DiskUsb, TheSecondOfThreeFilesAlreadyThereYesAndNo)
{
    putOnStick("zwei.zip");
    {
        RecordingUserInterface ui;
        // No ends the whole run at the conflict: eins.zip is already copied, zwei.zip keeps "alt",
        // and drei.zip is not copied although the stick had no such file.
        ui.answers = {UserInterface::Answer::No};
        maintenance::DISKUSB disk(QStringLiteral("write"), stick, QStringLiteral("ZODidar_OD"), data);
        disk.SPEICHERN({QStringLiteral("eins.zip"), QStringLiteral("zwei.zip"), QStringLiteral("drei.zip")});
        // Not every requested file arrived: not a success.
        EXPECT_FALSE(disk.ERFOLG());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Warnung"));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Die Datei zwei.zip ist\r\nbereits auf dem Speichermedium ") + stick
                                           + QStringLiteral(" vorhanden!\r\nSoll sie (und die folgenden) überschrieben werden ?"));
        EXPECT_EQ(readFile(onStick("eins.zip")), QByteArray("neu eins.zip"));
        EXPECT_EQ(readFile(onStick("zwei.zip")), QByteArray("alt"));
        EXPECT_FALSE(QFile::exists(onStick("drei.zip")));
    }
    QFile::remove(onStick("eins.zip"));
    // Now two of the three names conflict, so a single question shows that one Yes also covers the
    // later file.
    putOnStick("drei.zip");
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::Yes};
    maintenance::DISKUSB disk(QStringLiteral("write"), stick, QStringLiteral("ZODidar_OD"), data);
    disk.SPEICHERN({QStringLiteral("eins.zip"), QStringLiteral("zwei.zip"), QStringLiteral("drei.zip")});
    EXPECT_TRUE(disk.ERFOLG());
    EXPECT_EQ(ui.messages.size(), 1);  // one question, then all are overwritten
    EXPECT_EQ(readFile(onStick("zwei.zip")), QByteArray("neu zwei.zip"));
    EXPECT_EQ(readFile(onStick("drei.zip")), QByteArray("neu drei.zip"));
}

TEST_F(DiskUsb, AMissingSourceOrAnEmptyListIsNoSuccess)
{
    RecordingUserInterface ui;
    maintenance::DISKUSB disk(QStringLiteral("write"), stick, QStringLiteral("ZODidar_OD"), data);
    // The missing file comes first on purpose: a result taken from the last file alone would be
    // true here.
    disk.SPEICHERN({QStringLiteral("fehlt.zip"), QStringLiteral("eins.zip")});
    EXPECT_FALSE(disk.ERFOLG());  // the later success does not hide the failure
    disk.SPEICHERN({});
    EXPECT_FALSE(disk.ERFOLG());
    EXPECT_TRUE(maintenance::ISDIRECTORY(stick));
    EXPECT_FALSE(maintenance::ISDIRECTORY(onStick("eins.zip")));
    EXPECT_FALSE(maintenance::ISDIRECTORY(stick + QStringLiteral("/gibtsnicht")));
    MountTable::install(nullptr);
    // No table is installed any more and this folder was never created, so the medium is refused.
    maintenance::DISKUSB unmounted(QStringLiteral("write"), dir.filePath(QStringLiteral("nirgends")), QStringLiteral("x"), data);
    EXPECT_FALSE(unmounted.DISKETTE_OK());
}

} // namespace
