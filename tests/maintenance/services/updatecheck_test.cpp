// The start-up update check and signed downloads against a local HTTPS
// server; the signing keys are made here with libsodium.
#include "maintenance/services/myhttp.h"
#include "maintenance/services/updatecheck.h"
#include "maintenance/services/updatesignature.h"

#include "httpstestserver.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// Each instance generates its own random Ed25519 pair and keeps both halves as raw bytes. A
// signature made by one instance therefore never verifies under another's public key, which the
// test with a foreign key relies on.
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
    KeyPair()
    {
        // sodium_init returns 1 when the library is already initialised, so only a negative value
        // is a failure and constructing many pairs is fine. After a failure both arrays stay
        // empty.
        if (sodium_init() < 0)
            return;
        // crypto_sign_keypair takes no lengths and writes a fixed number of bytes, so both buffers
        // need their full size beforehand.
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    // Makes a detached signature: the content stays untouched and the raw signature bytes come
    // back separately, ready to be stored as the .sig file.
    QByteArray sign(const QByteArray &content) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(content.constData()), quint64(content.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

// GoogleTest builds a new fixture for each test, so keys, folders and context start fresh, while
// the server is static and shared by the whole suite. A test must publish what it wants to be
// found there.
class UpdateCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new qvtest::HttpsTestServer;
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // The certificate file comes from the running server, so this can only follow
        // SetUpTestSuite. Both environment changes apply to the whole process; an inherited
        // https_proxy could otherwise lead requests away from the local server.
        qputenv("QVPRUEF_CA_BUNDLE", server->caFile().toLocal8Bit());
        qunsetenv("https_proxy");
        // The address carries /files/ in front of the path, whereas publish() stores under
        // updates/qvprhs13/ without it. Both must name the same folder or the check finds nothing.
        context.address = server->serverPart() + QStringLiteral("/files/updates/qvprhs13/");
        // Unlike the other two folders this one is not created here, so the check itself has to
        // create it before CheckUpdate.inf can lie in it.
        context.updateFolder = dir.filePath(QStringLiteral("Daten/Update/"));
        context.installedVersion = QStringLiteral("13.1.001");
        context.perMachineFolder = dir.filePath(QStringLiteral("Rechner"));
        context.programFolder = dir.filePath(QStringLiteral("Programm"));
        context.publicKey = keys.publicKey;
        QDir().mkpath(context.perMachineFolder);
        QDir().mkpath(context.programFolder);
    }
    // Content and signature are separate arguments so that a test can publish a pair that does not
    // belong together.
    void publish(const QString &name, const QByteArray &content, const QByteArray &signature)
    {
        server->put(QStringLiteral("updates/qvprhs13/") + name, content);
        server->put(QStringLiteral("updates/qvprhs13/") + name + QStringLiteral(".sig"), signature);
    }
    void publishVersion(const char *version)
    {
        const QByteArray content = QByteArray("[VersionInfo]\r\nThisVersion=") + version + "\r\n";
        publish(QStringLiteral("version.inf"), content, keys.sign(content));
    }
    QString checkCopy() const { return context.updateFolder + QStringLiteral("CheckUpdate.inf"); }

    static qvtest::HttpsTestServer *server;
    KeyPair keys;
    QTemporaryDir dir;
    maintenance::UpdateContext context;
};

qvtest::HttpsTestServer *UpdateCheck::server = nullptr;

TEST_F(UpdateCheck, OffersANewerSignedVersionAndNothingElse)
{
    struct Case {
        const char *server;
        bool asked;
    };
    // All are compared with the installed 13.1.001. For 12.9.999 the higher second and third parts
    // must not outweigh the lower first one, and 14.0.000 is offered although it changes the main
    // version.
    const Case cases[] = {{"13.1.002", true}, {"13.1.001", false}, {"14.0.000", true}, {"12.9.999", false},
                          {"13.1.010", true}};
    // The cases share one update folder, so from the second on the previous CheckUpdate.inf
    // already lies there and must not stand in for the new description.
    for (const Case &c : cases) {
        publishVersion(c.server);
        RecordingUserInterface ui;
        ui.answers = {UserInterface::Answer::Yes};
        int wizards = 0;
        // True means that the check went through, not that an update was found: 13.1.001 also
        // returns true, with no question and no wizard.
        EXPECT_TRUE(maintenance::CHECKUPDATESTART(context, [&] { ++wizards; })) << c.server;
        EXPECT_EQ(wizards, c.asked ? 1 : 0) << c.server;
        EXPECT_EQ(ui.messages.size(), c.asked ? 1 : 0) << c.server;
        if (c.asked) {
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("Es wurde eine neuere Version %1 im Internet gefunden!\r\n\r\n"
                                                          "Wollen Sie jetzt gleich das Update starten?")
                                               .arg(QString::fromLatin1(c.server)));
        }
        EXPECT_TRUE(QFile::exists(checkCopy()));
    }
}

