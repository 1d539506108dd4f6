// The class transfer files of the marks-entry program: written onto a
// medium, read back into the candidates' texts, deleted from the medium.
#include "transfer/classfiles.h"

#include "base/globalstore.h"
#include "data/classlist.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testfixtures::StickTable;

// Answers the dialogs from its public fields and records what was asked. A test sets klasse, texts
// and file before calling the transfer code, then reads captions, offered and startFolder
// afterwards.
class ScriptedChoices : public transfer::ClassFileDisplays {
public:
    // The object registers itself for as long as it lives and the destructor passes nullptr, so no
    // pointer to a destroyed object stays installed between tests.
    ScriptedChoices() { install(this); }
    ~ScriptedChoices() override { install(nullptr); }
    std::optional<QString> chooseClass(const QString &caption, const QStringList &entries) override
    {
        captions.append(caption);
        // Holds the entries of the latest call, whereas captions grows until a test clears it.
        // Exact comparisons of captions therefore need a fresh fixture or a clear beforehand.
        offered = entries;
        return klasse;
    }
    transfer::TextChoice chooseTexts() override
    {
        ++textChoices;
        return texts;
    }
    QString chooseFile(const QString &caption, const QString &folder) override
    {
        captions.append(caption);
        startFolder = folder;
        return file;
    }
    // Without a value this plays the user cancelling the choice, and that is its initial state. It
    // also answers the choice of a class file, where it must hold a file name such as 9a.dbf
    // instead of a class.
    std::optional<QString> klasse;
    transfer::TextChoice texts;
    QString file, startFolder;
    QStringList captions, offered;
    int textChoices = 0;
};

const QString kLongSurname = QStringLiteral("Meyer-Lüdenscheidt-Öztürk-Wei"); // 30 characters
const QString kLongFirstName = QStringLiteral("Anna-Katharina Maria-Theresia"); // 29 characters

struct Row {
    const char *klasse, *zuname, *vorname;
    int klNr;
    const char *schulart;
};

