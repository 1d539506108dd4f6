// The update description files read as the wizard reads them, hostile
// input included, and both version rules.
#include "maintenance/services/updateinfo.h"

#include "base/startupchecks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using maintenance::UPDATEINFO;

namespace {

// One UPDATEINFO serves all cases of a test, so every read must first clear what the previous one
// left. Its messages go through the callback into protocol, which the tests empty themselves.
class UpdateInfo : public ::testing::Test {
protected:
    // Each call takes a new name (f1.inf, f2.inf and so on), so no case reads an earlier one's
    // content. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.inf").arg(++n));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    UPDATEINFO info{[this](const QString &line) { protocol.append(line); }};
    QStringList protocol;
    QTemporaryDir dir;
    int n = 0;
};

TEST_F(UpdateInfo, VersionFileCases)
{
    struct Case {
        const char *what;
        QByteArray content;
        bool ok;
        QString aktversion;
        QString needversion;
        QString readme;
    };
    // A key counts only at the very start of a line, and its value is everything after the equals
    // sign, blanks included. Without an equals sign the whole line becomes the value. The binary
    // case states its length, 3 bytes and 13 for the header, because a leading zero byte would
    // otherwise end the text at once.
    const Case cases[] = {
        {"plain", "[VersionInfo]\r\nThisVersion=13.1.002\r\nMinRequired=13.1.000\r\nNeu: Druck\r\n", true,
         "13.1.002", "13.1.000", "Neu: Druck\r\n"},
        {"header in lower case with blanks", "  [versioninfo]  \r\nthisversion=13.1.002\r\n", true, "13.1.002", "", ""},
        {"blanks around =", "[VersionInfo]\r\nThisVersion = 13.1.002\r\n", true, " 13.1.002", "", ""},
        {"indented key is description", "[VersionInfo]\r\n  ThisVersion=13.1.002\r\n", true, "",
         "", "  ThisVersion=13.1.002\r\n"},
        {"later key wins", "[VersionInfo]\r\nThisVersion=13.1.002\r\nThisVersion=13.1.003\r\n", true, "13.1.003", "", ""},
        {"key without =", "[VersionInfo]\r\nThisVersion13.1.002\r\n", true, "ThisVersion13.1.002", "", ""},
        {"blank lines kept", "[VersionInfo]\r\n\r\nZeile\r\n", true, "", "", "\r\nZeile\r\n"},
        {"Windows-1252", "[VersionInfo]\r\nVerbesserte Pr\xfc""fung\r\n", true, "", "", "Verbesserte Prüfung\r\n"},
        {"LF only", "[VersionInfo]\nThisVersion=13.1.004\n", true, "13.1.004", "", ""},
        {"empty file", "", true, "", "", ""},
        {"HTML error page", "<!DOCTYPE html>\r\n<html><body>404</body></html>\r\n", false, "", "", ""},
        {"binary", QByteArray("\x00\x01\x02[VersionInfo]", 16), false, "", "", ""},
    };
    for (const Case &c : cases) {
        protocol.clear();
        EXPECT_EQ(info.READUPDATEINFO(write(c.content)), c.ok) << c.what;
        // Checked for refused files too: their expected fields are empty, so nothing from an
        // earlier case may shine through.
        EXPECT_EQ(info.AKTVERSION, c.aktversion) << c.what;
        EXPECT_EQ(info.NEEDVERSION, c.needversion) << c.what;
        EXPECT_EQ(info.VERSIONREADME, c.readme) << c.what;
        if (!c.ok)
            EXPECT_EQ(protocol, QStringList{QStringLiteral("Keine Versionsinformationen gefunden.")}) << c.what;
    }
    protocol.clear();
    const QString missing = dir.filePath(QStringLiteral("fehlt.inf"));
    EXPECT_FALSE(info.READUPDATEINFO(missing));
    EXPECT_EQ(protocol, QStringList{QStringLiteral("Datei ") + missing + QStringLiteral(" nicht gefunden.")});
}

TEST_F(UpdateInfo, LongLinesAreReadInPieces)
{
    // The line keeps its 5000 characters: the key fills 4096 to 4106, and the equals sign with the
    // version 4107 to 4115. Read in pieces of 4096, the second piece begins exactly with the key;
    // the value is then 13.1.007 followed by the remaining 884 x.
    QByteArray line(5000, 'x');
    line.replace(4096, 11, "ThisVersion");
    line.replace(4107, 9, "=13.1.007");
    ASSERT_TRUE(info.READUPDATEINFO(write("[VersionInfo]\r\n" + line + "\r\n")));
    // The second piece starts with the key.
    EXPECT_EQ(info.AKTVERSION, QString::fromLatin1(line.mid(4096 + 12)));
    // The first piece gets a line end of its own in the description, although the file has none at
    // that place.
    EXPECT_EQ(info.VERSIONREADME, QString(4096, QLatin1Char('x')) + QStringLiteral("\r\n"));
}

TEST_F(UpdateInfo, FileListCases)
{
    // Lines with one or three fields and blank lines are skipped, and blanks around fields are
    // trimmed. A size that is no number keeps its entry but counts as 0, so the total is 100 + 200
    // + 0 = 300.
    ASSERT_TRUE(info.READFILELIST(write("a.exe;100\r\nreadme.txt\r\na;b;c\r\n\r\n b.pck ; 200 \r\nbuchstaben.txt;abc\r\n")));
    ASSERT_EQ(info.FILES.size(), 3);
    EXPECT_EQ(info.FILES[0].name, QStringLiteral("a.exe"));
    EXPECT_EQ(info.FILES[1].name, QStringLiteral("b.pck"));
    EXPECT_EQ(info.FILES[1].size, QStringLiteral("200"));
    EXPECT_EQ(info.FILES[2].bytes(), 0);
    EXPECT_EQ(info.FILECOUNT, 3u);
    EXPECT_EQ(info.TOTALFILESIZE, 300u);

    // Sizes beyond 32 bits add up in 64.
    ASSERT_TRUE(info.READFILELIST(write("gross.pck;4294967296\r\nklein.pck;5\r\n")));
    EXPECT_EQ(info.TOTALFILESIZE, 4294967301u);

    // Anything but a bare name refuses the whole list.
    for (const char *line : {"../x;1", "/etc/passwd;1", "a\\b;1", "C:x;1", "..;1", "unter/datei;1",
                             "gut.pck;99999999999999999999999"}) {
        protocol.clear();
        EXPECT_FALSE(info.READFILELIST(write(QByteArray("gut.pck;1\r\n") + line + "\r\n"))) << line;
        EXPECT_TRUE(info.FILES.isEmpty()) << line;
        EXPECT_EQ(info.FILECOUNT, 0u);
        EXPECT_EQ(protocol.size(), 1) << line;
    }
    // A line of four fields binds a file to its version and SHA-256; three
    // or five fields are skipped like any other malformed line.
    const QByteArray hash(64, 'a');
    ASSERT_TRUE(info.READFILELIST(write("qvphsup.deb ; 42 ; 13.1.006 ; " + hash + "\r\nx;1;2\r\ny;1;2;3;4\r\n")));
    ASSERT_EQ(info.FILES.size(), 1);
    EXPECT_EQ(info.FILES[0].version, QStringLiteral("13.1.006"));
    // The 64 digits are stored decoded: each pair aa becomes one byte 0xaa, 32 in all.
    EXPECT_EQ(info.FILES[0].sha256, QByteArray(32, char(0xaa)));
    EXPECT_EQ(info.FILES[0].bytes(), 42);
    // With four fields a mistake is not skipped but refuses the list: a hash one digit short, an
    // empty version, and a g among the hexadecimal digits.
    for (const QByteArray &line : {"a.deb;1;13.1.006;" + hash.left(63), "a.deb;1;;" + hash, "a.deb;1;1;" + hash.left(63) + "g"}) {
        protocol.clear();
        EXPECT_FALSE(info.READFILELIST(write(line + "\r\n"))) << line.constData();
        EXPECT_TRUE(info.FILES.isEmpty());
        EXPECT_EQ(protocol.size(), 1);
    }

    // An empty list is valid and names no files; a missing one is a failure.
    EXPECT_TRUE(info.READFILELIST(write("")));
    EXPECT_EQ(info.FILECOUNT, 0u);
    EXPECT_FALSE(info.READFILELIST(dir.filePath(QStringLiteral("fehlt.inf"))));
}

TEST_F(UpdateInfo, TheWizardsRuleAndTheStartUpRule)
{
    struct Case {
        const char *update;
        const char *installed;
        bool wizard;   // UPDATEINFO::CHECKVERSION
        bool startUp;  // the start-up's CHECKVERSION(update, installed)
    };
    // The rules part only at 14.0.000, where the wizard rejects a change of the first number.
    // Parts compare as numbers, so 13.1.010 is above 13.1.9, which a text comparison would
    // reverse. A leading blank, as the reader leaves it after "ThisVersion =", does no harm, and
    // an empty version is never newer.
    const Case cases[] = {
        {"13.1.006", "13.1.005", true, true},   {"13.2.000", "13.1.005", true, true},
        {"13.1.005", "13.1.005", false, false}, {"13.0.999", "13.1.005", false, false},
        {"14.0.000", "13.1.005", false, true},  {"12.9.999", "13.1.005", false, false},
        {"13.1.010", "13.1.9", true, true},     {"13.1.9", "13.1.010", false, false},
        {" 13.1.002", "13.1.001", true, true},  {"", "13.1.001", false, false},
        {"13.1", "13.0.5", true, true},
    };
    for (const Case &c : cases) {
        // Set directly, without reading a file, so that only the comparison is tested.
        info.AKTVERSION = QString::fromLatin1(c.update);
        EXPECT_EQ(info.CHECKVERSION(QString::fromLatin1(c.installed)), c.wizard) << c.update << " / " << c.installed;
        EXPECT_EQ(CHECKVERSION(QString::fromLatin1(c.update), QString::fromLatin1(c.installed)), c.startUp)
            << c.update << " / " << c.installed;
    }
}

} // namespace
