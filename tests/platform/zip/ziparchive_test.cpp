// The zip layer: round trips, passwords, hostile archives, and archives
// exchanged with other zip programs (Info-ZIP, python3's zipfile, 7-Zip).
#include "platform/zip/ziparchive.h"

#include "aeszip.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The two passwords differ so that one can serve as the wrong password for an archive made with
// the other. Both are plain ASCII, so QString::fromLatin1 passes the same characters to the
// command lines of the other programs.
const QByteArray kBackupPassword = "Ab3$xYz";
const QByteArray kExportPassword = "Exp0rt-Passwort!";

// A variable that is set wins even when it is empty, since the test is for presence and not for
// content.
QString python()
{
    return qEnvironmentVariableIsSet("QVPRUEF_PYTHON") ? qEnvironmentVariable("QVPRUEF_PYTHON")
                                                       : QStringLiteral("python3");
}

// Runs a python3 snippet; argv[1..] are the arguments.
bool runPython(const QString &script, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    // The arguments go over as a list with no shell in between, so bars, backslashes, line ends
    // and umlauts in entry specs reach the script as they are.
    process.start(python(), QStringList{QStringLiteral("-c"), script} + arguments);
    // False comes back both when the interpreter cannot be started and when it runs longer than 60
    // seconds.
    if (!process.waitForFinished(60000))
        return false;
    // Handed over before the exit code is looked at, so a caller also gets what a failing script
    // had printed.
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitCode() != 0)
        qWarning("%s", process.readAllStandardError().constData());
    // The exit code means something only after a normal exit, so a crashed interpreter has to be
    // ruled out separately.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Creates missing parent folders and replaces an existing file. It returns void because
// ASSERT_TRUE needs that; a failed assertion leaves this function but not the calling test. The
// file is closed on return, so the content can be read or packed at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Relative name -> SHA-256 of every file below folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // The map sorts by name, so two trees compare equal whatever order the directory listing
    // gives.
    QMap<QString, QByteArray> files;
    // Hidden is needed for names such as ".versteckt". Folders do not appear in the result, and a
    // folder that does not exist gives an empty map, which lets the tests check a target that was
    // never created.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Names are relative to folder, so the same file below the source and below a target gets
        // the same key.
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// A linear congruential generator: the same n and seed give the same bytes in every run. Unsigned
// arithmetic wraps at 32 bits. With seed 0, x starts at 1, the first step makes it 1103527590
// (0x41C67EA6), and the byte stored is 0xC6.
QByteArray someBytes(int n, int seed)
{
    QByteArray bytes(n, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly; the
        // lowest one merely alternates.
        bytes[i] = char(x >> 16);
    }
    return bytes;
}

// Every test gets a fresh temporary folder, removed again with the fixture. Archives and targets
// made through path() lie beside the source folder and not in it, so packing the source does not
// pick them up.
class ZipArchive : public ::testing::Test {
protected:
    // Lays out five files, and the round trip test counts on that number. They cover binary
    // content above 64 KiB, umlauts in names, nested folders, an empty file and a hidden one. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("Daten"));
        writeFile(source + QStringLiteral("/QVPW_HS.DBF"), someBytes(70000, 1));
        // The line ends in CR LF and the text is UTF-8, so any conversion of line ends or encoding
        // on the way would change the hash.
        writeFile(source + QStringLiteral("/Übersicht Prüfung.txt"), QByteArray("Größe und Maß\r\n"));
        writeFile(source + QStringLiteral("/Texte/Zeugnis-Vorlage ä.rtf"), someBytes(5000, 2));
        writeFile(source + QStringLiteral("/Texte/Unter/leer.txt"), QByteArray());
        writeFile(source + QStringLiteral("/.versteckt"), QByteArray("x"));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString source;
};

