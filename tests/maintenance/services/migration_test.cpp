// The version-change migration with a fake clock: the protocol byte for
// byte, both markers, overwriting, hidden files and subfolders left out,
// the folders created, the checks called.
#include "maintenance/services/migration.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The tests build a machine folder with the INI and marker files, a program folder with the new
// files below 000, and a data folder with an old one, then let VOLLUPDATE carry the new files
// over. ISUPDATE tells from the markers whether a migration is due. The clock and the table and
// barcode checks come in through MigrationServices, so the protocol has a fixed time and the
// fixture can record the calls. Missing parent folders are created here, which lets the tests name
// deep paths directly.
void put(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Migration : ::testing::Test {
    void SetUp() override
    {
        // The three folders end in a slash because file names are appended to them directly.
        machine = dir.filePath(QStringLiteral("Rechner/"));
        program = dir.filePath(QStringLiteral("Programm/"));
        data = dir.filePath(QStringLiteral("Daten/"));
        put(machine + QStringLiteral("ZODidar_OD.INI"), ("[Setup]\r\nDatenverzeichnis=" + data + "\r\n").toUtf8());
        put(program + QStringLiteral("000/FORMULARE/zeugnis.frm"), "neu");
        // The hidden file and the one in a subfolder hold "nein": neither may reach the data
        // folder.
        put(program + QStringLiteral("000/FORMULARE/.versteckt"), "nein");
        put(program + QStringLiteral("000/FORMULARE/Unter/tief.frm"), "nein");
        put(program + QStringLiteral("000/TEXTE/Brief.docx"), "brief");
        // REPORT and Update exist as sources but hold no files.
        QDir().mkpath(program + QStringLiteral("000/REPORT"));
        QDir().mkpath(program + QStringLiteral("000/Update"));
        // The old copy under the same name shows that the migration overwrites.
        put(data + QStringLiteral("FORMULARE/zeugnis.frm"), "alt");
        services.programFolder = program;
        services.fallbackDataFolder = data;
        // Single-digit day, month, minute and second, so the protocol must pad them: 07.03.2026
        // and 14:05:09.
        services.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); };
        // Records file name and class as one string, so one list comparison covers the tables,
        // their classes and the order of the calls.
        services.checkTable = [this](const QString &path, const QString &cls) {
            checked.append(QFileInfo(path).fileName() + QLatin1Char(':') + cls);
        };
        services.checkBarcodes = [this] { ++barcodes; };
    }
    QTemporaryDir dir;
    QString machine, program, data;
    maintenance::MigrationServices services;
    QStringList checked;
    int barcodes = 0;
};

TEST_F(Migration, ProtocolMarkersCopiesAndChecks)
{
    RecordingUserInterface ui;
    EXPECT_FALSE(maintenance::ISUPDATE(machine));
    put(machine + QStringLiteral("QVUpdateAlt.flag"), "");
    // The QVUpdateAlt.flag marker alone starts nothing; QVUpdate.flag has to be there too.
    EXPECT_FALSE(maintenance::ISUPDATE(machine));
    put(machine + QStringLiteral("QVUpdate.flag"), "");
    ASSERT_TRUE(maintenance::ISUPDATE(machine));
    EXPECT_TRUE(maintenance::VOLLUPDATE(machine, services));
    // The run uses up its trigger, so the next start does not migrate again, while
    // QVUpdateAlt.flag is still there.
    EXPECT_FALSE(maintenance::ISUPDATE(machine));
    EXPECT_TRUE(QFile::exists(machine + QStringLiteral("QVUpdateAlt.flag")));
    EXPECT_EQ(read(data + QStringLiteral("FORMULARE/zeugnis.frm")), QByteArray("neu"));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("FORMULARE/.versteckt")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("FORMULARE/Unter")));
    EXPECT_EQ(read(data + QStringLiteral("TEXTE/Brief.docx")), QByteArray("brief"));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("Update")).isDir());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("Zeugnisse")).isDir());
    // The empty REPORT source leaves no folder behind, though the protocol below still has its
    // heading; the equally empty Update does get one.
    EXPECT_FALSE(QFileInfo(data + QStringLiteral("REPORT")).exists());
    EXPECT_EQ(checked, (QStringList{"Lehrer.dbf:DBLEHRER", "Barcode.dbf:DBBARCODE"}));
    EXPECT_EQ(barcodes, 1);
    EXPECT_EQ(ui.busyCaptions, QStringList{QStringLiteral("Update ZUZove-RA12 -> ZUZove-RA13")});
    EXPECT_FALSE(ui.busyOpen);

    // The umlauts are single Latin-1 bytes. The literals are split after \xfc where an f follows,
    // because the compiler would otherwise read that f as part of the hex escape. A heading ends
    // in four spaces without a line break, so after an empty source such as REPORT the next
    // heading continues on the same line.
    const QByteArray expected =
        "Ausgef\xfchrt am: 07.03.2026   14:05:09\r\n\r\n"
        "Formulare aktualisieren \r\n" + program.toUtf8() + "000/FORMULARE/\r\nnach " + data.toUtf8() + "FORMULARE/    "
        "  zeugnis.frm  OK\r\n"
        "Formulare aktualisieren \r\n" + program.toUtf8() + "000/REPORT/\r\nnach " + data.toUtf8() + "REPORT/    "
        "Texte aktualisieren \r\n" + program.toUtf8() + "000/TEXTE/\r\nnach " + data.toUtf8() + "TEXTE/    "
        "  Brief.docx  OK\r\n"
        "Update-Info aktualisieren \r\n" + program.toUtf8() + "000/Update/\r\nnach " + data.toUtf8() + "Update/    "
        "Verzeichnis " + data.toUtf8() + "Zeugnisse/ wurde angelegt.\r\n"
        "Barcodes gepr\xfc""ft.\r\n"
        " \r\nVollupdate QV-Pr\xfc""f-HS 12 auf QV-Pr\xfc""f-HS 13 abgeschlossen.\r\n \r\n";
    EXPECT_EQ(read(machine + QStringLiteral("Protokoll_Update_ZAVadurHS_13.txt")), expected);
}

TEST_F(Migration, AnEmptyDataFolderSettingFallsBackToTheStartUpsOne)
{
    RecordingUserInterface ui;
    // Replaces the INI from SetUp; the key is still there but has no value, so the target must
    // come from fallbackDataFolder.
    put(machine + QStringLiteral("ZODidar_OD.INI"), "[Setup]\r\nDatenverzeichnis=\r\n");
    put(machine + QStringLiteral("QVUpdate.flag"), "");
    const QString cwdBefore = QDir::currentPath();
    EXPECT_TRUE(maintenance::VOLLUPDATE(machine, services));
    EXPECT_EQ(read(data + QStringLiteral("FORMULARE/zeugnis.frm")), QByteArray("neu"));
    // An empty folder name put before "TEXTE" would give a path relative to the current directory,
    // so nothing may turn up there.
    EXPECT_FALSE(QFile::exists(cwdBefore + QStringLiteral("/TEXTE")));
}

} // namespace
