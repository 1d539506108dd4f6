// The HTTPS client against a local HTTPS server with a certificate of a test
// authority made for this run.
#include "platform/net/httpsclient.h"

#include "httpstestserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A pattern the tests can build again to compare with. The term i / 251 keeps it from repeating
// every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1) & 0xff = 1, so misplaced blocks are
// noticed.
QByteArray bytes(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

// A file that cannot be opened reads as empty, so a missing file fails a comparison with real
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The server is started once and shared by the tests of the suite, while each test gets its own
// folder and has the environment set anew. Tests only read the two files stored at the start, so
// their order does not matter.
class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new qvtest::HttpsTestServer;
        ASSERT_TRUE(server->start());
        server->put(QStringLiteral("updates/qvprhs13/version.inf"), "[VersionInfo]\r\nThisVersion=13.1.002\r\n");
        server->put(QStringLiteral("updates/qvprhs13/gross.pck"), bytes(300000));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Proxy settings of the machine must not divert requests meant for the local server.
        qunsetenv("https_proxy");
        qunsetenv("HTTPS_PROXY");
        qunsetenv("all_proxy");
        // Set before each test, since the one for the untrusted certificate removes it.
        qputenv("QVPRUEF_CA_BUNDLE", server->caFile().toLocal8Bit());
    }

    net::HttpsClient client()
    {
        net::HttpsClient c(QStringLiteral("Internetupdate"));
        // EXPECT, not ASSERT: a failed ASSERT returns without a value, which a function with a
        // result cannot do.
        EXPECT_TRUE(c.CONNECTREMOTE(server->serverPart()));
        // Files stored with put() are reached below /files/. Other first parts, such as /stall/ or
        // /trickle/, make the server behave differently.
        c.SETCURDIR(QStringLiteral("/files/updates/qvprhs13/"));
        return c;
    }

    QString local(const QString &name) const { return dir.filePath(name); }
    // True when neither the target nor the .part file beside it exists, as after a failed
    // download.
    bool nothingLeft(const QString &name) const
    {
        return !QFile::exists(local(name)) && !QFile::exists(local(name) + QStringLiteral(".part"));
    }

    static qvtest::HttpsTestServer *server;
    QTemporaryDir dir;
};

qvtest::HttpsTestServer *HttpsClientTest::server = nullptr;

TEST_F(HttpsClientTest, A200IsStreamedIntoTheFileInChunks)
{
    auto c = client();
    int chunks = 0;
    qint64 last = 0;
    // n is the size of this chunk, received the total including it. Returning true lets the
    // transfer go on.
    c.onChunk = [&](qint64 n, qint64 received) {
        ++chunks;
        EXPECT_EQ(received, last + n);
        last = received;
        return true;
    };
    ASSERT_TRUE(c.GETFILE(QStringLiteral("gross.pck"), local(QStringLiteral("gross.pck")), false, 300000))
        << c.lastError().toStdString();
    EXPECT_EQ(readFile(local(QStringLiteral("gross.pck"))), bytes(300000));
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(last, 300000);
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gross.pck.part"))));
    // Size unknown to the caller: taken as it comes.
    c.onChunk = {};
    // The callback had to be cleared before this: last is already 300000, so its sum would be
    // wrong for a second file.
    ASSERT_TRUE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("version.inf"))));
    EXPECT_EQ(readFile(local(QStringLiteral("version.inf"))), QByteArray("[VersionInfo]\r\nThisVersion=13.1.002\r\n"));
}

TEST_F(HttpsClientTest, FailuresLeaveNoFileAndKeepAnOldOne)
{
    struct Case {
        const char *what;
        QString remote;
        qint64 size;
    };
    // -1 means the size is unknown. The server sends 300000 bytes, which is more than 1000 and
    // less than 400000, and either difference makes the download fail.
    const Case cases[] = {
        {"404", QStringLiteral("fehlt.inf"), -1},
        {"size larger than announced", QStringLiteral("gross.pck"), 1000},
        {"size smaller than announced", QStringLiteral("gross.pck"), 400000},
    };
    for (const Case &c : cases) {
        auto http = client();
        EXPECT_FALSE(http.GETFILE(c.remote, local(QStringLiteral("ziel")), false, c.size)) << c.what;
        EXPECT_FALSE(http.lastError().isEmpty()) << c.what;
        EXPECT_TRUE(nothingLeft(QStringLiteral("ziel"))) << c.what;
    }
    // An earlier file of that name stays as it was.
    QFile old(local(QStringLiteral("alt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    auto http = client();
    EXPECT_FALSE(http.GETFILE(QStringLiteral("fehlt.inf"), local(QStringLiteral("alt"))));
    // Shows that the server's answer caused the failure and not the existing local file.
    EXPECT_EQ(http.lastStatus(), 404);
    EXPECT_EQ(readFile(local(QStringLiteral("alt"))), QByteArray("alt"));
    // Fail-if-exists: nothing requested, the file untouched.
    EXPECT_FALSE(http.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("alt")), true));
    EXPECT_EQ(readFile(local(QStringLiteral("alt"))), QByteArray("alt"));
    EXPECT_FALSE(http.GETFILE(QString(), local(QStringLiteral("x"))));
}

TEST_F(HttpsClientTest, ACancelInTheSecondChunkLeavesNoPartialFile)
{
    auto c = client();
    int chunks = 0;
    // True for the first chunk, as 1 < 2, and false for the second, which cancels.
    c.onChunk = [&](qint64, qint64) { return ++chunks < 2; };
    EXPECT_FALSE(c.GETFILE(QStringLiteral("gross.pck"), local(QStringLiteral("gross.pck")), false, 300000));
    EXPECT_TRUE(c.cancelled());
    // After the refusal no further chunk is handed over.
    EXPECT_EQ(chunks, 2);
    EXPECT_TRUE(nothingLeft(QStringLiteral("gross.pck")));
}

TEST_F(HttpsClientTest, AProxyNamingAClosedPortFailsABlankOneDoesNot)
{
    // A port that was free a moment ago and has nobody listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so the port is 0 and bind picks a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Only now is the chosen port known; it comes in network byte order, hence ntohs below.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int closed = ntohs(address.sin_port);
    ::close(fd);
    auto c = client();
    c.setProxy(QStringLiteral("127.0.0.1:%1").arg(closed));
    EXPECT_FALSE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("v1"))));
    EXPECT_TRUE(nothingLeft(QStringLiteral("v1")));
    // A proxy of blanks counts as none and also replaces the closed one set on this client before.
    c.setProxy(QStringLiteral("   "));
    EXPECT_TRUE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("v2")))) << c.lastError().toStdString();
}