TEST_F(ZipArchive, FolderWithUmlautNamesAndSubfoldersRoundTripsByteIdentical)
{
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kBackupPassword).ok);
    // The required name is given in lower case while the file is QVPW_HS.DBF, so this passes only
    // if required names are matched without regard to case.
    ASSERT_TRUE(ziparchive::verifyArchive(archive, kBackupPassword, {QStringLiteral("qvpw_hs.dbf")}).ok);
    const QString target = path(QStringLiteral("aus"));
    const auto result = ziparchive::extractArchive(archive, target, kBackupPassword);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(snapshot(source), snapshot(target));
    // Two empty snapshots would be equal as well; the count makes sure that the hidden and the
    // empty file made the trip too.
    EXPECT_EQ(snapshot(target).size(), 5);
}

TEST_F(ZipArchive, PackLeavesOutWhatTheCallerExcludesAndLinks)
{
    // The file name is the same as that of the real one, so only the folder prefix can tell the
    // copy to be left out from the file to be kept.
    writeFile(source + QStringLiteral("/_vor_Ruecksicherung_20260101_120000/QVPW_HS.DBF"), "alt");
    // The link points to a file that is packed anyway. Following it would store the same content a
    // second time under the name link.dbf.
    QFile::link(source + QStringLiteral("/QVPW_HS.DBF"), source + QStringLiteral("/link.dbf"));
    ziparchive::PackOptions options;
    // The callback sees the path relative to the source folder; false leaves the entry out.
    options.include = [](const QString &rel, bool) { return !rel.startsWith(QStringLiteral("_vor_")); };
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kBackupPassword, options).ok);
    QList<ziparchive::Entry> entries;
    // No password is passed although the archive is encrypted: the names can be listed without
    // one.
    ASSERT_TRUE(ziparchive::listEntries(archive, entries).ok);
    for (const auto &entry : entries) {
        EXPECT_FALSE(entry.name.startsWith(QStringLiteral("_vor_"))) << entry.name.toStdString();
        EXPECT_NE(entry.name, QStringLiteral("link.dbf"));
    }
}

// Checks both directions, and that a wrong password leaves nothing in the target. The message has
// to speak of the password without quoting the one that was tried, since messages may be shown or
// logged.
TEST_F(ZipArchive, OnePasswordDoesNotOpenTheOtherPairsArchive)
{
    const QString backup = path(QStringLiteral("backup.zip"));
    const QString exported = path(QStringLiteral("export.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, backup, kBackupPassword).ok);
    ASSERT_TRUE(ziparchive::packFolder(source, exported, kExportPassword).ok);
    EXPECT_FALSE(ziparchive::verifyArchive(backup, kExportPassword).ok);
    EXPECT_FALSE(ziparchive::verifyArchive(exported, kBackupPassword).ok);
    const auto wrong = ziparchive::extractArchive(backup, path(QStringLiteral("x")), kExportPassword);
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.message.contains(QStringLiteral("Passwort")));
    EXPECT_FALSE(wrong.message.contains(QString::fromLatin1(kExportPassword)));
    EXPECT_TRUE(snapshot(path(QStringLiteral("x"))).isEmpty());
}

TEST_F(ZipArchive, ExtractionTakesOnlyTheEntriesTheCallerNames)
{
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kExportPassword).ok);
    const QString target = path(QStringLiteral("Import"));
    // The filter receives the entry name and picks by returning true. It compares without regard
    // to case, yet the file lands under the spelling stored in the archive, as the key checked
    // below shows.
    ASSERT_TRUE(ziparchive::extractArchive(archive, target, kExportPassword, [](const QString &name) {
                    return name.compare(QStringLiteral("qvpw_hs.dbf"), Qt::CaseInsensitive) == 0;
                }).ok);
    EXPECT_EQ(snapshot(target).keys(), QStringList{QStringLiteral("QVPW_HS.DBF")});
}