class ClassFiles : public ::testing::Test {
protected:
    // Builds the candidates file that every ClassFiles test starts from. Record numbers follow the
    // order of appending: 1 Weiß, 2 Adler, 3 Özdemir, 4 Ozan, 5 to 7 the awkward class names, 8
    // the long name. Tests address candidates by these numbers, so a new row belongs at the end.
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mStick.isValid());
        ASSERT_TRUE(dbf::DBCREATE(candidates(), data::qvpwHsSchema().structure()).ok());
        dbf::DBSERVER server(candidates(), false);
        // Ozan differs on purpose with 8 and "3", so that a test can see class number and school
        // type being levelled across the class.
        const Row rows[] = {
            {"9a", "Weiß", "Milan", 9, "2"},         {"9b", "Adler", "Tom", 9, "2"},
            {"9a", "Özdemir", "Ela", 9, "2"},        {"9a", "Ozan", "Can", 8, "3"},
            {"../x", "Pfad", "Paul", 9, "2"},         {"a/b", "Strich", "Sina", 9, "2"},
            {"..", "Punkt", "Pia", 9, "2"},
        };
        for (const Row &r : rows) {
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(r.klasse));
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromUtf8(r.zuname));
            server.FIELDPUT(QStringLiteral("VORNAME_S"), QString::fromUtf8(r.vorname));
            server.FIELDPUT(QStringLiteral("KL_NR"), r.klNr);
            server.FIELDPUT(QStringLiteral("SCHULART"), QString::fromLatin1(r.schulart));
            // A non-empty old remark lets a test tell an emptied text from one that was never
            // touched. AGZEIL stays empty here for the opposite check.
            server.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("alte Bemerkung"));
        }
        // Record 8 gets no old remark, so any text found there later must have come from a class
        // file.
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9a"));
        server.FIELDPUT(QStringLiteral("ZUNAME_S"), kLongSurname);
        server.FIELDPUT(QStringLiteral("VORNAME_S"), kLongFirstName);
        server.FIELDPUT(QStringLiteral("KL_NR"), 9);
        server.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("2"));
        // The orders are taken from the schema's first index file and built once all rows are in.
        for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.value(0).tags)
            ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key, tag.unique));
        // Closed before the code under test opens the same file through its own servers.
        server.CLOSE();
        // QTemporaryDir::path() has no trailing slash, so it is added here. The folder is new for
        // each test, which is why the global is set again every time.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        // Takes the first medium offered without asking. With an empty list, value(0) yields a
        // null string, not an out-of-range access.
        domain::setMediumChooser([](const QStringList &offered) { return std::optional<QString>(offered.value(0)); });
    }
    // The chooser must not outlive the test: TextRefusals installs one that refers to a local
    // counter, which is gone once the test body returns.
    void TearDown() override { domain::setMediumChooser({}); }

    QString candidates() const { return mData.filePath(QStringLiteral("QVPW_HS.dbf")); }
    QString classFolder() const { return transfer::classFolderOn(mStick.path()); }
    // Hidden files are listed too, so a leftover temporary file cannot slip past the exact
    // comparisons. A folder that does not exist gives an empty list.
    QStringList classFolderFiles() const { return QDir(classFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Runs one export with the given class chosen. Messages are cleared first so that last()
    // speaks about this run; mUi.answers is left alone, so a reply to the overwrite question can
    // be set before the call.
    void writeClass(const char *klasse)
    {
        mChoices.klasse = QString::fromUtf8(klasse);
        mUi.messages.clear();
        transfer::DISKANLEGEN(mData.path());
    }
    // Opens the candidates file anew on each call, so it reads what the transfer left in the file
    // and not a server's earlier state. recno is the record number from SetUp.
    QString text(quint32 recno, const char *field)
    {
        dbf::DBSERVER server(candidates(), true, true);
        server.GOTO(recno);
        return server.FIELDGET(QString::fromLatin1(field)).toString();
    }

    // Declaration order matters: mMounts is initialised from mStick.path(), so mStick has to come
    // first. Destruction runs in reverse, so both folders outlast the objects declared after them.
    QTemporaryDir mData, mStick;
    StickTable mMounts{mStick.path()};
    RecordingUserInterface mUi;
    ScriptedChoices mChoices;
};

TEST(ClassFileNames, UnsafeCharactersAreReplacedAndDotsNeverLeaveTheFolder)
{
    // Outer blanks go first, then each unsafe character becomes one underscore: "../x" gives three
    // underscores and x. Leading dots are replaced but a trailing one stays, as ".9a." to "_9a."
    // shows. A name of blanks alone becomes a single underscore, so the result is not empty.
    // Apostrophes and ß are kept.
    const struct {
        const char *klasse, *expected;
    } cases[] = {
        {" 9a ", "9a"},       {"../x", "___x"}, {"a/b", "a_b"},   {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"..", "__"},         {".", "_"},  {".9a.", "_9a."},       {"  ", "_"},      {"10\tR", "10_R"},
        {"D'Amico", "D'Amico"}, {"Weiß", "Weiß"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transfer::classFileBaseName(QString::fromUtf8(c.klasse)), QString::fromUtf8(c.expected)) << c.klasse;
}

TEST_F(ClassFiles, AClassFileHoldsTheClassesCandidatesInTheCandidatesStructure)
{
    writeClass("9a");
    ASSERT_EQ(mChoices.captions, QStringList{QStringLiteral("Klassendiskette: Klasse wählen")});
    // KLASSE may be offered padded to its 14 characters or trimmed; either form is accepted.
    EXPECT_TRUE(mChoices.offered.contains(QStringLiteral("9a").leftJustified(14)) || mChoices.offered.contains(QStringLiteral("9a")));
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
    // The exact list also rules out an index file or a work file left on the medium.
    EXPECT_EQ(classFolderFiles(), (QStringList{"9a.dbf", "9a.fpt"}));
    // The work file stays in the data folder, as the marks-entry exchange has it.
    EXPECT_TRUE(QFile::exists(mData.filePath(QStringLiteral("qvztrans.dbf"))));

    // Another reader sees the candidates file's fields and the class's rows.
    QProcess python;
    // With -c the two paths arrive as argv[1] and argv[2]. The script prints True if name, type,
    // length and decimals of all fields agree, then one line per row with five values separated by
    // bars.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, dbf\n"
                                 "def shape(p):\n"
                                 "    t = dbf.Table(p); t.open(dbf.READ_ONLY)\n"
                                 "    return t, [(n, t.field_info(n)[0], t.field_info(n)[1], t.field_info(n)[2]) for n in t.field_names]\n"
                                 "a, sa = shape(sys.argv[1]); b, sb = shape(sys.argv[2])\n"
                                 "print(sa == sb)\n"
                                 "for r in b:\n"
                                 "    print('|'.join([r.klasse.strip(), r.zuname_s.strip(), r.vorname_s.strip(), str(r.kl_nr), r.schulart.strip()]))\n"),
                  candidates(), classFolder() + QStringLiteral("/9a.dbf")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // One line for the structure comparison plus the four candidates of 9a: Weiß, Özdemir, Ozan
    // and the long name. If the script fails, its error output appears in the message.
    ASSERT_EQ(lines.size(), 5) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("True"));
    // Class order (class, sex, names in German order); every row carries the
    // class number and school type of the first.
    QStringList rows = lines.mid(1);
    // SetUp enters no sex, so the names decide the order, and Meyer comes before Ozan, Özdemir and
    // Weiß.
    EXPECT_EQ(rows[0], QStringLiteral("9a|") + kLongSurname + QLatin1Char('|') + kLongFirstName + QStringLiteral("|9|2"));
    EXPECT_TRUE(rows.contains(QStringLiteral("9a|Ozan|Can|9|2")));  // its own 8 and "3" overwritten
    // Sections count from 0, so section 3 onwards of "9a|name|first name|9|2" is "9|2", the class
    // number and school type.
    const QString firstTail = rows[0].section(QLatin1Char('|'), 3);
    for (const QString &row : rows)
        EXPECT_EQ(row.section(QLatin1Char('|'), 3), firstTail) << row.toStdString();
    EXPECT_TRUE(rows.join(QLatin1Char('\n')).contains(kLongSurname + QLatin1Char('|') + kLongFirstName));
}

