// The folder model on a fresh machine and on the next start.
#include "appfixture.h"

#include "base/foldermodel.h"
#include "base/settingsdefaults.h"
#include "base/startupchecks.h"
#include "base/startupsteps.h"
#include "recordinguserinterface.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

namespace {

// Runs the start-up's folder steps against temporary folders and checks two results: the tree and
// settings files on disk, and the path values in the global store. Each test begins with an empty
// common folder, an empty program folder and a cleared store, so it writes the templates, settings
// or obstacles it needs before it calls a step. The steps hand paths to each other through the
// store, which is why start() and startFolders() keep a fixed order. Tests that expect messages
// put a RecordingUserInterface in place before the steps run.
class FolderModelTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // QStandardPaths takes the runtime folder from this variable. Pointing it at the common
        // folder keeps such files inside the test's own temporary folder, where snapshot() also
        // sees them.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mCommon.path()));
    }
    // Ends in a slash so that callers can append relative names directly. It only builds the text
    // and creates nothing on disk.
    QString school() const { return common() + QStringLiteral("Ostwerk/ZODidar_OD_X/001/"); }

    // Every file and folder below the common folder with its content and time.
    QMap<QString, QString> snapshot() const
    {
        // The map sorts by path, so two snapshots compare equal whatever order the directory
        // iterator delivers.
        QMap<QString, QString> result;
        QDirIterator it(mCommon.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // A file becomes its bytes in hex, a space and its modification time in milliseconds;
            // content "x" starts with "78 ". The time reveals a file that was rewritten with the
            // same bytes. Folders carry no time, because adding or removing an entry changes it.
            result.insert(path, info.isDir() ? QStringLiteral("<dir>")
                                             : QString::fromLatin1(readFile(path).toHex()) + QLatin1Char(' ')
                                                   + info.lastModified().toString(Qt::ISODateWithMs));
        }
        return result;
    }

    // The start-up's first folder steps: the folder model for this
    // workstation's user, then the check that the program can work there.
    struct StartedFolders {
        FolderSteps steps;
        bool usable = false;
    };
    StartedFolders startFolders()
    {
        StartedFolders started;
        // The steps come first, because the check takes no arguments and depends on the state they
        // leave behind. The problems they report are kept next to the verdict, so a test can look
        // at both.
        started.steps = runFolderSteps(QStringLiteral("001"), workstationUserName());
        started.usable = checkFoldersUsable();
        return started;
    }

    // What the start-up does to the folders and settings files before the login.
    void start()
    {
        // A fixed user name instead of the workstation's makes the per-user folder the same on
        // every machine.
        runFolderSteps(QStringLiteral("001"), QStringLiteral("rechner_anna"));
        GENERATEGLOBALS();
        setUpdateAndCertificateFolders();
        INIDATEI();
        applyListOrder();
        GETSCHULNAME();
        UEBERPRUEFUNGEINSCHALTEN();
    }
};