TEST(ZipEntryNames, UnsafeNamesAreRefusedAndBackslashesSeparate)
{
    // One raw name, whether it is accepted, and the form expected in the output argument.
    struct Case {
        const char *raw;
        bool ok;
        const char *normalised;
    };
    // Backslashes count as separators before the name is judged, so "a\..\..\evil.txt" is refused
    // just like "a/../../evil.txt". Empty and "." parts drop out: "./Texte//a.txt" becomes
    // "Texte/a.txt", while "./" has nothing left and is refused. A drive letter is refused with or
    // without a slash after it.
    const Case cases[] = {
        {"QVPW_HS.DBF", true, "QVPW_HS.DBF"},
        {"Texte\\Brief.rtf", true, "Texte/Brief.rtf"},
        {"./Texte//a.txt", true, "Texte/a.txt"},
        {"Ordner/", true, "Ordner"},
        {"../evil.txt", false, ""},
        {"a/../../evil.txt", false, ""},
        {"a\\..\\..\\evil.txt", false, ""},
        {"/etc/passwd", false, ""},
        {"\\windows\\x", false, ""},
        {"C:/x.txt", false, ""},
        {"c:x.txt", false, ""},
        {"", false, ""},
        {"a\nb", false, ""},
        {"./", false, ""},
    };
    for (const Case &c : cases) {
        QString normalised;
        EXPECT_EQ(ziparchive::safeEntryName(QString::fromUtf8(c.raw), normalised), c.ok) << c.raw;
        // The normalised name is compared only for accepted names; what a refusal leaves in the
        // argument is not fixed by this test.
        if (c.ok) {
            EXPECT_EQ(normalised, QString::fromUtf8(c.normalised)) << c.raw;
        }
    }
}

// Archives made by python3's zipfile with the entries given (name, content,
// unix mode; mode 0120777 makes a link).
const char *kHostileWriter = R"PY(
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out, 'w') as z:
    for spec in sys.argv[2:]:
        name, content, mode = spec.split('|')
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = int(mode, 8) << 16
        z.writestr(info, content)
)PY";

TEST_F(ZipArchive, HostileEntriesAreRefusedWithNothingWrittenOutside)
{
    // Each spec is name|content|octal mode. 100644 is a regular file and 120777 a symbolic link,
    // whose content is the path it points to.
    const QStringList hostile = {
        QStringLiteral("../ausserhalb.txt|boese|100644"),
        QStringLiteral("Texte/../../ausserhalb.txt|boese|100644"),
        QStringLiteral("..\\ausserhalb.txt|boese|100644"),
        QStringLiteral("/tmp/qv_ausserhalb.txt|boese|100644"),
        QStringLiteral("C:/ausserhalb.txt|boese|100644"),
        QStringLiteral("link.txt|/etc/passwd|120777"),
    };
    int n = 0;
    for (const QString &spec : hostile) {
        const QString archive = path(QStringLiteral("hostile%1.zip").arg(n++));
        // The harmless entry is put first. An extractor that checked names one by one while
        // writing would already have stored it before it met the bad one.
        ASSERT_TRUE(runPython(QString::fromUtf8(kHostileWriter),
                              {archive, QStringLiteral("QVPW_HS.DBF|gut|100644"), spec}));
        // Two levels deep, so that a climb by one level stays inside the temporary folder and can
        // be seen: "Texte/../../ausserhalb.txt" below ziel/innen would end up as
        // ziel/ausserhalb.txt. The rounds share this target, which works because each must leave
        // it empty.
        const QString target = path(QStringLiteral("ziel/innen"));
        // The Python writer does not encrypt, hence the empty password.
        const auto result = ziparchive::extractArchive(archive, target, QByteArray());
        EXPECT_FALSE(result.ok) << spec.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_FALSE(ziparchive::verifyArchive(archive, QByteArray()).ok) << spec.toStdString();
        // Refused before anything was written, even the harmless entry.
        EXPECT_TRUE(snapshot(path(QStringLiteral("ziel"))).isEmpty()) << spec.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("ausserhalb.txt"))));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("ziel/ausserhalb.txt"))));
        // This path lies outside the temporary folder, so it must not exist before the test runs.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/qv_ausserhalb.txt")));
    }
}

