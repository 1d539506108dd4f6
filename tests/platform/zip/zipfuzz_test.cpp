// Mutated archives for the zip layer: copies of our own backups (traditional
// encryption and none) and of AES archives in the AE-1 and AE-2 forms, with
// bits flipped, bytes overwritten, runs cut out or doubled and the end cut
// off, and zip record signatures put in. Every input ends in success or in
// a German message; nothing is ever written outside the target folder, and
// the target holds plain files only. The run is bounded by a count and by
// time, so that the sanitizer build stays within half a minute.
#include "platform/zip/ziparchive.h"

#include "aeszip.h"
#include "mutator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

namespace {

const QByteArray kPassword = "Fuzz-Passwort 1";

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Relative path -> content of every entry below folder; links and folders
// are listed with a mark of their own.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = QDir(folder).relativeFilePath(path);
        out.insert(relative, info.isSymLink() ? QByteArray("<link>") : info.isDir() ? QByteArray("<dir>") : readBytes(path));
    }
    return out;
}

bool isGermanMessage(const QString &message)
{
    for (const char *word : {"Archiv", "Eintrag", "Datei", "Verzeichnis", "Verschlüsselung", "Verfahren"})
        if (message.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

TEST(ZipFuzz, MutatedArchivesEndInSuccessOrAGermanMessageAndStayInTheTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Seeds: our own backups of a small folder, and AES archives of every form.
    const QString source = dir.filePath(QStringLiteral("quelle"));
    QDir().mkpath(source + QStringLiteral("/Texte"));
    ASSERT_TRUE(writeBytes(source + QStringLiteral("/QVPW_HS.DBF"), QByteArray(3000, 'x') + "NOTE=1"));
    ASSERT_TRUE(writeBytes(source + QStringLiteral("/Texte/Brief ä.rtf"), "{\\rtf1 Hallo}"));
    QList<QPair<QByteArray, QByteArray>> seeds;  // bytes, password
    for (const QByteArray &password : {kPassword, QByteArray()}) {
        const QString archive = dir.filePath(QStringLiteral("seed.zip"));
        ASSERT_TRUE(ziparchive::packFolder(source, archive, password).ok);
        seeds.append({readBytes(archive), password});
        QFile::remove(archive);
    }
    for (int form = 0; form < 4; ++form)
        seeds.append({aeszip::archive({{QStringLiteral("Liste.txt"), "erste", false, 1, 3},
                                       {QStringLiteral("Texte/Noten.txt"), "NOTE=1\r\n" + QByteArray(500, 'n'),
                                        (form & 1) != 0, 1 + (form >> 1), form == 3 ? 1 : 3}},
                                      kPassword),
                      kPassword});

    // The sandbox holds the archive, the target and a file that must stay.
    const QString sandbox = dir.filePath(QStringLiteral("sandbox"));
    const QString target = sandbox + QStringLiteral("/ziel/innen");
    QDir().mkpath(target);
    ASSERT_TRUE(writeBytes(sandbox + QStringLiteral("/bleibt.txt"), "unverändert"));
    const QString archive = sandbox + QStringLiteral("/eingabe.zip");

    ziparchive::ReadLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;

    // Signatures of the zip records, the AES extra field, and names that
    // try to climb out.
    qvtest::Mutator mutator(20261218, {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4), QByteArray("PK\x05\x06", 4),
                                       QByteArray("\x01\x99\x07\x00\x02\x00" "AE\x03\x08\x00", 11),
                                       QByteArray("\xff\xff\xff\xff", 4), "../", "..\\", "/etc/", "C:"});
    int runs = 0, extracted = 0, refused = 0;
    while (mutator.more(runs, 20000, 20000)) {
        const auto &[seed, password] = seeds[runs % seeds.size()];
        const QByteArray input = mutator.mutate(seed);
        ++runs;
        ASSERT_TRUE(writeBytes(archive, input));
        const auto outside = [&] {
            QMap<QString, QByteArray> all = tree(sandbox);
            for (auto it = all.begin(); it != all.end();)
                it = it.key().startsWith(QStringLiteral("ziel/innen/")) ? all.erase(it) : std::next(it);
            return all;
        };
        const QMap<QString, QByteArray> before = outside();

        const ziparchive::Result result = ziparchive::extractArchive(archive, target, password, {}, limits);
        const ziparchive::Result checked = ziparchive::verifyArchive(archive, password, {}, limits);
        QList<ziparchive::Entry> entries;
        const ziparchive::Result listed = ziparchive::listEntries(archive, entries);
        for (const ziparchive::Result &r : {result, checked, listed}) {
            if (!r.ok) {
                ASSERT_TRUE(isGermanMessage(r.message)) << "run " << runs << ": " << r.message.toStdString();
            }
        }
        result.ok ? ++extracted : ++refused;

        ASSERT_EQ(outside(), before) << "run " << runs << " wrote outside the target";
        const QMap<QString, QByteArray> written = tree(target);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            ASSERT_NE(it.value(), QByteArray("<link>")) << "run " << runs << ": " << it.key().toStdString();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
    }
    if (qEnvironmentVariableIsSet("QV_FUZZ_TRACE"))
        std::cerr << runs << " runs, " << extracted << " extracted, " << refused << " refused\n";
    EXPECT_GE(runs, 200);
    EXPECT_GT(refused, 0);
}

} // namespace