TEST_F(FolderModelTest, FirstStartBuildsTheTree)
{
    // The templates have to exist before the steps run, since copying them is part of building the
    // tree.
    writeTemplates();
    const FolderSteps steps = runFolderSteps(QStringLiteral("001"), QStringLiteral("rechner_anna"));
    EXPECT_TRUE(steps.problems.isEmpty()) << steps.problems.join(QLatin1Char('\n')).toStdString();

    // The empty entry stands for the school folder itself, because school() + "" is its own path.
    for (const char *folder : {"", "QVDaten", "QVDaten/Report", "QVDaten/Formulare", "QVDaten/Texte",
                               "QVDaten/Zeugnisse", "User_rechner_anna"})
        EXPECT_TRUE(QFileInfo(school() + QString::fromLatin1(folder)).isDir()) << folder;
    // The program folder has no change history in this test, so no update folder is made.
    // CUPDATEPFAD below is still set to the path it would have.
    EXPECT_FALSE(QFileInfo::exists(school() + QStringLiteral("QVDaten/Update")));

    // Only the plain files of the template folders.
    EXPECT_EQ(QDir(school() + QStringLiteral("QVDaten/Report")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("Klassenliste.rpt"), QStringLiteral("Noten.rpt")}));
    EXPECT_EQ(readFile(school() + QStringLiteral("QVDaten/Formulare/Zeugnis.crd")), QByteArray("form"));
    EXPECT_EQ(readFile(school() + QStringLiteral("QVDaten/Texte/Brief.docx")), QByteArray("text"));

    const QString data = school() + QStringLiteral("QVDaten/");
    // The file is compared byte for byte: CRLF line ends, no blanks around the equals sign, and
    // the path in the file system's encoding with its closing slash.
    EXPECT_EQ(readFile(school() + QStringLiteral("ZODidar_OD.ini")),
              "[Setup]\r\nDatenverzeichnis=" + QFile::encodeName(data) + "\r\n");
    EXPECT_EQ(steps.perUserFolder, school() + QStringLiteral("User_rechner_anna/"));
    EXPECT_EQ(globalText(QStringLiteral("CINIPFAD")), school());
    EXPECT_EQ(globalText(QStringLiteral("CDATPFAD")), data);
    EXPECT_EQ(globalText(QStringLiteral("CREPPFAD")), data + QStringLiteral("Report/"));
    EXPECT_EQ(globalText(QStringLiteral("CFORMPFAD")), data + QStringLiteral("Formulare/"));
    EXPECT_EQ(globalText(QStringLiteral("CTEXTPFAD")), data + QStringLiteral("Texte/"));
    EXPECT_EQ(globalText(QStringLiteral("CUPDATEPFAD")), data + QStringLiteral("Update/"));
    EXPECT_EQ(globalText(QStringLiteral("CZEUGNISPFAD")), data + QStringLiteral("Zeugnisse/"));
    EXPECT_EQ(globalText(QStringLiteral("CPRGPFAD")), program());
    EXPECT_EQ(globalText(QStringLiteral("CSCHULE")), QStringLiteral("001"));
    EXPECT_EQ(globalText(QStringLiteral("CUSERNAME")), QStringLiteral("rechner_anna"));
    EXPECT_EQ(GETGLOBAL(QStringLiteral("ISBACKUP")), QVariant(false));
}