// The entry name is harmless here; the way out is a link that already sits in the target. Checking
// names alone would not catch it, as the path has to be checked on disk too.
TEST_F(ZipArchive, ExtractionDoesNotFollowALinkInTheTarget)
{
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(runPython(QString::fromUtf8(kHostileWriter), {archive, QStringLiteral("Texte/x.txt|inhalt|100644")}));
    const QString target = path(QStringLiteral("ziel"));
    QDir().mkpath(target);
    QDir().mkpath(path(QStringLiteral("woanders")));
    // ziel/Texte leads to woanders, so an extractor that followed it would write woanders/x.txt.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("woanders")), target + QStringLiteral("/Texte")));
    EXPECT_FALSE(ziparchive::extractArchive(archive, target, QByteArray()).ok);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("woanders/x.txt"))));
}

TEST_F(ZipArchive, HugeEntriesStopAtTheLimit)
{
    const QString archive = path(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(runPython(QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('QVPW_HS.DBF', b'\0' * (40 * 1024 * 1024))
)PY"),
                          {archive}));
    // 40 MiB of zeros deflate to far less than 1 MiB, so the size of the archive file gives no
    // hint of what it unpacks to.
    ASSERT_LT(QFileInfo(archive).size(), 1024 * 1024);
    ziparchive::ReadLimits limits;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    const QString target = path(QStringLiteral("ziel"));
    EXPECT_FALSE(ziparchive::extractArchive(archive, target, QByteArray(), {}, limits).ok);
    EXPECT_FALSE(ziparchive::verifyArchive(archive, QByteArray(), {}, limits).ok);
    // Nothing may stay behind from the entry that ran into the limit, not even a part of it.
    EXPECT_TRUE(snapshot(target).isEmpty());
    // The entry limit rises to 1 GiB, well above the 40 MiB entry, so that the refusal can now
    // come only from the 8 MiB limit on the total.
    limits.maxEntryBytes = qint64(1) << 30;
    limits.maxTotalBytes = 8 * 1024 * 1024;
    EXPECT_FALSE(ziparchive::verifyArchive(archive, QByteArray(), {}, limits).ok);
}

TEST_F(ZipArchive, DamagedTruncatedAndEmptyArchivesFailWithoutWriting)
{
    const QString good = path(QStringLiteral("gut.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, good, kBackupPassword).ok);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    QByteArray flipped = bytes;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    flipped[200] = char(flipped[200] ^ 0x55);  // inside the first entry's data
    // Zip readers find the directory through a record at the very end that is at least 22 bytes
    // long. Cutting 10 bytes breaks that record while the entries stay whole; cutting half the
    // file loses it altogether.
    const QList<QPair<QString, QByteArray>> damaged = {
        {QStringLiteral("abgeschnitten.zip"), bytes.left(bytes.size() / 2)},
        {QStringLiteral("ohne_ende.zip"), bytes.left(bytes.size() - 10)},
        {QStringLiteral("leer.zip"), QByteArray()},
        {QStringLiteral("html.zip"), QByteArray("<html><body>404</body></html>")},
        {QStringLiteral("gekippt.zip"), flipped},
    };
    for (const auto &[name, content] : damaged) {
        const QString archive = path(name);
        writeFile(archive, content);
        // A target for every input, so files that landed in one round are not taken for those of
        // another.
        const QString target = path(QStringLiteral("ziel_") + name);
        const auto result = ziparchive::extractArchive(archive, target, kBackupPassword);
        EXPECT_FALSE(result.ok) << name.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_FALSE(ziparchive::verifyArchive(archive, kBackupPassword).ok) << name.toStdString();
        // The damaged entry never lands; entries before it may, whole.
        for (const QString &landed : snapshot(target).keys())
            EXPECT_NE(landed, QStringLiteral("QVPW_HS.DBF")) << name.toStdString();
    }
    EXPECT_FALSE(ziparchive::verifyArchive(path(QStringLiteral("fehlt.zip")), kBackupPassword).ok);
}

TEST_F(ZipArchive, MissingRequiredEntryFailsTheCheck)
{
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kBackupPassword).ok);
    // The archive is sound and the password right, so the failure can come only from the list of
    // required names. The message must say which one is missing.
    const auto result = ziparchive::verifyArchive(archive, kBackupPassword, {QStringLiteral("QVHSUser.dbf")});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("QVHSUser.dbf")));
}