TEST_F(HttpsClientTest, AStalledServerEndsByTheLowSpeedLimit)
{
    net::HttpsClient c(QStringLiteral("Internetupdate"));
    ASSERT_TRUE(c.CONNECTREMOTE(server->serverPart()));
    c.SETCURDIR(QStringLiteral("/stall/"));
    net::Limits limits;
    // Far below the 30 seconds a file of unknown size may take, so the low-speed limit is reached
    // first.
    limits.lowSpeedSeconds = 2;
    c.setLimits(limits);
    EXPECT_FALSE(c.GETFILE(QStringLiteral("x"), local(QStringLiteral("x"))));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("Zeitüberschreitung"))) << c.lastError().toStdString();
    EXPECT_TRUE(nothingLeft(QStringLiteral("x")));
}

TEST(HttpsClientLimits, OverallTimeFollowsTheListedSize)
{
    // An unknown size gets a flat 30 seconds. A known one gets 60 seconds plus one for each
    // started 16 KiB: 16385 bytes make two blocks and 62 seconds, 100 MiB make 6400 blocks and
    // 6460 seconds.
    const net::Limits limits;
    const struct {
        qint64 size;
        qint64 seconds;
    } cases[] = {{-1, 30}, {0, 60}, {1, 61}, {16 * 1024, 61}, {16 * 1024 + 1, 62}, {qint64(100) << 20, 6400 + 60}};
    for (const auto &c : cases)
        EXPECT_EQ(net::overallTimeoutSeconds(limits, c.size), c.seconds) << c.size;
}

// A server that sends steadily, above the low-speed limit, but far too
// slowly: the overall limit ends the transfer, for a file of unknown size
// and for one of known size alike.
TEST_F(HttpsClientTest, ATricklingServerEndsByTheOverallLimit)
{
    net::HttpsClient c(QStringLiteral("Internetupdate"));
    ASSERT_TRUE(c.CONNECTREMOTE(server->serverPart()));
    c.SETCURDIR(QStringLiteral("/trickle/"));
    // Both sizes end up with 2 seconds: the unknown one directly, and 100000 bytes at 1 MiB per
    // second as one started second plus one of grace.
    net::Limits limits;
    limits.unsizedSeconds = 2;
    limits.sizedBytesPerSecond = 1 << 20;
    limits.sizedGraceSeconds = 1;
    c.setLimits(limits);
    for (const qint64 size : {qint64(-1), qint64(100000)}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(c.GETFILE(QStringLiteral("x"), local(QStringLiteral("x")), false, size));
        EXPECT_TRUE(c.lastError().contains(QStringLiteral("Zeitüberschreitung"))) << c.lastError().toStdString();
        EXPECT_TRUE(nothingLeft(QStringLiteral("x")));
    }
}

TEST_F(HttpsClientTest, OnlyHttpsAlsoOnRedirects)
{
    net::HttpsClient c(QStringLiteral("Internetupdate"));
    EXPECT_FALSE(c.CONNECTREMOTE(QStringLiteral("http://127.0.0.1:%1").arg(server->port())));
    ASSERT_TRUE(c.CONNECTREMOTE(server->serverPart()));
    // This path answers with a redirect to plain http, which must fail although the first request
    // was https.
    c.SETCURDIR(QStringLiteral("/tohttp/updates/qvprhs13/"));
    EXPECT_FALSE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("v"))));
    EXPECT_TRUE(nothingLeft(QStringLiteral("v")));
    // A redirect that stays on https is followed, so it was the scheme that made the other one
    // fail.
    c.SETCURDIR(QStringLiteral("/tohttps/updates/qvprhs13/"));
    EXPECT_TRUE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("v")))) << c.lastError().toStdString();
}

TEST_F(HttpsClientTest, AnUntrustedCertificateFails)
{
    // Without the bundle the client does not know the test authority. client() still expects
    // CONNECTREMOTE to succeed, so the certificate first matters when the file is fetched.
    qunsetenv("QVPRUEF_CA_BUNDLE");
    auto c = client();
    EXPECT_FALSE(c.GETFILE(QStringLiteral("version.inf"), local(QStringLiteral("v"))));
    EXPECT_TRUE(c.lastError().contains(QStringLiteral("sichere Verbindung"))) << c.lastError().toStdString();
    EXPECT_TRUE(nothingLeft(QStringLiteral("v")));
}

} // namespace
