// The web-link and remote-maintenance commands: questions, No as default,
// addresses from the settings, the remote-maintenance program.
#include "maintenance/services/weblinks.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

// Runs the link commands against a LinkServices whose settings lookup, address opener and program
// starter are lambdas over the fixture's own map and lists, so that opening and starting are
// recorded instead of carried out. A test edits the settings, queues answers in a
// RecordingUserInterface, calls runLinkCommand and compares the recorded messages with what was
// opened or started. Because the lambdas read the fixture at call time, a setting changed after
// SetUp counts from the next command on.
struct Links : ::testing::Test {
    void SetUp() override
    {
        services.setting = [this](const QString &key) { return settings.value(key); };
        services.openUrl = [this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        };
        services.startDetached = [this](const QString &program, const QStringList &arguments) {
            started.append(program);
            EXPECT_TRUE(arguments.isEmpty());
            return true;
        };
        // The folder starts out empty, so a remote-maintenance program exists only once a test has
        // created it there.
        services.programFolder = dir.path();
    }
    QTemporaryDir dir;
    QMap<QString, QString> settings{{"Landesrecht", "https://www.landesrecht-bw.de"}};
    maintenance::LinkServices services;
    QStringList opened;
    QStringList started;
};

TEST_F(Links, QuestionsTargetsAndTheDefaultNo)
{
    settings.insert("HotlineAdresse", "www.beispiel-hotline.de");
    settings.insert("WebseiteAdresse", "http://www.beispiel.de/");
    const struct {
        const char *command;
        const char *target;
        const char *question;
    } cases[] = {
        {"INTERNETHOTLINE", "https://www.beispiel-hotline.de/hotline/",
         "Hiermit können Sie Infos über die Hotline aufrufen.\r\n\r\nSoll dies geschehen?"},
        {"QVINTERNET", "https://www.beispiel.de",
         "Hiermit können Sie die WEB-Site der Firma Ostwerk aufrufen.\r\n\r\nSoll dies geschehen?"},
        {"PRUEFORDNUNG", "https://www.landesrecht-bw.de/bsbw/document/jlr-HptSchulPrVBW2019rahmen/part/X",
         "Hiermit können Sie die Prüfungsordnung auf der Internetseite des Landes Baden-Württemberg "
         "(www.landesrecht-bw.de) aufrufen.\r\n\r\nSoll dies geschehen?"},
        {"NVORDNUNG", "https://www.landesrecht-bw.de/bsbw/document/jlr-NotBildVBWrahmen/part/X",
         "Hiermit können Sie die Notenbildungsverordnung auf der Internetseite des Landes Baden-Württemberg "
         "(www.landesrecht-bw.de) aufrufen.\r\n\r\nSoll dies geschehen?"},
    };
    for (const auto &c : cases) {
        RecordingUserInterface ui;  // no answer given: the default, No
        maintenance::runLinkCommand(services, QString::fromLatin1(c.command));
        EXPECT_TRUE(opened.isEmpty()) << c.command;
        // An assertion that stops the test, because the next lines index the first message.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Abfrage"));
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.question)) << c.command;
        // The recorder keeps the message of the first run, so the second run is judged by the
        // opened address alone.
        ui.answers = {UserInterface::Answer::Yes};
        maintenance::runLinkCommand(services, QString::fromLatin1(c.command));
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.target)}) << c.command;
        // Emptied for the next case, whose first check expects that nothing has been opened.
        opened.clear();
    }
}

TEST_F(Links, AnEmptyAddressSaysSoAndOpensNothing)
{
    settings.clear();
    for (const char *command : {"INTERNETHOTLINE", "QVINTERNET", "PRUEFORDNUNG", "NVORDNUNG"}) {
        RecordingUserInterface ui;
        // With Yes queued, an address that stays closed can only be due to the missing setting,
        // not to a refusal.
        ui.answers = {UserInterface::Answer::Yes};
        maintenance::runLinkCommand(services, QString::fromLatin1(command));
        ASSERT_EQ(ui.messages.size(), 1) << command;
        EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("keine Internetadresse"))) << command;
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Links, RemoteMaintenanceOnlyAProgramOfTheProgramFolder)
{
    // An empty name, a file that does not exist yet, a relative path out of the folder and an
    // absolute path all end in the same message. This loop has to run before the file is created
    // below, or "fernwartung" would be found.
    for (const char *name : {"", "fernwartung", "../bin/sh", "/bin/sh"}) {
        settings.insert("Fernwartung", QString::fromLatin1(name));
        RecordingUserInterface ui;
        ui.answers = {UserInterface::Answer::Yes};
        maintenance::runLinkCommand(services, QStringLiteral("HOTLINEDIREKT"));
        ASSERT_EQ(ui.messages.size(), 1) << name;
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Das Programm zum Aufrufen der Fernwartung fehlt!"));
    }
    // An empty file is enough here, since the starter only records the path.
    QFile program(dir.filePath(QStringLiteral("fernwartung")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    settings.insert("Fernwartung", "fernwartung");
    {
        RecordingUserInterface ui;
        maintenance::runLinkCommand(services, QStringLiteral("HOTLINEDIREKT"));
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("Hiermit können Sie unseren Service Fernwartung aufrufen.\r\n\r\nSoll dies geschehen?"));
        EXPECT_TRUE(started.isEmpty());
    }
    RecordingUserInterface ui;
    ui.answers = {UserInterface::Answer::Yes};
    maintenance::runLinkCommand(services, QStringLiteral("HOTLINEDIREKT"));
    // The starter receives the full path inside the program folder, not the bare name from the
    // settings.
    EXPECT_EQ(started, QStringList{dir.filePath(QStringLiteral("fernwartung"))});
}

} // namespace