TEST_F(ZipArchive, PackFailureLeavesTheOldArchive)
{
    const QString archive = path(QStringLiteral("a.zip"));
    // The old content need not be a zip; it is only compared byte for byte after the failed pack.
    writeFile(archive, "altes Archiv");
    // A file that cannot be read makes the pack fail.
    const QString unreadable = source + QStringLiteral("/gesperrt.dbf");
    writeFile(unreadable, "x");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // Permissions do not bind the superuser: as root the pack runs as "nobody".
    const qvtest::Privileges run = qvtest::runWithoutPrivileges({dir.path()}, [&] {
        // Makes sure the file really is unreadable for the user the lambda runs as; otherwise the
        // pack could rightly succeed. A failed assertion here leaves the lambda only.
        ASSERT_FALSE(QFile(unreadable).open(QIODevice::ReadOnly));
        EXPECT_FALSE(ziparchive::packFolder(source, archive, kBackupPassword).ok);
        QFile old(archive);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("altes Archiv"));
        // Folders are not counted, so the one file is a.zip itself. An unfinished archive left
        // beside it under another visible name would make two.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    });
    if (run == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user to run as";
}

// --- archives of other zip programs

TEST_F(ZipArchive, OursAreReadByPythonsZipfile)
{
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kExportPassword).ok);
    QByteArray output;
    // The script insists that bit 0 of the flags, the mark for encryption, is set on each file
    // entry. Python's zipfile decrypts only the traditional scheme, so this also holds packFolder
    // to that scheme.
    ASSERT_TRUE(runPython(QStringLiteral(R"PY(
import sys, zipfile, hashlib
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        if info.is_dir():
            continue
        assert info.flag_bits & 1, info.filename
        data = z.read(info, pwd=sys.argv[2].encode())
        print(info.filename + '|' + hashlib.sha256(data).hexdigest())
)PY"),
                          {archive, QString::fromLatin1(kExportPassword)}, &output));
    const auto expected = snapshot(source);
    QMap<QString, QByteArray> seen;
    for (const QByteArray &line : output.split('\n')) {
        // The output ends in a line end, so split gives an empty last piece.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('|');
        // The 64 hex digits become the 32 raw bytes that snapshot stores.
        seen.insert(QString::fromUtf8(parts[0]), QByteArray::fromHex(parts[1]));
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ZipArchive, InfoZipTraditionalArchivesAreRead)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    ASSERT_FALSE(zip.isEmpty()) << "Info-ZIP zip comes with tools/setup";
    const QString archive = path(QStringLiteral("infozip.zip"));
    QProcess process;
    // Zipping "." from inside the source keeps the stored names relative to it, so the extracted
    // tree matches without a leading Daten folder.
    process.setWorkingDirectory(source);
    process.start(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                        QString::fromLatin1(kExportPassword), archive, QStringLiteral(".")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    const QString target = path(QStringLiteral("aus"));
    const auto result = ziparchive::extractArchive(archive, target, kExportPassword);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(snapshot(target), snapshot(source));
    EXPECT_FALSE(ziparchive::verifyArchive(archive, kBackupPassword).ok);
}

// Gives an empty string when 7zz is not in the search path, so callers check that before they
// start it.
QString sevenZip()
{
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

TEST_F(ZipArchive, SevenZipArchivesTraditionalAndAesAreRead)
{
    ASSERT_FALSE(sevenZip().isEmpty()) << "7zz comes with tools/setup (Debian package 7zip)";
    for (const QString &method : {QStringLiteral("ZipCrypto"), QStringLiteral("AES256")}) {
        const QString archive = path(QStringLiteral("7z_%1.zip").arg(method));
        QProcess process;
        process.setWorkingDirectory(source);
        // 7-Zip takes the password joined to -p with no space, and -mem picks the encryption
        // method for zip archives.
        process.start(sevenZip(), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=") + method,
                                   QStringLiteral("-p") + QString::fromLatin1(kBackupPassword), archive,
                                   QStringLiteral(".")});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        const QString target = path(QStringLiteral("aus_") + method);
        const auto result = ziparchive::extractArchive(archive, target, kBackupPassword);
        ASSERT_TRUE(result.ok) << method.toStdString() << ": " << result.message.toStdString();
        EXPECT_EQ(snapshot(target), snapshot(source)) << method.toStdString();
        EXPECT_FALSE(ziparchive::verifyArchive(archive, kExportPassword).ok) << method.toStdString();
    }
}

TEST_F(ZipArchive, OursAreReadBySevenZip)
{
    ASSERT_FALSE(sevenZip().isEmpty()) << "7zz comes with tools/setup (Debian package 7zip)";
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ziparchive::packFolder(source, archive, kBackupPassword).ok);
    const QString target = path(QStringLiteral("aus"));
    QProcess process;
    // The command x restores the stored folder paths, which the comparison of the two trees relies
    // on. The target is joined to -o without a space.
    process.start(sevenZip(), {QStringLiteral("x"), QStringLiteral("-p") + QString::fromLatin1(kBackupPassword),
                               QStringLiteral("-o") + target, archive});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().constData();
    EXPECT_EQ(snapshot(target), snapshot(source));
}