TEST_F(UpdateCheck, NothingUnverifiedIsUsed)
{
    const QByteArray good = "[VersionInfo]\r\nThisVersion=13.1.002\r\n";
    KeyPair other;
    QByteArray changed = good;
    // The header and its line end take 15 bytes, so index 20 is the e in ThisVersion and the key
    // becomes ThisVXrsion. The signature published with it still belongs to the unchanged text.
    changed[20] = 'X';
    const struct {
        const char *what;
        QByteArray content;
        QByteArray signature;
    } cases[] = {
        {"signed with another key", good, other.sign(good)},
        {"one byte changed", changed, keys.sign(good)},
        {"signature garbage", good, QByteArray("kaputt")},
    };
    for (const auto &c : cases) {
        publish(QStringLiteral("version.inf"), c.content, c.signature);
        RecordingUserInterface ui;
        int wizards = 0;
        maintenance::CHECKUPDATESTART(context, [&] { ++wizards; });
        EXPECT_EQ(wizards, 0) << c.what;
        // The user gets no message about a failed verification at start-up, and neither the
        // description nor its signature may stay behind in the update folder.
        EXPECT_TRUE(ui.messages.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(checkCopy())) << c.what;
        EXPECT_FALSE(QFile::exists(checkCopy() + QStringLiteral(".sig"))) << c.what;
    }
    // Signature missing on the server.
    server->put(QStringLiteral("updates/qvprhs13/ohne.inf"), good);
    maintenance::MYHTTP2 http(QStringLiteral("Internetupdate"), QString(), QString());
    // An ASSERT, because without a connection the download below would also return false and prove
    // nothing about the signature.
    ASSERT_TRUE(http.CONNECTREMOTE(server->serverPart()));
    http.SETCURDIR(QStringLiteral("/files/updates/qvprhs13/"));
    EXPECT_FALSE(http.GETSIGNEDFILE(QStringLiteral("ohne.inf"), dir.filePath(QStringLiteral("ohne.inf")), -1, keys.publicKey));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ohne.inf"))));
}

TEST_F(UpdateCheck, WithoutHostOrKeyNothingHappens)
{
    // A properly signed newer version is on offer, so only the missing address or key can be the
    // reason that nothing happens.
    publishVersion("13.1.002");
    RecordingUserInterface ui;
    int wizards = 0;
    auto noHost = context;
    noHost.address.clear();
    EXPECT_FALSE(maintenance::CHECKUPDATESTART(noHost, [&] { ++wizards; }));
    auto noKey = context;
    noKey.publicKey.clear();
    EXPECT_FALSE(maintenance::CHECKUPDATESTART(noKey, [&] { ++wizards; }));
    EXPECT_EQ(wizards, 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(checkCopy()));
}

TEST_F(UpdateCheck, TheProxyComesFromThePerMachineFolderFirst)
{
    // WriteOnly truncates, so a second call for the same folder replaces the earlier value. The
    // ASSERT leaves only the lambda, not the test.
    const auto writeProxy = [](const QString &folder, const QByteArray &value) {
        QFile file(QDir(folder).filePath(QStringLiteral("DARE_VI.INI")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Dare_VI]\r\nProxy=" + value + "\r\n");
    };
    EXPECT_EQ(maintenance::configuredProxy(context.perMachineFolder, context.programFolder), QString());
    writeProxy(context.programFolder, "schulproxy:3128");
    EXPECT_EQ(maintenance::configuredProxy(context.perMachineFolder, context.programFolder),
              QStringLiteral("schulproxy:3128"));
    // A value of blanks counts as not set, so the search goes on to the program folder instead of
    // ending with an empty proxy.
    writeProxy(context.perMachineFolder, "   ");
    EXPECT_EQ(maintenance::configuredProxy(context.perMachineFolder, context.programFolder),
              QStringLiteral("schulproxy:3128"));
    writeProxy(context.perMachineFolder, "127.0.0.1:9");
    EXPECT_EQ(maintenance::configuredProxy(context.perMachineFolder, context.programFolder),
              QStringLiteral("127.0.0.1:9"));
    // A refusing proxy: the check fails quietly.
    publishVersion("13.1.002");
    RecordingUserInterface ui;
    int wizards = 0;
    // The published version is newer and correctly signed. That no wizard starts shows that the
    // check really goes through the configured proxy and does not fall back to a direct
    // connection.
    maintenance::CHECKUPDATESTART(context, [&] { ++wizards; });
    EXPECT_EQ(wizards, 0);
    EXPECT_FALSE(QFile::exists(checkCopy()));
}

TEST(UpdateKeys, KeysAndSignaturesInTheirWrittenForms)
{
    KeyPair keys;
    // A key is accepted as Base64 or as hexadecimal digits, and both give the same raw bytes. The
    // comparison with the optional also fails when parsing gave no value.
    EXPECT_EQ(updatesignature::parsePublicKey(QString::fromLatin1(keys.publicKey.toBase64())), keys.publicKey);
    EXPECT_EQ(updatesignature::parsePublicKey(QString::fromLatin1(keys.publicKey.toHex())), keys.publicKey);
    EXPECT_FALSE(updatesignature::parsePublicKey(QString()).has_value());
    EXPECT_FALSE(updatesignature::parsePublicKey(QStringLiteral("abc")).has_value());
    const QByteArray signature = keys.sign("x");
    EXPECT_EQ(updatesignature::parseSignature(signature), signature);
    // Signatures may be raw bytes or Base64 text, and a line end after the text does no harm. Four
    // bytes such as "kurz" fit neither form.
    EXPECT_EQ(updatesignature::parseSignature(signature.toBase64() + "\n"), signature);
    EXPECT_FALSE(updatesignature::parseSignature("kurz").has_value());
}

} // namespace