TEST_F(ClassFiles, AnExistingClassFileIsReplacedOnlyAfterYes)
{
    writeClass("9a");
    QFile marker(classFolder() + QStringLiteral("/9a.dbf"));
    const QByteArray first = [&] { marker.open(QIODevice::ReadOnly); return marker.readAll(); }();
    marker.close();
    // Another class's candidates under the same name stand in for a changed class.
    mUi.answers = {UserInterface::Answer::No};
    writeClass("9a");
    ASSERT_FALSE(mUi.messages.isEmpty());
    // The question is itself recorded as a message. Being the last one, it shows that nothing more
    // was reported after No.
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klassendatei 9a bereits vorhanden.\r\nSoll diese überschrieben werden?"));
    EXPECT_EQ(classFolderFiles(), (QStringList{"9a.dbf", "9a.fpt"}));  // no QVZTRANS left behind
    QFile again(classFolder() + QStringLiteral("/9a.dbf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Compares byte for byte, so even a rewrite with the same rows but a changed header would be
    // noticed.
    EXPECT_EQ(again.readAll(), first);

    mUi.answers = {UserInterface::Answer::Yes};
    writeClass("9a");
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
    EXPECT_EQ(classFolderFiles(), (QStringList{"9a.dbf", "9a.fpt"}));
}

TEST_F(ClassFiles, UnsafeClassNamesStayInsideTheClassFolder)
{
    for (const char *klasse : {"../x", "a/b", ".."}) {
        writeClass(klasse);
        EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !")) << klasse;
    }
    // The names become "___x", "a_b" and "__". The list is sorted by name, and the dot sorts
    // before the underscore, so "__.dbf" precedes "___x.dbf".
    EXPECT_EQ(classFolderFiles(), (QStringList{"__.dbf", "__.fpt", "___x.dbf", "___x.fpt", "a_b.dbf", "a_b.fpt"}));
    // Nothing anywhere else on the stick.
    QDirIterator it(mStick.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Walks the whole medium, hidden files included, and requires each file's folder to be the
    // class folder itself, not a subfolder of it.
    while (it.hasNext())
        EXPECT_EQ(QFileInfo(it.next()).absolutePath(), QFileInfo(classFolder()).absoluteFilePath());
}

TEST_F(ClassFiles, AReadOnlyMediumAndACancelledChoiceWriteNothing)
{
    mChoices.klasse.reset();
    // Called directly because writeClass would fill in a class and undo the cancelled choice.
    transfer::DISKANLEGEN(mData.path());
    EXPECT_TRUE(mUi.messages.isEmpty());
    mMounts.readOnly = true;
    writeClass("9a");
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Das Speichermedium kann nicht beschrieben werden."));
    // Not even the folder may exist, which covers the cancelled run and the read-only one
    // together.
    EXPECT_FALSE(QFile::exists(classFolder()));
}

// Texts the marks-entry program saved into a class file come back to the
// right candidates.
TEST_F(ClassFiles, TextsComeBackToTheRightCandidates)
{
    writeClass("9a");
    {
        dbf::DBSERVER file(classFolder() + QStringLiteral("/9a.dbf"), false);
        ASSERT_TRUE(file.USED());
        // Plays the marks-entry program by editing every row of the class file. The loop ends when
        // a move fails or the end of file is reached, so an empty file is passed over.
        for (bool moved = file.GOTOP(); moved && !file.ISEOF(); moved = file.SKIP(1)) {
            const QString surname = file.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed();
            // Weiß gets an empty remark to show that emptiness is carried back too. The others get
            // two leading blanks, which are expected to be gone after reading in, while the line
            // break inside the text stays.
            file.FIELDPUT(QStringLiteral("BEMERKZEIL"), surname == QStringLiteral("Weiß") ? QString()
                                                                                          : QStringLiteral("  Lob für ") + surname + QStringLiteral("\r\nzweite Zeile"));
            file.FIELDPUT(QStringLiteral("AGZEIL"), QStringLiteral("Theater-AG"));
        }
        // A pupil the candidates file does not know.
        EXPECT_TRUE(file.APPEND());
        file.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9a"));
        file.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Fremd"));
        file.FIELDPUT(QStringLiteral("VORNAME_S"), QStringLiteral("Fritz"));
        // The file is closed before VERBALTEXTE reads it, so the edits are in place and the table
        // is free.
        file.CLOSE();
    }
    // The export above has already filled these records; the exact comparisons below need them to
    // hold the import alone.
    mUi.messages.clear();
    mUi.progressCaptions.clear();
    mChoices.captions.clear();
    // The first flag selects the remarks in BEMERKZEIL. The other two stay off, so the AGZEIL
    // texts just written must be ignored.
    mChoices.texts = {true, false, false};
    mChoices.klasse = QStringLiteral("9a.dbf");
    transfer::VERBALTEXTE(mData.path());

    EXPECT_EQ(mChoices.captions, QStringList{QStringLiteral("Klassendatei wählen")});
    EXPECT_EQ(mChoices.offered, QStringList{QStringLiteral("9a.dbf")});
    // The class as the file stores it, a blank and the kind.
    EXPECT_EQ(mUi.progressCaptions, QStringList{QStringLiteral("9a").leftJustified(14) + QStringLiteral(" Bemerkungen")});
    EXPECT_FALSE(mUi.progressOpen);
    ASSERT_GE(mUi.messages.size(), 2);
    // The unknown pupil is reported and the import still runs to its end, so this message stands
    // just before the closing one.
    EXPECT_EQ(mUi.messages[mUi.messages.size() - 2].text, QStringLiteral("Schüler Fremd, Fritz wurde nicht gefunden!"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Texte wurden eingelesen!"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));

    EXPECT_EQ(text(1, "BEMERKZEIL"), QString());                                   // Weiß: emptied
    EXPECT_EQ(text(3, "BEMERKZEIL"), QStringLiteral("Lob für Özdemir\r\nzweite Zeile"));
    EXPECT_EQ(text(8, "BEMERKZEIL"), QStringLiteral("Lob für ") + kLongSurname + QStringLiteral("\r\nzweite Zeile"));
    EXPECT_EQ(text(2, "BEMERKZEIL"), QStringLiteral("alte Bemerkung"));             // 9b untouched
    EXPECT_EQ(text(3, "AGZEIL"), QString());                                       // a kind not chosen stays
}

TEST_F(ClassFiles, TextRefusals)
{
    // Nothing ticked: no medium is asked for.
    mChoices.texts = {};
    int asked = 0;
    // Replaces the fixture's chooser with one that counts its calls but still picks the first
    // medium.
    domain::setMediumChooser([&](const QStringList &offered) {
        ++asked;
        return std::optional<QString>(offered.value(0));
    });
    transfer::VERBALTEXTE(mData.path());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es wurden keine Texte ausgewählt."));

    // No class files on the medium.
    mChoices.texts = {false, true, true};
    // Nothing has been exported in this test yet, so the class folder holds no files.
    transfer::VERBALTEXTE(mData.path());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Info"));
    EXPECT_EQ(mUi.messages.last().text,
              QStringLiteral("Es sind keine Klassendaten auf dem\r\nSpeichermedium ") + mStick.path() + QStringLiteral(" vorhanden."));

    // A class file without its memo file.
    writeClass("9b");
    // The table itself stays, so the file can still be chosen and the refusal comes from the
    // absent memo file.
    QFile::remove(classFolder() + QStringLiteral("/9b.fpt"));
    mChoices.klasse = QStringLiteral("9b.dbf");
    transfer::VERBALTEXTE(mData.path());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Auf dem Speichermedium ") + mStick.path()
                                            + QStringLiteral(" befinden sich keine\r\nDaten aus RA-ZEDAZAZ!"));

    // A class the candidates file does not hold, and a file lacking a text field.
    QDir(classFolder()).removeRecursively();
    QDir().mkpath(classFolder());
    // The table has AGZEIL and PRO_VERBAL but no BEMERKZEIL. With the second and third kinds
    // chosen the fields suffice and the unknown class is refused; with the first kind chosen the
    // absent field is reported instead.
    ASSERT_TRUE(dbf::DBCREATE(classFolder() + QStringLiteral("/7z.dbf"),
                               {{QStringLiteral("KLASSE"), 'C', 14, 0}, {QStringLiteral("ZUNAME_S"), 'C', 30, 0},
                                {QStringLiteral("VORNAME_S"), 'C', 30, 0}, {QStringLiteral("AGZEIL"), 'M', 10, 0},
                                {QStringLiteral("PRO_VERBAL"), 'M', 10, 0}}).ok());
    {
        dbf::DBSERVER file(classFolder() + QStringLiteral("/7z.dbf"), false);
        EXPECT_TRUE(file.APPEND());
        file.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("7z"));
        file.CLOSE();
    }
    mChoices.klasse = QStringLiteral("7z.dbf");
    transfer::VERBALTEXTE(mData.path());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Klasse 7z in QV-Prüf-HS nicht vorhanden"));
    mChoices.texts = {true, false, false};
    transfer::VERBALTEXTE(mData.path());
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("fehlt das Feld BEMERKZEIL")));
    // SetUp leaves AGZEIL empty, so it must still be empty after all these refusals.
    EXPECT_EQ(text(3, "AGZEIL"), QString());
}

TEST_F(ClassFiles, KilldateiDeletesAClassFileWholeAndRefusesTheDataFolder)
{
    writeClass("9a");
    // An empty index file with its name in capitals stands beside 9a.dbf. Deleting the class has
    // to find it although the case differs.
    QFile cdx(classFolder() + QStringLiteral("/9A.CDX"));
    ASSERT_TRUE(cdx.open(QIODevice::WriteOnly));
    cdx.close();
    const QString classTable = classFolder() + QStringLiteral("/9a.dbf");

    mChoices.file = classTable;
    mUi.answers = {UserInterface::Answer::No};
    transfer::KILLDATEI(mData.path());
    EXPECT_EQ(mChoices.startFolder, classFolder());
    EXPECT_EQ(mChoices.captions.last(), QStringLiteral("Klassendatei löschen"));
    ASSERT_GE(mUi.messages.size(), 2);
    // The question comes second to last and the outcome last; both show the path in capitals
    // although the file's real name is in lower case.
    EXPECT_EQ(mUi.messages[mUi.messages.size() - 2].text,
              QStringLiteral("Soll die Klassendatei ") + classTable.toUpper() + QStringLiteral("\r\ntatsächlich gelöscht werden?"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Datei ") + classTable.toUpper() + QStringLiteral(" wurde NICHT gelöscht!"));
    // After No the table, the memo file and the index file are all still there.
    EXPECT_EQ(classFolderFiles().size(), 3);

    mUi.answers = {UserInterface::Answer::Yes};
    transfer::KILLDATEI(mData.path());
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Die Datei ") + classTable.toUpper() + QStringLiteral(" wurde gelöscht!"));
    EXPECT_TRUE(classFolderFiles().isEmpty());

    // The candidates file is never offered up.
    mChoices.file = candidates();
    // Yes is ready on purpose: if the question were asked, the file would be deleted, so its
    // survival must come from the refusal.
    mUi.answers = {UserInterface::Answer::Yes};
    mUi.messages.clear();
    transfer::KILLDATEI(mData.path());
    // A single message means that the refusal came without the question being put first.
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.endsWith(QStringLiteral(" gehört zum Datenverzeichnis und wird nicht gelöscht.")));
    EXPECT_TRUE(QFile::exists(candidates()));
    EXPECT_TRUE(QFile::exists(mData.filePath(QStringLiteral("QVPW_HS.cdx"))));
}

} // namespace