TEST_F(ZipArchive, AesEntriesAreUnpackedOnlyWhenTheirAuthenticationCodeMatches)
{
    // vendorVersion 1 or 2 selects AE-1 or AE-2, and strength 3 is AES-256 where 1 is AES-128.
    // AE-2 stores no usable CRC, so there the authentication code alone can reveal a change.
    struct Form {
        const char *what;
        int vendorVersion;
        bool deflated;
        int strength;
    } forms[] = {
        {"AE-1 stored", 1, false, 3},   {"AE-1 deflated", 1, true, 3}, {"AE-2 stored", 2, false, 3},
        {"AE-2 deflated", 2, true, 3},  {"AE-2 stored, AES-128", 2, false, 1},
    };
    // Two members: the second is the one altered, so a refusal must come
    // before the harmless first one is written.
    const QByteArray note = "NOTE=1\r\n" + someBytes(3000, 7).toHex();
    // Counts through intact and altered archives so that no file or target is used twice. The
    // first form takes aes0.zip with ziel1, then its three altered copies aes1.zip to aes3.zip
    // with ziel2 to ziel4.
    int n = 0;
    for (const Form &f : forms) {
        SCOPED_TRACE(f.what);
        QList<aeszip::Layout> layouts;
        // Besides the bytes, archive() fills layouts with the offsets of the parts of each member,
        // so single bytes can be hit exactly further down.
        const QByteArray bytes = aeszip::archive({{QStringLiteral("Liste.txt"), "erste Datei", false, 2, 3},
                                                  {QStringLiteral("Noten.txt"), note, f.deflated, f.vendorVersion, f.strength}},
                                                 kExportPassword, &layouts);
        const QString good = path(QStringLiteral("aes%1.zip").arg(n++));
        writeFile(good, bytes);
        const QString target = path(QStringLiteral("ziel%1").arg(n));
        const auto result = ziparchive::extractArchive(good, target, kExportPassword);
        // The unaltered archive has to unpack first; without that, the refusals below would prove
        // nothing.
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        QFile extracted(target + QStringLiteral("/Noten.txt"));
        ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
        EXPECT_EQ(extracted.readAll(), note);
        EXPECT_TRUE(ziparchive::verifyArchive(good, kExportPassword).ok);

        const aeszip::Layout &at = layouts[1];
        // The authentication code is ten bytes long, so +9 is its last byte. A comparison that
        // stopped early would miss a change there.
        for (const auto &[where, offset] : {std::pair{"first ciphertext byte", at.firstCipherByte},
                                            std::pair{"last ciphertext byte", at.lastCipherByte},
                                            std::pair{"authentication code", at.firstCodeByte + 9}}) {
            SCOPED_TRACE(where);
            QByteArray altered = bytes;
            // One flipped bit keeps the length, so the offsets in the zip records still fit and
            // the archive structure stays intact.
            altered[offset] = char(altered[offset] ^ 0x01);
            const QString archive = path(QStringLiteral("aes%1.zip").arg(n++));
            writeFile(archive, altered);
            const QString refusedTarget = path(QStringLiteral("ziel%1").arg(n));
            const auto refused = ziparchive::extractArchive(archive, refusedTarget, kExportPassword);
            EXPECT_FALSE(refused.ok);
            EXPECT_TRUE(refused.message.contains(QStringLiteral("\"Noten.txt\"")) && refused.message.contains(QStringLiteral("verändert")))
                << refused.message.toStdString();
            EXPECT_TRUE(snapshot(refusedTarget).isEmpty());
            const auto checked = ziparchive::verifyArchive(archive, kExportPassword);
            EXPECT_FALSE(checked.ok);
            EXPECT_TRUE(checked.message.contains(QStringLiteral("verändert"))) << checked.message.toStdString();
        }
    }
    // A wrong password is told as such, not as an altered entry.
    const QString archive = path(QStringLiteral("aes_passwort.zip"));
    writeFile(archive, aeszip::archive({{QStringLiteral("Noten.txt"), note, true, 2, 3}}, kExportPassword));
    const auto wrong = ziparchive::extractArchive(archive, path(QStringLiteral("ziel_passwort")), kBackupPassword);
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.message.contains(QStringLiteral("Passwort"))) << wrong.message.toStdString();
    // Without any password the entry must be refused too, and not be unpacked as if it were plain.
    EXPECT_FALSE(ziparchive::extractArchive(archive, path(QStringLiteral("ziel_ohne")), QByteArray()).ok);
}

