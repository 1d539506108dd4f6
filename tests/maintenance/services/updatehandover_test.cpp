// The start-up's hand-over: only a signed package of an update both rules
// accept goes to the package installer, once per version.
#include "maintenance/services/updatehandover.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// Works without a server: the tests write the files straight into the update folder, as if
// downloaded. The installer is replaced by a function that records the path it is given, so opened
// shows whether and with what a hand-over took place.
struct HandOverTest : ::testing::Test {
    void SetUp() override
    {
        // Zero and 1 (already initialised) both pass. A fatal failure in SetUp keeps the test body
        // from running with empty keys.
        ASSERT_GE(sodium_init(), 0);
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
        // The closing slash is needed because file names are appended to both folders as plain
        // strings.
        context.updateFolder = dir.filePath(QStringLiteral("Daten/Update/"));
        context.perMachineFolder = dir.filePath(QStringLiteral("Rechner/"));
        QDir().mkpath(context.updateFolder);
        QDir().mkpath(context.perMachineFolder);
        context.installedVersion = QStringLiteral("13.1.005");
        context.publicKey = publicKey;
        // Returning true plays an installer that started successfully. The lambda holds this, so
        // the context must not be used beyond the fixture's life.
        context.openPackage = [this](const QString &package) {
            opened.append(package);
            return true;
        };
    }
    QByteArray sign(const QByteArray &content) const
    {
        QByteArray s(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(s.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(content.constData()), quint64(content.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return s;
    }
    // Writes a file and its .sig side by side, replacing earlier ones. Content and signature need
    // not match, which is how the tests make unsigned or foreign files.
    void put(const QString &name, const QByteArray &content, const QByteArray &signature)
    {
        for (const auto &[file, bytes] : {std::pair{name, content}, std::pair{name + QStringLiteral(".sig"), signature}}) {
            // The file is local to the loop body, so it is closed and its bytes are written out
            // before handOverUpdate reads it.
            QFile f(context.updateFolder + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    // The version is the only part that differs. Packages for 13.1.004 and 13.1.006 both have 32
    // bytes (24 fixed and 8 for the version), so their size cannot tell them apart, only their
    // hash.
    static QByteArray package(const char *version) { return "!<arch>\ndebian-binary   " + QByteArray(version); }
    // The signed file list's line binding a package to its version.
    static QByteArray listLine(const QByteArray &deb, const char *version)
    {
        // For version 13.1.006 this gives qvphsup.deb;32;13.1.006; followed by the 64 hexadecimal
        // digits of the SHA-256.
        return "qvphsup.deb;" + QByteArray::number(deb.size()) + ';' + version + ';'
               + QCryptographicHash::hash(deb, QCryptographicHash::Sha256).toHex() + "\r\n";
    }
    void putList(const QByteArray &list) { put(QStringLiteral("filelist.inf"), list, sign(list)); }
    // Lays down a complete, consistent update: description, package and file list. With a flag
    // off, the signature is made with the right key but over other content, so it is well formed
    // and still must not verify.
    void update(const char *version, bool signVersion = true, bool signPackage = true)
    {
        const QByteArray info = QByteArray("[VersionInfo]\r\nThisVersion=") + version + "\r\n";
        put(QStringLiteral("version.inf"), info, signVersion ? sign(info) : sign("anders"));
        const QByteArray deb = package(version);
        put(QStringLiteral("qvphsup.deb"), deb, signPackage ? sign(deb) : sign("anders"));
        // The list also holds an ordinary line of two fields, which must not disturb the search
        // for the package's line.
        putList("BitteLesen.txt;12\r\n" + listLine(deb, version));
    }
    QTemporaryDir dir;
    QByteArray publicKey, secretKey;
    maintenance::HandOverContext context;
    QStringList opened;
};

TEST_F(HandOverTest, AVerifiedPackageIsHandedOverOnceThenWaits)
{
    update("13.1.006");
    RecordingUserInterface ui;
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::HandedOver);
    // The installer gets a copy in the per-machine folder, not the file in the update folder.
    const QString copy = context.perMachineFolder + QStringLiteral("qvphsup.deb");
    EXPECT_EQ(opened, QStringList{copy});
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("Hinweis"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Ihr QV-Prüf-HS hat die Version 13.1.005.\r\n"
                                                      "Es wurde die Updateversion 13.1.006 gefunden.\r\n\r\n"
                                                      "Um diese Aktualisierung zu installieren, muss das\r\n"
                                                      "Programm jetzt beendet werden.\r\n\r\n"
                                                      "Das Update wird dann automatisch gestartet."));
    opened.clear();
    // Same files, same version: the second call must recognise from what the first one left behind
    // that the package was already handed over, and must not open it again.
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Waiting);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("wartet")));
}

TEST_F(HandOverTest, NothingUnverifiedOrRefusedIsHandedOver)
{
    struct Case {
        const char *what;
        const char *version;
        bool signVersion;
        bool signPackage;
        maintenance::HandOver expected;
    };
    // Nothing stands for no acceptable update, be it an unverified description or a version that a
    // rule rejects; 14.0.000 is newer than 13.1.005 but still falls out here. Refused means that
    // the version was accepted and the package then failed.
    const Case cases[] = {
        {"refused by the wizard's rule", "14.0.000", true, true, maintenance::HandOver::Nothing},
        {"not newer", "13.1.005", true, true, maintenance::HandOver::Nothing},
        {"version.inf unsigned", "13.1.006", false, true, maintenance::HandOver::Nothing},
        {"package with a wrong signature", "13.1.006", true, false, maintenance::HandOver::Refused},
    };
    for (const Case &c : cases) {
        update(c.version, c.signVersion, c.signPackage);
        RecordingUserInterface ui;
        EXPECT_EQ(maintenance::handOverUpdate(context), c.expected) << c.what;
        EXPECT_TRUE(opened.isEmpty()) << c.what;
    }
    // One byte of the package changed after signing.
    update("13.1.006");
    QFile deb(context.updateFolder + QStringLiteral("qvphsup.deb"));
    // Appending leaves the signature and the list as they were, so the package now has 33 bytes
    // where the list states 32.
    ASSERT_TRUE(deb.open(QIODevice::Append));
    deb.write("x");
    // The object lives until the end of the test, so without closing it here the added byte could
    // still sit in its buffer during the check.
    deb.close();
    RecordingUserInterface ui;
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Refused);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(context.perMachineFolder + QStringLiteral("qvphsup.deb")));
    // A signed version.inf without its package: nothing, and no word of it.
    update("13.1.006");
    QFile::remove(context.updateFolder + QStringLiteral("qvphsup.deb"));
    // The interface object is still the one from the step before and may hold its message, hence
    // the comparison of counts instead of a test for emptiness.
    const qsizetype shown = ui.messages.size();
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Nothing);
    EXPECT_EQ(ui.messages.size(), shown);
    EXPECT_TRUE(opened.isEmpty());
    // Without a key nothing at all.
    update("13.1.006");
    // Changes the fixture's own context, so this step has to come last. The files are still
    // correctly signed, as signing uses the secret key.
    context.publicKey.clear();
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Nothing);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HandOverTest, OnlyThePackageTheSignedListBindsToTheNewVersionIsHandedOver)
{
    // Every file below is correctly signed on its own; only the signed file
    // list ties a package's bytes to a version.
    const QByteArray oldDeb = package("13.1.004");
    const QByteArray newDeb = package("13.1.006");
    // The old packages matter most: their signatures are valid, so 13.1.004 could be passed off as
    // the new version beside a newer description. In the first case sizes agree and only the hash
    // gives it away; in the second the list fits the package, but its version is below the
    // installed 13.1.005.
    struct Case {
        const char *what;
        QByteArray deb;   // lies in the update folder, with a valid signature
        QByteArray list;  // the signed filelist.inf, empty: none
        const char *shownReason;
    } cases[] = {
        {"old package beside the new description", oldDeb, listLine(newDeb, "13.1.006"), "stimmt nicht mit seiner signierten Dateiliste überein"},
        {"old package with its own old list", oldDeb, listLine(oldDeb, "13.1.004"), "ist nicht neuer als die installierte Version 13.1.005"},
        {"list names a version other than version.inf", newDeb, listLine(newDeb, "13.1.007"), "passt nicht zur Updateversion 13.1.006"},
        {"list without version and hash", newDeb, "qvphsup.deb;" + QByteArray::number(newDeb.size()) + "\r\n",
         "ist in keiner signierten Dateiliste mit Version und Prüfsumme verzeichnet"},
        {"no list", newDeb, QByteArray(), "ist in keiner signierten Dateiliste mit Version und Prüfsumme verzeichnet"},
        {"list states another size", newDeb,
         listLine(newDeb, "13.1.006").replace(";" + QByteArray::number(newDeb.size()) + ";", ";999;"),
         "stimmt nicht mit seiner signierten Dateiliste überein"},
        // The list is refused as a whole for a line naming a path: the
        // message says so, not that the package is missing from it.
        {"list with a path among its names", newDeb, "../BitteLesen.txt;12\r\n" + listLine(newDeb, "13.1.006"),
         "hat eine fehlerhafte signierte Dateiliste filelist.inf (Unzulässiger Dateiname in der Dateiliste: "
         "../BitteLesen.txt)"},
        {"list with a control character in a name", newDeb, "Bitte\x1bLesen.txt;12\r\n" + listLine(newDeb, "13.1.006"),
         "(Unzulässiger Dateiname in der Dateiliste: Bitte?Lesen.txt)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores a consistent set first, so that a list replaced or removed in one case does not
        // reach into the next. Only then are package and list exchanged.
        update("13.1.006");
        put(QStringLiteral("qvphsup.deb"), c.deb, sign(c.deb));
        if (c.list.isEmpty())
            QFile::remove(context.updateFolder + QStringLiteral("filelist.inf"));
        else
            putList(c.list);
        RecordingUserInterface ui;
        EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Refused);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(QFile::exists(context.perMachineFolder + QStringLiteral("qvphsup.deb")));
        // An ASSERT, because last() must not be called on an empty list.
        ASSERT_FALSE(ui.messages.isEmpty());
        // The expected text is only a part of the message. The control character from the last
        // case has to appear there as a question mark, so a list cannot bring raw control
        // characters into the display.
        EXPECT_TRUE(ui.messages.last().text.contains(QString::fromUtf8(c.shownReason))) << qPrintable(ui.messages.last().text);
        EXPECT_TRUE(ui.messages.last().text.endsWith(QStringLiteral(" und wird nicht installiert.")));
    }
    // A list whose signature does not cover it counts as none.
    update("13.1.006");
    // The line itself is correct for this package, so the refusal can only come from the list's
    // signature.
    put(QStringLiteral("filelist.inf"), listLine(newDeb, "13.1.006"), sign("anders"));
    RecordingUserInterface ui;
    EXPECT_EQ(maintenance::handOverUpdate(context), maintenance::HandOver::Refused);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
