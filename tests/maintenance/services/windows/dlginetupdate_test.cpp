// The update wizard against a local HTTPS server, driven by its buttons.
#include "maintenance/services/windows/dlginetupdate.h"
#include "maintenance/services/windows/mlwizardtitle.h"

#include "httpstestserver.h"
#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>

namespace {

// Drives the update wizard by clicks on its buttons against a local HTTPS server, with files
// signed by a key pair made anew for each test. A test publishes its files and the two index files
// in a server folder numbered for the run, then creates the wizard with that address, a temporary
// download folder, an installed version and the public key. The first press of the next button
// leads to step 2 with the news of the version, the second transfers the files and leads to step
// 3. Results, messages and the files left in the download folder are then compared. The server is
// shared by the whole suite, so the run number keeps the tests' files apart.
struct Signer {
    QByteArray publicKey, secretKey;
    Signer()
    {
        // sodium_init returns 0 the first time, 1 when the library is already initialised and -1
        // on failure. Every test makes its own Signer, so 1 is a normal result too.
        EXPECT_GE(sodium_init(), 0);
        // Both buffers need their full size beforehand, because crypto_sign_keypair writes into
        // them through raw pointers.
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }
    QByteArray sign(const QByteArray &content) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        // The length output may be null, since a detached signature has the fixed size the buffer
        // was created with.
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(content.constData()), quint64(content.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

class Wizard : public ::testing::Test {
protected:
    // The server is started once for all tests of the suite and deleted after the last one.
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
        // The server's certificate authority is passed on through the environment, and a proxy set
        // on the machine is removed so that it cannot come between the wizard and the local
        // server.
        qputenv("QVPRUEF_CA_BUNDLE", server->caFile().toLocal8Bit());
        qunsetenv("https_proxy");
        // The closing slash matters: the tests append file names directly to this string.
        folder = dir.filePath(QStringLiteral("Update/"));
        QDir().mkpath(folder);
        // Counted up before each test, so the first one uses run1/ and no test sees the files of
        // another.
        ++run;
    }
    // Publishes a signed file of this run's update folder on the server.
    void publish(const QString &name, const QByteArray &content, bool goodSignature = true)
    {
        const QString base = QStringLiteral("run%1/").arg(run);
        server->put(base + name, content);
        // The bad signature is well formed and made with the right key, but over the text "x", so
        // it fails only when compared with the content.
        server->put(base + name + QStringLiteral(".sig"), goodSignature ? signer.sign(content) : signer.sign("x"));
    }
    // Publishes only the two index files. The listed files have to be published separately; their
    // contents are passed here just for their sizes.
    void publishUpdate(const char *version, const QList<QPair<QString, QByteArray>> &files)
    {
        publish(QStringLiteral("version.inf"),
                QByteArray("[VersionInfo]\r\nThisVersion=") + version
                    + "\r\nMinRequired=13.1.000\r\nNeu: <b>fett</b> bleibt Text\r\n");
        // One line per file with name and size, for instance "a.exe;3000".
        QByteArray list;
        for (const auto &[name, content] : files)
            list += name.toUtf8() + ";" + QByteArray::number(content.size()) + "\r\n";
        publish(QStringLiteral("filelist.inf"), list);
    }
    // Sets everything the wizard needs before it is shown. The address ends in a slash like the
    // download folder, and 13.1.005 is the installed version that the published ones are measured
    // against. The wait for the exposed window comes before any click.
    std::unique_ptr<DLGINETUPDATE> wizard()
    {
        auto w = std::make_unique<DLGINETUPDATE>();
        w->CURL = server->serverPart() + QStringLiteral("/files/run%1/").arg(run);
        w->CUPDATEPATH = folder;
        w->CVERSION = QStringLiteral("13.1.005");
        w->publicKey = signer.publicKey;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    template <class T>
    static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The click runs the button's work to its end, a whole transfer included, so callers can check
    // the step or the result on the next line.
    static void press(QWidget &w, const char *button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }

    static qvtest::HttpsTestServer *server;
    static int run;
    Signer signer;
    QTemporaryDir dir;
    QString folder;
};

qvtest::HttpsTestServer *Wizard::server = nullptr;
int Wizard::run = 0;

TEST_F(Wizard, OpensWithStartAndCancelClosesWithoutAQuestion)
{
    RecordingUserInterface ui;
    auto w = wizard();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Update"));
    // Without a close box in the title bar, the buttons are what the user has to end the wizard.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(child<QPushButton>(*w, "PSHNEXT")->text(), QStringLiteral("&Start"));
    auto *band = child<MLWIZARDTITLE>(*w, "CUSTITEL");
    // The caption may appear only after the window is shown, so the test processes events until it
    // is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !band->shownCaption().isEmpty(); }));
    EXPECT_EQ(band->shownCaption(), QStringLiteral("Willkommen zum Update-Assistenten"));
    // The band's layout: icon 32 x 32 centred in its height, the heading 20 pixels to its right.
    const int d = (band->height() - 32) / 2;
    // In a band 60 pixels high, d would be 14: the icon starts at 14, 14 and the heading at 66.
    EXPECT_EQ(band->iconRect(), QRect(d, d, 32, 32));
    EXPECT_EQ(band->textRect().left(), d + 32 + 20);
    EXPECT_EQ(band->textRect().top(), 10);
    // Asks isHidden and not isVisible, because it tells whether the control itself was hidden,
    // whatever the state of its parents.
    for (const char *hidden : {"PGBPROGRESS", "PGBTOTAL", "TXTPROGRESS", "TXTTOTAL", "TXTSTATE", "MLEVERSINFO"})
        EXPECT_TRUE(child<QWidget>(*w, hidden)->isHidden()) << hidden;
    EXPECT_TRUE(child<QLabel>(*w, "TXTSTEP")->isVisible());
    press(*w, "PSHCANCEL");
    EXPECT_EQ(w->result(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Wizard, FindsDownloadsAndFinishes)
{
    RecordingUserInterface ui;
    publish(QStringLiteral("a.exe"), QByteArray(3000, 'a'));
    publish(QStringLiteral("b.dat"), QByteArray(5000, 'b'));
    publishUpdate("13.1.006", {{QStringLiteral("a.exe"), QByteArray(3000, 'a')}, {QStringLiteral("b.dat"), QByteArray(5000, 'b')}});
    // A file left over from an earlier download, which must be gone after the transfer.
    QFile old(folder + QStringLiteral("alt.pck"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    auto w = wizard();
    press(*w, "PSHNEXT");
    // On failure the last message of the wizard is printed, as it usually names the reason.
    ASSERT_EQ(w->step(), 2) << (ui.messages.isEmpty() ? std::string() : ui.messages.last().text.toStdString());
    auto *band = child<MLWIZARDTITLE>(*w, "CUSTITEL");
    EXPECT_EQ(band->shownCaption(), QStringLiteral("Informationen zur neuen Version"));
    // 3000 and 5000 bytes make 8000, or 7.8 times 1024, and the text gives 7: the fraction is cut
    // off, not rounded.
    EXPECT_TRUE(band->shownText().contains(QStringLiteral("Das Update umfasst 2 Dateien mit einer Gesamtgröße von ca. 7 kByte.")));
    auto *readme = child<QPlainTextEdit>(*w, "MLEVERSINFO");
    EXPECT_TRUE(readme->isVisible());
    // The lines with the version numbers are left out, the tags stay visible as text, and the
    // editor returns plain line feeds, hence the replacement.
    EXPECT_EQ(readme->toPlainText(), QStringLiteral("Neu: <b>fett</b> bleibt Text\r\n").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(child<QPushButton>(*w, "PSHNEXT")->text(), QStringLiteral("&Weiter"));

    press(*w, "PSHNEXT");
    ASSERT_EQ(w->step(), 3);
    EXPECT_EQ(band->shownCaption(), QStringLiteral("Übertragung abgeschlossen"));
    EXPECT_EQ(child<QProgressBar>(*w, "PGBTOTAL")->value(), 100);
    // Once everything is transferred there is nothing left to cancel; only the finish button goes
    // on.
    EXPECT_FALSE(child<QPushButton>(*w, "PSHCANCEL")->isEnabled());
    EXPECT_EQ(child<QPushButton>(*w, "PSHNEXT")->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(QFile(folder + QStringLiteral("a.exe")).size(), 3000);
    EXPECT_EQ(QFile(folder + QStringLiteral("b.dat")).size(), 5000);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("alt.pck")));
    press(*w, "PSHNEXT");
    EXPECT_EQ(w->result(), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Wizard, ANewerFirstPartIsRefusedWithBothVersions)
{
    RecordingUserInterface ui;
    // The installed 13.1.005 meets the required 13.1.000, so the refusal comes from the first
    // part, 14 against 13. The file list can stay empty because no transfer is reached.
    publishUpdate("14.0.000", {});
    auto w = wizard();
    press(*w, "PSHNEXT");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Hinweis"));
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Die bei Ihnen installierte Version 13.1.005 kann mit dem vorliegenden Update nicht "
                             "aktualisiert werden.\r\nEntweder ist Ihre Version bereits aktuell oder das Update erfordert "
                             "eine höhere Version der Software.\r\n\r\nDas Update trägt die Versionsnummer 14.0.000 und "
                             "erfordert mind. eine Version 13.1.000"));
}

TEST_F(Wizard, AFileWithAWrongSignatureIsRemovedAndTheWizardEnds)
{
    RecordingUserInterface ui;
    publish(QStringLiteral("a.exe"), QByteArray(3000, 'a'));
    // Only this file gets a signature that does not match; the index files and a.exe are signed
    // correctly, so step 2 is still reached.
    publish(QStringLiteral("qvphsup.deb"), QByteArray(4000, 'd'), false);
    publishUpdate("13.1.006", {{QStringLiteral("a.exe"), QByteArray(3000, 'a')}, {QStringLiteral("qvphsup.deb"), QByteArray(4000, 'd')}});
    auto w = wizard();
    press(*w, "PSHNEXT");
    ASSERT_EQ(w->step(), 2);
    press(*w, "PSHNEXT");
    EXPECT_EQ(w->result(), 0);
    // The file that passed its check before the failure stays, while the failing one is removed
    // together with its signature.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("a.exe")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qvphsup.deb")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qvphsup.deb.sig")));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("Signatur"))) << ui.messages.last().text.toStdString();
}

TEST_F(Wizard, WithoutAKeyStepOneSaysSoAndStops)
{
    RecordingUserInterface ui;
    publishUpdate("13.1.006", {});
    auto w = wizard();
    // Cleared after wizard() has set it. The published files are signed correctly, so the missing
    // key is the only reason to stop.
    w->publicKey.clear();
    press(*w, "PSHNEXT");
    EXPECT_EQ(w->result(), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("nicht geprüft werden")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("version.inf")));
}

TEST_F(Wizard, CancelDuringATransferAsksAndRemovesThePartialFile)
{
    RecordingUserInterface ui;
    // Large enough for the timer below to catch the transfer while it is still under way.
    const QByteArray big(600000, 'g');
    publish(QStringLiteral("a.exe"), QByteArray(3000, 'a'));
    publish(QStringLiteral("gross.pck"), big);
    publishUpdate("13.1.006", {{QStringLiteral("a.exe"), QByteArray(3000, 'a')}, {QStringLiteral("gross.pck"), big}});
    auto w = wizard();
    press(*w, "PSHNEXT");
    ASSERT_EQ(w->step(), 2);
    // "Abbrechen" while the big file comes in: first No, then Yes.
    ui.answers = {UserInterface::Answer::No, UserInterface::Answer::Yes};
    int presses = 0;
    // The press further down returns only when the transfer is over, so the cancel clicks have to
    // come from a timer that fires while the wizard processes events.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *state = child<QLabel>(*w, "TXTSTATE");
        // Clicks only while the second file has visible progress, so a.exe is complete by then and
        // a partial file exists. The count limits the clicks to the two queued answers.
        if (presses < 2 && state->text() == QStringLiteral("Übertrage Datei 2 von 2")
            && child<QProgressBar>(*w, "PGBPROGRESS")->value() > 0) {
            // Counted before the click, because the click may process events and let the timer
            // fire again.
            ++presses;
            press(*w, "PSHCANCEL");
        }
    });
    poll.start(0);
    press(*w, "PSHNEXT");
    poll.stop();
    // Two clicks prove that the No let the transfer go on; otherwise the second could not have
    // happened.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(w->result(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("a.exe")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("gross.pck")));
    // The unfinished download goes by this longer name, so both names have to be absent.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("gross.pck.neu.part")));
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Möchten Sie die Übertragung der Dateien jetzt wirklich abbrechen ?"));
}

} // namespace