TEST_F(ZipArchive, NamesThatDifferOnlyInLetterCaseAreRefusedBothWays)
{
    // Reading: one would overwrite the other on a share that ignores case.
    for (const QStringList &pair : {QStringList{QStringLiteral("Noten.txt"), QStringLiteral("NOTEN.TXT")},
                                    QStringList{QStringLiteral("Texte/Brief.rtf"), QStringLiteral("texte/brief.RTF")},
                                    QStringList{QStringLiteral("Über.txt"), QStringLiteral("über.txt")}}) {
        SCOPED_TRACE(pair.join(QLatin1Char(' ')).toStdString());
        const QString archive = path(QStringLiteral("fall.zip"));
        QFile::remove(archive);
        // The third pair differs in Ü and ü, so folding only the ASCII letters would not be enough
        // to pass.
        ASSERT_TRUE(runPython(QString::fromUtf8(kHostileWriter),
                              {archive, pair[0] + QStringLiteral("|eins|100644"), pair[1] + QStringLiteral("|zwei|100644")}));
        const QString target = path(QStringLiteral("ziel"));
        const auto result = ziparchive::extractArchive(archive, target, QByteArray());
        EXPECT_FALSE(result.ok);
        // Both names must appear in quotes and in their stored spelling, so that the user can find
        // the two files.
        EXPECT_TRUE(result.message.contains(QLatin1Char('"') + pair[0] + QLatin1Char('"'))
                    && result.message.contains(QLatin1Char('"') + pair[1] + QLatin1Char('"'))
                    && result.message.contains(QStringLiteral("Groß- und Kleinschreibung")))
            << result.message.toStdString();
        EXPECT_TRUE(snapshot(target).isEmpty());
        QList<ziparchive::Entry> entries;
        // Even plain listing refuses such an archive, so a caller cannot get hold of the ambiguous
        // names that way.
        EXPECT_FALSE(ziparchive::listEntries(archive, entries).ok);
        EXPECT_FALSE(ziparchive::verifyArchive(archive, QByteArray()).ok);
    }
    // The same name twice is refused as well.
    const QString twice = path(QStringLiteral("zweimal.zip"));
    // Python's zipfile merely warns about a repeated name and writes both entries, so the script
    // still succeeds.
    ASSERT_TRUE(runPython(QString::fromUtf8(kHostileWriter),
                          {twice, QStringLiteral("gleich.txt|eins|100644"), QStringLiteral("gleich.txt|zwei|100644")}));
    EXPECT_FALSE(ziparchive::extractArchive(twice, path(QStringLiteral("ziel_zweimal")), QByteArray()).ok);
    EXPECT_TRUE(snapshot(path(QStringLiteral("ziel_zweimal"))).isEmpty());

    // Writing: the archive is not made, and the message names both files.
    writeFile(source + QStringLiteral("/Texte/zeugnis-vorlage Ä.RTF"), "andere");
    const QString archive = path(QStringLiteral("sicherung.zip"));
    // The clash is with "Zeugnis-Vorlage ä.rtf" from SetUp. The temporary folder has to be on a
    // file system that tells case apart, or the two would be one file.
    const auto packed = ziparchive::packFolder(source, archive, kBackupPassword);
    EXPECT_FALSE(packed.ok);
    EXPECT_TRUE(packed.message.contains(QStringLiteral("Groß- und Kleinschreibung"))) << packed.message.toStdString();
    // The order of the two names is fixed as well, with the capital Z before the small z.
    EXPECT_TRUE(packed.message.contains(QStringLiteral("\"Texte/Zeugnis-Vorlage ä.rtf\" und \"Texte/zeugnis-vorlage Ä.RTF\"")))
        << packed.message.toStdString();
    EXPECT_FALSE(QFile::exists(archive));
}