// The change history shown by "Programmänderungen" is shipped with the
// program and put into the update folder when that has none.
TEST_F(FolderModelTest, ChangeHistoryIsPutIntoTheUpdateFolder)
{
    QFile shipped(QStringLiteral(QV_SOURCE_DIR "/resources/000/Update/BitteLesen.txt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "the program ships its change history";
    const QByteArray history = shipped.readAll();
    // The literal is split after \xFC because the following "f" is a hex digit and would otherwise
    // be read as part of the escape.
    EXPECT_TRUE(history.startsWith("QV-Pr\xFC" "f-HS")) << "Windows-1252, as the viewer reads it";
    EXPECT_TRUE(history.contains("\r\n"));

    writeFile(program() + QStringLiteral("000/Update/BitteLesen.txt"), history);
    // With a history in the program folder, the same steps do create QVDaten/Update and copy the
    // file byte for byte.
    const FolderSteps first = runFolderSteps(QStringLiteral("001"), QStringLiteral("rechner_anna"));
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join(QLatin1Char('\n')).toStdString();
    const QString copy = school() + QStringLiteral("QVDaten/Update/BitteLesen.txt");
    EXPECT_EQ(readFile(copy), history);

    // An update's own history stays.
    writeFile(copy, "neuer");
    // Relies on the paths runFolderSteps left in the store. An existing copy counts as success and
    // is not overwritten, even though its content differs from the shipped one.
    EXPECT_TRUE(provideChangeHistory());
    EXPECT_EQ(readFile(copy), QByteArray("neuer"));

    // A copy that cannot be made is said.
    QFile::remove(copy);
    // The folder must go first, because writeFile cannot open a path that is a directory. The
    // plain file then put in its place makes creating anything below it impossible.
    QDir(school() + QStringLiteral("QVDaten/Update")).removeRecursively();
    writeFile(school() + QStringLiteral("QVDaten/Update"), "kein Ordner");
    QString problem;
    EXPECT_FALSE(provideChangeHistory(&problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("BitteLesen.txt kann nicht angelegt werden"))) << problem.toStdString();
}

TEST_F(FolderModelTest, SecondStartChangesNothing)
{
    writeTemplates();
    start();
    // Deleted templates are not copied again into existing folders.
    QFile::remove(school() + QStringLiteral("QVDaten/Report/Noten.rpt"));
    // Taken after Noten.rpt was deleted, so a second start that copied the template again would
    // show up as an extra entry.
    const auto before = snapshot();
    // Clearing the store makes the second run begin like a new program start, with nothing
    // remembered but what is on disk.
    AXITGLOBAL();
    start();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FolderModelTest, DataFolderFromTheSettings)
{
    // The blanks around the value are deliberate: "  /srv/x/Daten  " has to become
    // "/srv/x/Daten/", trimmed and closed with a slash, in the store only.
    writeFile(school() + QStringLiteral("ZODidar_OD.ini"), "[Setup]\r\nDatenverzeichnis=  /srv/x/Daten  \r\n");
    const PathSetup paths = PFADE(QStringLiteral("001"));
    EXPECT_TRUE(paths.dataFolderFromSettings);
    EXPECT_EQ(globalText(QStringLiteral("CDATPFAD")), QStringLiteral("/srv/x/Daten/"));
    EXPECT_EQ(globalText(QStringLiteral("CREPPFAD")), QStringLiteral("/srv/x/Daten/Report/"));
    // The stored value is left as it was.
    EXPECT_EQ(readFile(school() + QStringLiteral("ZODidar_OD.ini")), "[Setup]\r\nDatenverzeichnis=  /srv/x/Daten  \r\n");
    // The tree is still made in the per-machine default folder.
    VERZEICHNIS_VISTA(QStringLiteral("001"));
    EXPECT_TRUE(QFileInfo(school() + QStringLiteral("QVDaten/Report")).isDir());
}

TEST_F(FolderModelTest, ExistingFoldersKeepTheirSpelling)
{
    // Folder, file, section and key are all spelled differently from what the program writes
    // itself. The steps must find them regardless of letter case and go on using the spelling on
    // disk.
    QDir().mkpath(school() + QStringLiteral("QVDATEN/REPORT"));
    writeFile(school() + QStringLiteral("zodidar_od.INI"), "[SETUP]\r\ndatenverzeichnis=\r\n");
    runFolderSteps(QStringLiteral("001"), QStringLiteral("pc_user"));
    EXPECT_EQ(globalText(QStringLiteral("CDATPFAD")), school() + QStringLiteral("QVDATEN/"));
    EXPECT_EQ(globalText(QStringLiteral("CREPPFAD")), school() + QStringLiteral("QVDATEN/REPORT/"));
    // These two checks need a case-sensitive file system; elsewhere the differently spelled names
    // would count as existing.
    EXPECT_FALSE(QFileInfo::exists(school() + QStringLiteral("QVDaten")));
    EXPECT_FALSE(QFileInfo::exists(school() + QStringLiteral("ZODidar_OD.ini")));
    // The empty value is filled in within its own line, so the section and key keep their spelling
    // and no second entry appears.
    EXPECT_EQ(readFile(school() + QStringLiteral("zodidar_od.INI")),
              "[SETUP]\r\ndatenverzeichnis=" + QFile::encodeName(school()) + "QVDATEN/\r\n");
}

TEST_F(FolderModelTest, PerUserRootFromTheInstallationFile)
{
    QTemporaryDir elsewhere;
    // A usable folder gets the product path and school number appended. An empty value and a
    // Windows drive path both fall back to the common folder, here with 002 in place of 001.
    const struct {
        QByteArray setting;
        QString root;
    } cases[] = {
        {"IniPfad=" + QFile::encodeName(elsewhere.path()), elsewhere.path() + QStringLiteral("/Ostwerk/ZODidar_OD_X/002/")},
        {"IniPfad=", school().replace(QStringLiteral("/001/"), QStringLiteral("/002/"))},
        {"IniPfad=D:\\Profile", school().replace(QStringLiteral("/001/"), QStringLiteral("/002/"))},
    };
    for (const auto &c : cases) {
        // The file is replaced in each round, so perUserRoot must pick up the current setting on
        // every call instead of keeping the first one.
        writeFile(program() + QStringLiteral("QVStart.ini"), "[Setup]\r\n" + c.setting + "\r\n");
        EXPECT_EQ(perUserRoot(QStringLiteral("002")), c.root) << c.setting.constData();
    }
}

TEST_F(FolderModelTest, MakePath)
{
    EXPECT_TRUE(MAKEPATH(common() + QStringLiteral("a/b/c/")));
    EXPECT_TRUE(QFileInfo(common() + QStringLiteral("a/b/c")).isDir());
    // A folder that already exists is a success, and the closing slash makes no difference.
    EXPECT_TRUE(MAKEPATH(common() + QStringLiteral("a/b/c")));
    // Relative paths are refused before anything is made; otherwise folders would appear in
    // whatever the current directory happens to be.
    EXPECT_FALSE(MAKEPATH(QStringLiteral("relativ/ordner")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relativ")));
    // A plain file in the middle of the path cannot hold a subfolder, so the call has to fail.
    writeFile(common() + QStringLiteral("datei"), "x");
    EXPECT_FALSE(MAKEPATH(common() + QStringLiteral("datei/unter")));
}

TEST_F(FolderModelTest, GetRoot)
{
    const struct {
        const char *in;
        // The result is the parent with a closing slash, and a slash at the end of the input is
        // ignored: "/a/b/" and "/a/b" both give "/a/". Without a parent, as for "/" or "abc", the
        // result is empty.
        const char *out;
    } cases[] = {{"/a/b/", "/a/"}, {"/a/b", "/a/"}, {"/a/", "/"}, {"/", ""}, {"", ""}, {"abc", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(GETROOT(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(FolderModelTest, CopyDirAsksBeforeReplacing)
{
    RecordingUserInterface ui;
    writeFile(common() + QStringLiteral("quelle/a.dbf"), "neu");
    writeFile(common() + QStringLiteral("quelle/Report/r.rpt"), "r");
    writeFile(common() + QStringLiteral("ziel/a.dbf"), "alt");
    // One answer is enough, because only a.dbf exists in the target. Declining it makes COPYDIR
    // return false, yet the copying goes on and r.rpt still arrives.
    ui.answers = {UserInterface::Answer::No};
    EXPECT_FALSE(COPYDIR(common() + QStringLiteral("quelle/*.*"), common() + QStringLiteral("ziel")));
    EXPECT_EQ(readFile(common() + QStringLiteral("ziel/a.dbf")), QByteArray("alt"));
    EXPECT_EQ(readFile(common() + QStringLiteral("ziel/Report/r.rpt")), QByteArray("r"));
    // The first call has put r.rpt into the target, so now both files exist and two questions need
    // an answer.
    ui.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    EXPECT_TRUE(COPYDIR(common() + QStringLiteral("quelle/*.*"), common() + QStringLiteral("ziel")));
    EXPECT_EQ(readFile(common() + QStringLiteral("ziel/a.dbf")), QByteArray("neu"));
    EXPECT_EQ(ui.messages.size(), 3);   // one question for a.dbf each time, one for r.rpt the second time
}

TEST_F(FolderModelTest, FolderThatCannotBeMadeStopsTheStartWithAMessage)
{
    RecordingUserInterface ui;
    writeFile(common() + QStringLiteral("datei"), "x");
    // Moves the common folder below a plain file, so that no folder can be created there. TearDown
    // sets the variable back.
    qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(common() + QStringLiteral("datei/unter")));
    EXPECT_FALSE(startFolders().usable);
    // An assertion that ends the test, since the next lines access the first message.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String("datei/unter/Ostwerk/ZODidar_OD_X/001")));
}

TEST_F(FolderModelTest, WindowsDataFolderStopsTheStartAndKeepsTheSetting)
{
    RecordingUserInterface ui;
    // A drive path is not an absolute path outside Windows, so the start must stop instead of
    // creating a folder of that name. The message shows it with forward slashes, while the file
    // keeps its backslash.
    writeFile(school() + QStringLiteral("ZODidar_OD.ini"), "[Setup]\r\nDatenverzeichnis=X:\\Daten\r\n");
    EXPECT_FALSE(startFolders().usable);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String("Datenverzeichnis")));
    EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String("X:/Daten")));
    EXPECT_EQ(readFile(school() + QStringLiteral("ZODidar_OD.ini")), "[Setup]\r\nDatenverzeichnis=X:\\Daten\r\n");
}

TEST_F(FolderModelTest, EarlyStartupOnAFreshMachine)
{
    RecordingUserInterface ui;
    const StartedFolders started = startFolders();
    EXPECT_TRUE(started.usable);
    EXPECT_TRUE(started.steps.problems.isEmpty()) << started.steps.problems.join(QLatin1Char('\n')).toStdString();
    GENERATEGLOBALS();
    setUpdateAndCertificateFolders();
    // Covers the whole sequence: neither the folder steps nor the later ones may have shown a
    // message.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(globalText(QStringLiteral("QVTITEL")), QStringLiteral("ZU-Zurivorazarerezu HAUPTSCHULE 13.1.001"));
    // The folder steps alone set this path with "Update/"; setUpdateAndCertificateFolders, run
    // after them, replaces it with the "UPDATE/" spelling.
    EXPECT_EQ(globalText(QStringLiteral("CUPDATEPFAD")), school() + QStringLiteral("QVDaten/UPDATE/"));
    EXPECT_TRUE(QFileInfo(started.steps.perUserFolder).isDir());
}

} // namespace