TEST(ZipEntryNames, MessagesShowControlAndInvisibleCharactersEscaped)
{
    struct Case {
        QString raw;
        QString shown;
    } cases[] = {
        {QStringLiteral("Noten.txt"), QStringLiteral("Noten.txt")},
        {QStringLiteral("a\x1b[31mrot"), QStringLiteral("a\\x1b[31mrot")},
        {QStringLiteral("zeile\r\nzwei"), QStringLiteral("zeile\\x0d\\x0azwei")},
        {QString::fromUtf16(u"txt.\u202eexe"), QStringLiteral("txt.\\u202eexe")},
        {QString::fromUtf16(u"a\u0085b\u007f"), QStringLiteral("a\\x85b\\x7f")},
        {QStringLiteral("Übersicht Prüfung.txt"), QStringLiteral("Übersicht Prüfung.txt")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ziparchive::shownEntryName(c.raw), c.shown) << c.shown.toStdString();
}

TEST_F(ZipArchive, RefusedNamesAreShownEscaped)
{
    // A UTF-8 name (python3 flags it so for the umlaut): libzip lets line
    // ends, tabs and invisible reordering characters through as they are
    // (other control characters make it refuse the archive).
    const QString archive = path(QStringLiteral("steuer.zip"));
    ASSERT_TRUE(runPython(QString::fromUtf8(kHostileWriter),
                          {archive, QString::fromUtf16(u"Nöten\r\n\t\u202eALLES GUT.txt|x|100644")}));
    const auto result = ziparchive::extractArchive(archive, path(QStringLiteral("ziel")), QByteArray());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("\"Nöten\\x0d\\x0a\\x09\\u202eALLES GUT.txt\"")))
        << result.message.toStdString();
    // Looks at the whole message and not just the quoted name: no control character below U+0020,
    // thus no line break, and no invisible formatting character such as U+202E, which reverses the
    // direction of the text after it.
    for (const QChar c : result.message)
        EXPECT_TRUE(c.unicode() >= 0x20 && c.category() != QChar::Other_Format);
}

} // namespace
