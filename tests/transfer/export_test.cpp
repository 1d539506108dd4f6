// The export archive for the certificate program. The expectations here are
// written down by hand from the certificate program's table layouts, not
// taken from the program's own layout tables, so that a changed width, key
// or id fails; the tables are read back with python3-dbf and the archive
// with python's zipfile, programs that share no code with ours.
#include "base/installation.h"
#include "data/schemaregistry.h"
#include "platform/system/drives.h"
#include "platform/system/mounttable.h"
#include "sticktable.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/fieldcodec.h"
#include "recordinguserinterface.h"
#include "transfer/exportlayout.h"
#include "transfer/exportqvzeugnis.h"
#include "folderchecksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace {

// Written to QVStart.ini by the fixture and given to Python to open the archive. The tests also
// search the messages for it, since it must not be shown to the user.
const QString kPassword = QStringLiteral("Pruef-Export-16x");
const QString kArchive = QStringLiteral("QVExport_Pruef_HS.zip");

using testfixtures::StickTable;

using testfixtures::checksums;

// A file that cannot be opened reads as empty. expectHeader turns that into a failure by asking
// for more than 32 bytes first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Python {
    // Stays -1 when the interpreter cannot be started, runs out of time or crashes, so one
    // comparison with 0 covers all of these.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The script is passed with -c, so the arguments after it appear in the script as sys.argv[1]
// onwards.
Python python(const QString &script, const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    Python result;
    // Also false when the process never started. After the kill the second wait lets the process
    // end before the QProcess object is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // After a crash the exit code has no meaning and could be 0, so it is replaced by -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// One candidate of the fixture class.
struct Pupil {
    const char *type;
    // Only a pointer is kept, as with the other const char members: whoever builds the name or
    // code must keep it alive until writeCandidates has run.
    const char *barcode;
    // Also supplies the class name and the day of birth in writeCandidates, so it has to be a
    // valid day in March: 12 gives class 912 and 2010-03-12.
    int classId;
    const char *surname;
    const char *firstName;
    const char *sex;
    // Without a value the field is not written at all and stays blank in the table, which is a
    // different case from false. The average below works the same way.
    std::optional<bool> passed;
    std::optional<double> average;
    QMap<QString, QString> marks; // whole-mark field -> stored text
    QString remarks, activities, projectText, topic1, topic2, certificate;
    // PROFIL arrives in the export's WAHLPF, while PROFFACH arrives in the export's PROFIL. The
    // third pupil has a different value in each, so a mix-up shows.
    const char *elective = "";      // PROFIL
    const char *profileSubject = ""; // PROFFACH
    const char *level = "";
    // Goes to NOQV. A single candidate with this set stops the whole export.
    bool handEntered = false;
};

// A candidate with no texts and no electives.
Pupil pupil(const char *type, const char *barcode, int classId, const char *surname, const char *firstName,
            const char *sex, std::optional<bool> passed, std::optional<double> average, QMap<QString, QString> marks,
            const QString &remarks = QString())
{
    Pupil p;
    p.type = type;
    p.barcode = barcode;
    p.classId = classId;
    p.surname = surname;
    p.firstName = firstName;
    p.sex = sex;
    p.passed = passed;
    p.average = average;
    p.marks = std::move(marks);
    p.remarks = remarks;
    return p;
}

QList<Pupil> fixtureClass()
{
    // Five of the seven are exported: types 2, 3 and 7. Type 1 and the blank type must be left out
    // although their other fields are filled. The two Ozans share class 11, so their first names
    // decide the order, and Weiß and Özdemir test the umlaut order. Marks of "0" and " 0" must
    // arrive blank, and the topics carry outer blanks that must be cut.
    return {
        {"2", "10000001", 12, "Weiß", "Jörg", "m", true, 2.5,
         {{"HDEUTSCH", "2"}, {"HMATHE", "0"}, {"HRELIGION", " 0"}, {"HINF", "5"}, {"HTE", "3"}, {"HGES", "4"},
          {"HFRZ", "1"}, {"HPRO", "2"}, {"HETHIK", "6"}},
         QStringLiteral("Erste Zeile\r\nÄrger über Öl und Maß"), QString(), QStringLiteral("sehr gut"),
         QStringLiteral("Thema A  "), QString(), QString(), "Technik", "", "M", false},
        {"3", "10000002", 11, "Ozan", "Zeynep", "w", false, 2.4,
         {{"HGES", "4"}, {"HMUS", "1"}, {"HPRO", "2"}, {"HINF", "3"}, {"HGEO", "5"}, {"HFRZ", "2"}},
         QString(), QStringLiteral("Schulchor"), QStringLiteral("ordentlich"), QStringLiteral("Brücken"),
         QStringLiteral("  Türme"), QString(), "AES", "", "E", false},
        {"7", "10000003", 12, "Özdemir", "Ali", "m", true, 0.4,
         {{"HPROF", "2"}, {"HINF", "1"}, {"HETHIK", "3"}, {"HGEO", "4"}, {"HTE", "2"}, {"HAES", " 0"}},
         QStringLiteral("Bemerkung"), QStringLiteral("AG Robotik"), QStringLiteral("Projekt\r\nzweiteilig"), QString(),
         QString(), QStringLiteral("Zertifikat\r\nzweite Zeile"), "Französisch", "Technik", "G", false},
        pupil("1", "10000004", 12, "Anders", "Anna", "w", true, 1.0, {{"HDEUTSCH", "1"}}, QStringLiteral("nie exportiert")),
        pupil("", "10000005", 12, "Leer", "Lars", "m", true, 1.0, {}),
        pupil("2", "10000006", 12, "Adler", "Zoe", "w", std::nullopt, std::nullopt, {{"HDEUTSCH", "5"}}),
        pupil("7", "10000007", 11, "Ozan", "Ada", "w", false, 9.4, {{"HMATHE", "6"}}),
    };
}

// Gives each test four temporary folders, for the data, the program with its ini file, the stick
// and the machine, and replaces the user by recorded answers. Tests change the candidates, the
// answers, the mount data or the fault hook and then call run or writeTables.
class CertificateExport : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid() && mProgram.isValid() && mStick.isValid() && mMachine.isValid());
        writeInstallation(true);
        // Takes the place of the dialog: it picks the first medium offered, or nothing when
        // mChooseNothing is set, which stands for the user closing the dialog.
        domain::setMediumChooser([this](const QStringList &offered) {
            ++mChooserCalls;
            return mChooseNothing ? std::nullopt : std::optional<QString>(offered.value(0));
        });
        ASSERT_NO_FATAL_FAILURE(writeCandidates(fixtureClass()));
        // One Yes is enough for the opening question. A test in which the stick already holds an
        // archive needs a second one for the question about overwriting.
        mUi.answers = {UserInterface::Answer::Yes};
    }
    void TearDown() override
    {
        // The chooser holds a pointer to this fixture and is set outside it, so it has to be
        // cleared before the fixture is destroyed. The program folder and the fault hook are reset
        // so that they do not reach the next test.
        domain::setMediumChooser({});
        installation::setProgramFolder(QString());
        transfer::setExportFaultHook({});
    }
    // With false, the ini file exists but has no ZipPasswortExport entry, which is the state the
    // case without a password needs.
    void writeInstallation(bool withPassword)
    {
        QFile ini(mProgram.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Installation]\r\n");
        if (withPassword)
            ini.write("ZipPasswortExport=" + kPassword.toLatin1() + "\r\n");
        ini.close();
        installation::setProgramFolder(mProgram.path());
    }
    // Builds the candidates file anew on each call, so a test may call it again to replace the
    // class. The assertions only leave this method or the lambda, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void writeCandidates(const QList<Pupil> &pupils)
    {
        const QString path = mData.filePath(QStringLiteral("QVPW_HS.dbf"));
        QFile::remove(path);
        // The memo file goes together with its table, so that no texts of the earlier class stay
        // beside the new records.
        QFile::remove(mData.filePath(QStringLiteral("QVPW_HS.fpt")));
        ASSERT_TRUE(dbf::DBCREATE(path, data::qvpwHsSchema().structure()).ok());
        dbf::DBSERVER server(path, false);
        ASSERT_TRUE(server.USED());
        for (const Pupil &p : pupils) {
            ASSERT_TRUE(server.APPEND());
            auto put = [&](const char *field, const QVariant &value) {
                // An invalid result from FIELDPUT counts as a failure only if the value passed in
                // was valid itself. The assertion ends the lambda, not the method, so the fields
                // after it are still written.
                ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), value).isValid() || !value.isValid()) << field;
            };
            put("SCHULART", QString::fromLatin1(p.type));
            put("BARCODE", QString::fromLatin1(p.barcode));
            put("ID_KLASSE", p.classId);
            put("KLASSE", QStringLiteral("9%1").arg(p.classId));
            put("ZUNAME_S", QString::fromUtf8(p.surname));
            put("VORNAME_S", QString::fromUtf8(p.firstName));
            put("GESCHLECHT", QString::fromLatin1(p.sex));
            put("GEB_DATUM", QDate(2010, 3, p.classId));
            put("GEBURTSORT", QStringLiteral("Göppingen"));
            put("SPRACHE1", QStringLiteral("Englisch"));
            put("SPRACHE2", QStringLiteral("Französisch"));
            put("SPRACHE3", QString());
            put("NIVEAU", QString::fromLatin1(p.level));
            put("PROFIL", QString::fromUtf8(p.elective));
            put("PROFFACH", QString::fromUtf8(p.profileSubject));
            if (p.passed)
                put("BESTANDEN", *p.passed);
            if (p.average)
                put("DUGL", *p.average);
            // Marks are stored as text exactly as given, including a leading blank as in " 0",
            // because the export has to recognise that form too.
            for (auto it = p.marks.begin(); it != p.marks.end(); ++it)
                ASSERT_TRUE(server.FIELDPUT(it.key(), it.value()).isValid());
            put("BEMERKZEIL", p.remarks);
            put("AGZEIL", p.activities);
            put("PRO_VERBAL", p.projectText);
            put("THEMA1", p.topic1);
            put("THEMA2", p.topic2);
            put("ZERTIFIKAT", p.certificate);
            put("NOQV", p.handEntered);
        }
        // A deleted candidate is no candidate.
        ASSERT_TRUE(server.APPEND());
        // The type is one that is exported and the barcode is filled, so only the deletion mark
        // can keep this record out.
        server.FIELDPUT(QStringLiteral("SCHULART"), QStringLiteral("2"));
        server.FIELDPUT(QStringLiteral("BARCODE"), QStringLiteral("19999999"));
        ASSERT_TRUE(server.DELETE());
        ASSERT_TRUE(server.CLOSE());
    }
    QString exportFolder() const { return mMachine.filePath(QStringLiteral("Export")); }
    QString exported(const QString &name) const { return QDir(exportFolder()).filePath(name); }
    // The copy lies in a subfolder of the stick, while the original stays directly in the data
    // folder. Several tests compare the two byte for byte.
    QString stickArchive() const { return mStick.filePath(QStringLiteral("QV-Export/ZODidar_OD/") + kArchive); }
    QString dataArchive() const { return mData.filePath(kArchive); }
    transfer::ExportOutcome run() { return transfer::EXPORT_QVZEUGNIS(mData.path(), mMachine.path()); }
    void writeTables()
    {
        QDir().mkpath(exportFolder());
        transfer::ExportCounts counts;
        // An empty optional means success; otherwise it holds the reason, which is printed.
        const std::optional<QString> reason = transfer::writeExportTables(mData.path(), exportFolder(), &counts);
        ASSERT_FALSE(reason) << reason->toStdString();
        EXPECT_EQ(counts.candidates, 5);
        // One term for each exported candidate in file order. Types 2 and 3 get four text rows and
        // type 7 gets five, together 22, whether or not the texts have content.
        EXPECT_EQ(counts.texts, 4 + 4 + 5 + 4 + 5);
    }
    QStringList said() const
    {
        QStringList texts;
        for (const auto &m : mUi.messages)
            texts.append(m.title + QStringLiteral(": ") + m.text);
        return texts;
    }

    QTemporaryDir mData, mProgram, mStick, mMachine;
    // Takes the path of mStick when it is constructed, so it must stay declared after mStick.
    StickTable mMounts{mStick.path()};
    RecordingUserInterface mUi;
    int mChooserCalls = 0;
    bool mChooseNothing = false;
};

// --- the table layouts, byte for byte

struct Field {
    const char *name;
    char type;
    int width;
    int decimals;
};

QList<Field> expectedCandidateFields()
{
    // These 15 fields, the 50 NOTE fields and the 19 behind them make the 84 that the layout test
    // counts. The order matters, since expectHeader compares position by position.
    QList<Field> fields = {
        {"BARCODE", 'C', 8, 0},     {"ZUNAME_S", 'C', 50, 0},    {"VORNAME_S", 'C', 100, 0},
        {"GESCHLECHT", 'C', 1, 0},  {"ID_KLASSE", 'N', 8, 0},    {"GEB_DATUM", 'D', 8, 0},
        {"GEBURTSORT", 'C', 100, 0}, {"GEBURTSLAN", 'C', 100, 0}, {"STAATSANGE", 'C', 100, 0},
        {"BEKENNTNIS", 'C', 30, 0}, {"RELUNTER", 'C', 20, 0},    {"SCHNITT", 'N', 5, 2},
        {"LOB", 'L', 1, 0},         {"PREIS", 'L', 1, 0},        {"ETHIK", 'L', 1, 0},
    };
    // Field keeps only a pointer to its name. The names made here are therefore static, so that
    // they are still there when the returned list is used.
    static const QList<QByteArray> notes = [] {
        QList<QByteArray> names;
        for (int i = 1; i <= 50; ++i)
            names.append(QByteArray("NOTE") + (i < 10 ? "0" : "") + QByteArray::number(i));
        return names;
    }();
    for (const QByteArray &n : notes)
        fields.append({n.constData(), 'C', 4, 0});
    fields += QList<Field>{
        {"GESPRAECH", 'L', 1, 0},  {"SPRACHE1", 'C', 20, 0},   {"SPRACHE2", 'C', 20, 0}, {"SPRACHE3", 'C', 20, 0},
        {"SPRACHE4", 'C', 20, 0},  {"BESTE_MSG", 'C', 15, 0},  {"PROJEKTDEZ", 'N', 3, 1}, {"SCHNITT_HS", 'N', 3, 1},
        {"RELU_ART", 'N', 1, 0},   {"SF_PAR16", 'L', 1, 0},    {"PRAESDEZ", 'N', 3, 1},  {"ID_FORM", 'N', 8, 0},
        {"GMS_DATEN", 'C', 50, 0}, {"RELIGION_U", 'C', 80, 0}, {"WAHLPF", 'C', 80, 0},   {"PROFIL", 'C', 80, 0},
        {"Z_DATUM", 'D', 8, 0},    {"GMS_ELT_N", 'N', 1, 0},   {"NIVEAU", 'C', 1, 0},
    };
    return fields;
}

// The memo field INHALT takes 10 bytes in the record; the text itself lies in the .fpt file. With
// the deletion byte a record has 1 + 8 + 8 + 10 + 8 + 1 + 3 = 39 bytes.
const QList<Field> kTextFields = {{"BARCODE", 'C', 8, 0}, {"ID_FACH", 'N', 8, 0}, {"INHALT", 'M', 10, 0},
                                  {"FACH_NR", 'N', 8, 0}, {"NIVEAU", 'C', 1, 0},  {"NOTE", 'C', 3, 0}};

// Reads the header of a table file without our engine.
void expectHeader(const QString &path, unsigned char version, const QList<Field> &expected)
{
    const QByteArray bytes = readAll(path);
    ASSERT_GT(bytes.size(), 32) << path.toStdString();
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), version);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]) & 1, 1) << "the compound index opens with the table";
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x03) << "Windows-1252";
    // Both lengths are two bytes with the low one first. The casts to unsigned keep a byte above
    // 127 from becoming negative where char is signed.
    const int headerLength = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const int recordLength = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    QList<Field> found;
    QList<QByteArray> names;
    // Starts at 1 for the deletion mark in front of each record, which no field descriptor
    // mentions.
    int width = 1;
    // Descriptors of 32 bytes follow the 32 bytes of the header until a 0x0D. The names are
    // collected in a pass of their own because Field only points to them: the list must own the
    // bytes until the comparison is over.
    for (int at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0d'; at += 32)
        names.append(QByteArray(bytes.constData() + at, 11).left(int(qstrnlen(bytes.constData() + at, 11))));
    int i = 0;
    for (int at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0d'; at += 32, ++i) {
        found.append({names[i].constData(), bytes[at + 11], static_cast<unsigned char>(bytes[at + 16]),
                      static_cast<unsigned char>(bytes[at + 17])});
        width += static_cast<unsigned char>(bytes[at + 16]);
    }
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(QByteArray(found[k].name), QByteArray(expected[k].name)) << "field " << k + 1;
        EXPECT_EQ(found[k].type, expected[k].type);
        EXPECT_EQ(found[k].width, expected[k].width);
        EXPECT_EQ(found[k].decimals, expected[k].decimals);
    }
    EXPECT_EQ(recordLength, width);
    // A lower limit only, since a header may be longer than its descriptors need. For 84 fields it
    // is 32 + 2688 + 1 = 2721 bytes.
    EXPECT_LE(32 + 32 * expected.size() + 1, headerLength);
}

TEST_F(CertificateExport, TablesHaveTheCertificateProgramsFieldsInOrder)
{
    // Leftovers of an earlier run: an index without its table, a memo file
    // in another letter case. Neither may pass into the new tables.
    QDir().mkpath(exportFolder());
    // The second name differs from VERBAL_Za_RI.fpt only in letter case, so on a file system that
    // minds case it would stay beside the new file. The exact list of files below would then fail.
    for (const char *name : {"SCHUELER_Za_RI.cdx", "verbal_za_ri.FPT"}) {
        QFile leftover(exported(QString::fromLatin1(name)));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write(QByteArray(2048, '\x7f'));
    }
    ASSERT_NO_FATAL_FAILURE(writeTables());
    const QStringList files = QDir(exportFolder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"SCHUELER_Za_RI.cdx", "SCHUELER_Za_RI.dbf", "VERBAL_Za_RI.cdx", "VERBAL_Za_RI.dbf",
                                  "VERBAL_Za_RI.fpt"}));
    const QList<Field> candidates = expectedCandidateFields();
    ASSERT_EQ(candidates.size(), 84);
    expectHeader(exported(QStringLiteral("SCHUELER_Za_RI.dbf")), 0x03, candidates);
    expectHeader(exported(QStringLiteral("VERBAL_Za_RI.dbf")), 0xF5, kTextFields);
}

struct Tag {
    const char *name;
    const char *key;
};

// The order is part of the expectation: entry i must have order number i + 1. Blanks and letter
// case in the key texts count too, as they are compared byte for byte. KLASSENAME and BESTAND2
// sort alike despite their different spelling, as do KLASSE_SEX and BESTAND1.
const QList<Tag> kCandidateTags = {
    {"KLASSENAME", "Str( ID_KLASSE  ,8 , 0 ) + ZUNAME_S + VORNAME_S"},
    {"KLASSE_SEX", "Str( Id_Klasse ,8 , 0 ) +GESCHLECHT + ZUNAME_S + VORNAME_S"},
    {"BESTAND1", "str(ID_Klasse,8,0)+geschlecht+zuname_s+vorname_s"},
    {"BESTAND2", "str(ID_Klasse,8,0)+zuname_s+vorname_s"},
    {"BARCODE", "BARCODE"},
};


// The tags of a compound index file as the file holds them, read without our
// engine: the tag directory (a compact leaf at the file's start) gives each
// tag's name and the offset of its header, whose expression pool holds the
// key text.
struct StoredTag {
    QByteArray name;
    QByteArray key;
};

// Reads a number stored low byte first, starting from its highest byte: for 34 12 the value goes
// from 0x12 to 0x1234. The caller must make sure that all the bytes lie inside the array.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Walks the one directory leaf and follows each entry to the header of its tag. A file that is too
// short or has another structure gives an empty list, which the callers catch by comparing the
// number of tags.
QList<StoredTag> storedTags(const QByteArray &cdx)
{
    QList<StoredTag> tags;
    if (cdx.size() < 1024)
        return tags;
    const int keyLength = int(le(cdx, 12, 2));
    const qsizetype root = le(cdx, 0, 4);
    if (root + 512 > cdx.size())
        return tags;
    const QByteArray node = cdx.mid(root, 512);
    if ((le(node, 0, 2) & 2) == 0)
        return tags; // more than one directory node: not expected for five tags
    const int count = int(le(node, 2, 2));
    // The node itself says how many bits of an entry hold the offset, the count of repeated
    // characters and the count of trailing blanks, so these widths are read and not assumed.
    const quint32 recordMask = le(node, 14, 4);
    const int recordBits = static_cast<unsigned char>(node[20]);
    const int duplicateBits = static_cast<unsigned char>(node[21]);
    const int entryBytes = static_cast<unsigned char>(node[23]);
    const quint32 duplicateMask = static_cast<unsigned char>(node[18]);
    const quint32 trailMask = static_cast<unsigned char>(node[19]);
    // Entries grow from the front of the node and key texts from its end towards the front, so the
    // first key ends at byte 512 and each later one ends where the one before it begins.
    qsizetype keyEnd = 512;
    QByteArray previous;
    for (int i = 0; i < count; ++i) {
        quint64 info = 0;
        // Joins the bytes of the entry, low byte first, into one number. The offset sits in the
        // lowest bits, then the repeated characters, then the trailing blanks.
        for (int b = entryBytes - 1; b >= 0; --b)
            info = (info << 8) | static_cast<unsigned char>(node[24 + i * entryBytes + b]);
        const quint32 offset = quint32(info) & recordMask;
        const int duplicates = int((info >> recordBits) & duplicateMask);
        const int trailing = int((info >> (recordBits + duplicateBits)) & trailMask);
        // Only the characters that differ from the previous key are stored. With a key length of
        // 10, BESTAND2 after BESTAND1 repeats 7 characters and ends in 2 blanks, so 10 - 7 - 2 = 1
        // character is stored, the "2".
        const int stored = keyLength - duplicates - trailing;
        keyEnd -= stored;
        const QByteArray key = previous.left(duplicates) + node.mid(keyEnd, stored);
        // The blanks go back on because the next entry counts its repeated characters against the
        // full-length key.
        previous = key + QByteArray(trailing, ' ');
        // The key text begins 512 bytes behind the start of the tag's header and ends at the first
        // NUL, where it is cut off.
        QByteArray expression = cdx.mid(qsizetype(offset) + 512, 512);
        expression.truncate(qsizetype(qstrnlen(expression.constData(), 512)));
        tags.append({key.trimmed(), expression});
    }
    return tags;
}

// German order of Windows-1252 bytes: by code, each umlaut (and ß) right
// after its base letter.
int weight(unsigned char c)
{
    // Doubling the codes leaves an odd number free behind each letter. O is 158, Ö 159 and P 160,
    // so Özdemir sorts after Adler and before Weiß, although the byte 0xD6 lies above all the
    // plain letters.
    switch (c) {
    case 0xC4: return 2 * 'A' + 1;
    case 0xD6: return 2 * 'O' + 1;
    case 0xDC: return 2 * 'U' + 1;
    case 0xE4: return 2 * 'a' + 1;
    case 0xF6: return 2 * 'o' + 1;
    case 0xDF: return 2 * 's' + 1;
    case 0xFC: return 2 * 'u' + 1;
    default: return 2 * c;
    }
}

// Compares weights byte by byte; if one key is the beginning of the other, the shorter comes
// first. The tests use it to work out the order on their own and then hold the index walk against
// it.
bool germanLess(const QByteArray &a, const QByteArray &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return weight(static_cast<unsigned char>(x)) < weight(static_cast<unsigned char>(y));
    });
}

// Checks the index in two ways: the key texts through storedTags, straight from the bytes, and the
// order of the rows by sorting them here and comparing with the engine's walk. A wrong text and a
// wrong order thus fail separately.
TEST_F(CertificateExport, TagsCarryTheKeyTextsAndWalkInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(writeTables());
    const QByteArray cdx = readAll(exported(QStringLiteral("SCHUELER_Za_RI.cdx")));
    dbf::DBSERVER table(exported(QStringLiteral("SCHUELER_Za_RI.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    EXPECT_TRUE(table.CHECKINDEX());
    // The file's tag directory names the five tags, each with its key text
    // byte for byte (the directory keeps them sorted by name).
    QList<StoredTag> stored = storedTags(cdx);
    ASSERT_EQ(stored.size(), kCandidateTags.size());
    for (const Tag &tag : kCandidateTags) {
        // Looked up by name because the directory is alphabetical: KLASSENAME is the fourth entry
        // there but has order number 1.
        const auto found = std::find_if(stored.begin(), stored.end(), [&](const StoredTag &s) { return s.name == tag.name; });
        ASSERT_NE(found, stored.end()) << tag.name;
        EXPECT_EQ(found->key, QByteArray(tag.key)) << tag.name;
    }
    for (qsizetype i = 0; i < kCandidateTags.size(); ++i) {
        const Tag &tag = kCandidateTags[i];
        SCOPED_TRACE(tag.name);
        EXPECT_EQ(table.ORDERINFO(dbf::DBOI_EXPRESSION, QString::fromLatin1(tag.name)).toString(),
                  QString::fromLatin1(tag.key));
        EXPECT_EQ(table.ORDERINFO(dbf::DBOI_NUMBER, QString::fromLatin1(tag.name)).toInt(), i + 1);
        EXPECT_FALSE(table.ORDERISUNIQUE(QString::fromLatin1(tag.name)));
        EXPECT_FALSE(table.ORDERDESCEND(QString::fromLatin1(tag.name)));
    }
    // There are five tags, so selecting a sixth has to fail, which shows that no extra one was
    // created.
    EXPECT_FALSE(table.SETORDER(6));

    // The rows' raw bytes give the keys: STR(ID_KLASSE,8,0) and the padded fields.
    struct Row {
        quint32 recno;
        QByteArray id, sex, surname, firstName, barcode;
    };
    QList<Row> rows;
    for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP()) {
        auto raw = [&](const char *field) {
            // Turned back into Windows-1252 bytes, which is what germanLess weighs. The padding is
            // left on, since the index keys contain the fields at full width.
            return dbf::fieldcodec::toCodePage(table.FIELDGET(QString::fromLatin1(field)).toString());
        };
        rows.append({table.RECNO(),
                     QByteArray::number(table.FIELDGET(QStringLiteral("ID_KLASSE")).toInt()).rightJustified(8, ' '),
                     raw("GESCHLECHT"), raw("ZUNAME_S"), raw("VORNAME_S"), raw("BARCODE")});
    }
    ASSERT_EQ(rows.size(), 5);
    // Each entry computes the key of the tag at the same position in kCandidateTags, so the two
    // lists have to be changed together.
    const QList<std::function<QByteArray(const Row &)>> keys = {
        [](const Row &r) { return r.id + r.surname + r.firstName; },
        [](const Row &r) { return r.id + r.sex + r.surname + r.firstName; },
        [](const Row &r) { return r.id + r.sex + r.surname + r.firstName; },
        [](const Row &r) { return r.id + r.surname + r.firstName; },
        [](const Row &r) { return r.barcode; },
    };
    for (qsizetype i = 0; i < kCandidateTags.size(); ++i) {
        SCOPED_TRACE(kCandidateTags[i].name);
        QList<Row> sorted = rows;
        // The sorting works on a copy, so each tag starts from the same rows and not from the
        // result of the tag before it.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const Row &a, const Row &b) { return germanLess(keys[i](a), keys[i](b)); });
        QList<quint32> expected, walked;
        for (const Row &r : sorted)
            expected.append(r.recno);
        ASSERT_TRUE(table.SETORDER(QString::fromLatin1(kCandidateTags[i].name)));
        for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP())
            walked.append(table.RECNO());
        EXPECT_EQ(walked, expected);
    }
    // The class walk: Ozan Ada and Ozan Zeynep of class 11, then Adler, Özdemir, Weiß of class 12.
    ASSERT_TRUE(table.SETORDER(QStringLiteral("KLASSENAME")));
    QStringList names;
    for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP())
        names.append(table.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed() + QLatin1Char(' ')
                     + table.FIELDGET(QStringLiteral("VORNAME_S")).toString().trimmed());
    EXPECT_EQ(names, (QStringList{"Ozan Ada", "Ozan Zeynep", "Adler Zoe", "Özdemir Ali", "Weiß Jörg"}));

    const QByteArray verbalCdx = readAll(exported(QStringLiteral("VERBAL_Za_RI.cdx")));
    const QList<StoredTag> verbalTags = storedTags(verbalCdx);
    ASSERT_EQ(verbalTags.size(), 1);
    EXPECT_EQ(verbalTags[0].name, QByteArray("BARCODE"));
    EXPECT_EQ(verbalTags[0].key, QByteArray("BARCODE+str(Fach_Nr,8,0)"));
    dbf::DBSERVER texts(exported(QStringLiteral("VERBAL_Za_RI.dbf")), true, true);
    ASSERT_TRUE(texts.USED());
    EXPECT_TRUE(texts.CHECKINDEX());
    EXPECT_EQ(texts.ORDERINFO(dbf::DBOI_EXPRESSION, QStringLiteral("BARCODE")).toString(),
              QStringLiteral("BARCODE+str(Fach_Nr,8,0)"));
    EXPECT_EQ(texts.ORDERINFO(dbf::DBOI_NUMBER, QStringLiteral("BARCODE")).toInt(), 1);
    EXPECT_FALSE(texts.SETORDER(2));
    // Rows of one key keep their record order.
    QList<std::pair<QByteArray, quint32>> textKeys;
    // Collected before the order is selected, so that the keys can be sorted independently of the
    // index being tested.
    for (bool ok = texts.GOTOP(); ok && !texts.ISEOF(); ok = texts.SKIP())
        textKeys.append({dbf::fieldcodec::toCodePage(texts.FIELDGET(QStringLiteral("BARCODE")).toString())
                             + QByteArray::number(texts.FIELDGET(QStringLiteral("FACH_NR")).toInt()).rightJustified(8, ' '),
                         texts.RECNO()});
    // The sort has to be stable because keys repeat here: barcode 10000003 has three texts at
    // position 0. These come before its positions 22 and 24, and among themselves they stay as
    // they were written.
    std::stable_sort(textKeys.begin(), textKeys.end(), [](const auto &a, const auto &b) { return germanLess(a.first, b.first); });
    QList<quint32> expectedTexts, walkedTexts;
    for (const auto &k : textKeys)
        expectedTexts.append(k.second);
    ASSERT_TRUE(texts.SETORDER(QStringLiteral("BARCODE")));
    for (bool ok = texts.GOTOP(); ok && !texts.ISEOF(); ok = texts.SKIP())
        walkedTexts.append(texts.RECNO());
    EXPECT_EQ(walkedTexts, expectedTexts);
}

TEST(CertificateExportTables, CreatedEmptyWithTheirTags)
{
    QTemporaryDir folder;
    // Both calls must return something that tests false to pass. They get the folder with its
    // closing slash.
    ASSERT_FALSE(transfer::CREATE_SCHUELER(folder.path() + QLatin1Char('/')));
    ASSERT_FALSE(transfer::CREATE_VERBAL(folder.path() + QLatin1Char('/')));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"SCHUELER_Za_RI.cdx", "SCHUELER_Za_RI.dbf", "VERBAL_Za_RI.cdx", "VERBAL_Za_RI.dbf",
                           "VERBAL_Za_RI.fpt"}));
    expectHeader(folder.filePath(QStringLiteral("SCHUELER_Za_RI.dbf")), 0x03, expectedCandidateFields());
    expectHeader(folder.filePath(QStringLiteral("VERBAL_Za_RI.dbf")), 0xF5, kTextFields);
    const QList<StoredTag> tags = storedTags(readAll(folder.filePath(QStringLiteral("SCHUELER_Za_RI.cdx"))));
    ASSERT_EQ(tags.size(), kCandidateTags.size());
    for (const Tag &tag : kCandidateTags) {
        const auto found = std::find_if(tags.begin(), tags.end(), [&](const StoredTag &s) { return s.name == tag.name; });
        ASSERT_NE(found, tags.end()) << tag.name;
        EXPECT_EQ(found->key, QByteArray(tag.key));
    }
    dbf::DBSERVER table(folder.filePath(QStringLiteral("SCHUELER_Za_RI.dbf")), true, true);
    ASSERT_TRUE(table.USED());
    // The fields and tags must already be complete without a single row, since here nothing is
    // written after the tables are created.
    EXPECT_EQ(table.RECCOUNT(), 0u);
    for (qsizetype i = 0; i < kCandidateTags.size(); ++i)
        EXPECT_EQ(table.ORDERINFO(dbf::DBOI_NUMBER, QString::fromLatin1(kCandidateTags[i].name)).toInt(), i + 1);
    const QList<StoredTag> textTags = storedTags(readAll(folder.filePath(QStringLiteral("VERBAL_Za_RI.cdx"))));
    ASSERT_EQ(textTags.size(), 1);
    EXPECT_EQ(textTags[0].key, QByteArray("BARCODE+str(Fach_Nr,8,0)"));
}

// --- the rows, read back by another program

const char *kDumpScript = R"PY(
import sys, json, datetime, dbf
def show(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, (datetime.date,)): return v.isoformat()
    if isinstance(v, float): return ('%g' % v)
    if isinstance(v, int): return str(v)
    return str(v)
out = []
for path in sys.argv[1:]:
    t = dbf.Table(path); t.open(dbf.READ_ONLY)
    rows = []
    for r in t:
        rows.append({n.upper(): show(r[n]) for n in t.field_names})
    out.append(rows)
    t.close()
print(json.dumps(out))
)PY";

// The dump script turns each value into text, so toString is enough. A field missing from the dump
// gives an empty string when looked up.
QMap<QString, QString> rowOf(const QJsonValue &value)
{
    QMap<QString, QString> row;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        row.insert(it.key(), it.value().toString());
    return row;
}

TEST_F(CertificateExport, RowsOfAllThreeSchoolTypesReadBackWithAnotherReader)
{
    ASSERT_NO_FATAL_FAILURE(writeTables());
    // Both tables go through one call and come back as two lists of rows in the order of the
    // arguments: candidates first, texts second.
    const Python dump = python(QString::fromLatin1(kDumpScript),
                               {exported(QStringLiteral("SCHUELER_Za_RI.dbf")), exported(QStringLiteral("VERBAL_Za_RI.dbf"))});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QJsonArray tables = QJsonDocument::fromJson(dump.out).array();
    ASSERT_EQ(tables.size(), 2);
    const QJsonArray candidates = tables[0].toArray();
    ASSERT_EQ(candidates.size(), 5);

    // Every NOTE field of every row: what is not named here must be empty.
    struct Expected {
        const char *barcode;
        QMap<QString, QString> fields;
        // Maps the number of a NOTE field to its expected mark. The loop below checks all 50
        // numbers, so a mark that lands in the wrong field fails twice: once where it is missing
        // and once where it should not be.
        QMap<int, QString> notes;
    };
    // The same subject goes to different fields by type: HGES goes to NOTE32 for type 2 but to
    // NOTE08 for type 3, where NOTE32 takes HGEO. The rounded average goes to NOTE49, NOTE43 or
    // NOTE25 for types 2, 3 and 7. ID_FORM is 73028 for a candidate who passed and 70495
    // otherwise, including Adler, whose result is blank.
    const QList<Expected> expected = {
        {"10000001",
         {{"ZUNAME_S", "Weiß"}, {"VORNAME_S", "Jörg"}, {"GESCHLECHT", "m"}, {"ID_KLASSE", "12"}, {"GEB_DATUM", "2010-03-12"},
          {"GEBURTSORT", "Göppingen"}, {"NIVEAU", "M"}, {"ID_FORM", "73028"}, {"SCHNITT_HS", "2.5"},
          {"SPRACHE1", "Englisch"}, {"SPRACHE2", "Französisch"}, {"SPRACHE3", ""}, {"WAHLPF", "Technik"},
          {"PROFIL", ""}, {"GMS_ELT_N", ""}},
         // HDEUTSCH 2, HMATHE "0" and HRELIGION " 0" blank, HINF 5, HTE 3, HGES 4, HFRZ 1, HPRO 2, HETHIK 6, average 3
         {{5, "2"}, {47, "5"}, {43, "3"}, {32, "4"}, {10, "1"}, {13, "2"}, {4, "6"}, {49, "3"}}},
        {"10000002",
         {{"ZUNAME_S", "Ozan"}, {"GESCHLECHT", "w"}, {"ID_KLASSE", "11"}, {"NIVEAU", "E"}, {"ID_FORM", "70495"},
          {"SCHNITT_HS", "2.4"}, {"WAHLPF", "AES"}, {"PROFIL", ""}, {"GMS_ELT_N", ""}},
         {{8, "4"}, {11, "1"}, {48, "2"}, {41, "3"}, {32, "5"}, {16, "2"}, {43, "2"}}},
        {"10000003",
         {{"ZUNAME_S", "Özdemir"}, {"ID_KLASSE", "12"}, {"NIVEAU", "G"}, {"ID_FORM", "73028"}, {"SCHNITT_HS", "0.4"},
          {"WAHLPF", "Französisch"}, {"PROFIL", "Technik"}, {"GMS_ELT_N", "1"}},
         // HINF is not exported for type 7; HAES " 0" and the average 0 arrive blank
         {{22, "2"}, {31, "3"}, {10, "4"}, {27, "2"}}},
        {"10000006",
         {{"ZUNAME_S", "Adler"}, {"ID_FORM", "70495"}, {"SCHNITT_HS", ""}, {"GMS_ELT_N", ""}},
         {{5, "5"}}},
        {"10000007",
         {{"ZUNAME_S", "Ozan"}, {"VORNAME_S", "Ada"}, {"ID_FORM", "70495"}, {"SCHNITT_HS", "9.4"}, {"GMS_ELT_N", "1"}},
         {{7, "6"}, {25, "9"}}},
    };
    ASSERT_EQ(candidates.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QMap<QString, QString> row = rowOf(candidates[i]);
        SCOPED_TRACE(expected[i].barcode);
        // Rows are matched by position, so this also fixes that the export keeps the order of the
        // candidates file.
        EXPECT_EQ(row.value("BARCODE"), QString::fromLatin1(expected[i].barcode));
        for (auto it = expected[i].fields.begin(); it != expected[i].fields.end(); ++it)
            EXPECT_EQ(row.value(it.key()).trimmed(), it.value()) << it.key().toStdString();
        for (int n = 1; n <= 50; ++n) {
            const QString name = QStringLiteral("NOTE%1").arg(n, 2, 10, QLatin1Char('0'));
            // The value of a number not listed is an empty string, so the fields without a mark
            // are required to be blank.
            EXPECT_EQ(row.value(name).trimmed(), expected[i].notes.value(n)) << name.toStdString();
        }
        for (const char *untouched : {"GEBURTSLAN", "STAATSANGE", "BEKENNTNIS", "RELUNTER", "SCHNITT", "SPRACHE4",
                                      "BESTE_MSG", "PROJEKTDEZ", "RELU_ART", "PRAESDEZ", "GMS_DATEN", "RELIGION_U", "Z_DATUM"})
            EXPECT_EQ(row.value(QString::fromLatin1(untouched)).trimmed(), QString()) << untouched;
        // Either blank or false will do, as the reader may show an unwritten flag as either; only
        // a true flag is an error.
        for (const char *flag : {"LOB", "PREIS", "ETHIK", "GESPRAECH", "SF_PAR16"})
            EXPECT_NE(row.value(QString::fromLatin1(flag)), QStringLiteral("T")) << flag;
    }

    // A whole mark keeps its stored text, padded to the field.
    dbf::DBSERVER table(exported(QStringLiteral("SCHUELER_Za_RI.dbf")), true, true);
    ASSERT_TRUE(table.GOTOP());
    // Read through the engine without trimming: the mark must stand at the left of the
    // four-character field, with the blanks behind it.
    EXPECT_EQ(table.FIELDGET(QStringLiteral("NOTE47")).toString(), QStringLiteral("5   "));
    EXPECT_EQ(table.FIELDGET(QStringLiteral("NOTE07")).toString(), QStringLiteral("    "));
    EXPECT_EQ(table.FIELDGET(QStringLiteral("NOTE49")).toString(), QStringLiteral("3   "));

    const QJsonArray texts = tables[1].toArray();
    struct Text {
        const char *barcode;
        int subject;
        int position;
        QString content;
    };
    // A row is expected for empty texts as well. The two topics share one row, each trimmed and
    // joined by a line break: "Brücken" and "  Türme" give "Brücken\r\nTürme", and two empty
    // topics still leave the bare line break. For type 7 the topics come before the project text
    // and a certificate row follows.
    const QList<Text> expectedTexts = {
        {"10000001", 99462, 35, QStringLiteral("Erste Zeile\r\nÄrger über Öl und Maß")},
        {"10000001", 99463, 33, QString()},
        {"10000001", 99458, 39, QStringLiteral("sehr gut")},
        {"10000001", 99460, 0, QStringLiteral("Thema A\r\n")},
        {"10000002", 99553, 35, QString()},
        {"10000002", 99552, 33, QStringLiteral("Schulchor")},
        {"10000002", 99492, 39, QStringLiteral("ordentlich")},
        {"10000002", 99647, 0, QStringLiteral("Brücken\r\nTürme")},
        {"10000003", 99594, 22, QStringLiteral("Bemerkung")},
        {"10000003", 99503, 24, QStringLiteral("AG Robotik")},
        {"10000003", 99595, 0, QStringLiteral("\r\n")},
        {"10000003", 99596, 0, QStringLiteral("Projekt\r\nzweiteilig")},
        {"10000003", 99496, 0, QStringLiteral("Zertifikat\r\nzweite Zeile")},
        {"10000006", 99462, 35, QString()},
        {"10000006", 99463, 33, QString()},
        {"10000006", 99458, 39, QString()},
        {"10000006", 99460, 0, QStringLiteral("\r\n")},
        {"10000007", 99594, 22, QString()},
        {"10000007", 99503, 24, QString()},
        {"10000007", 99595, 0, QStringLiteral("\r\n")},
        {"10000007", 99596, 0, QString()},
        {"10000007", 99496, 0, QString()},
    };
    ASSERT_EQ(texts.size(), expectedTexts.size());
    for (qsizetype i = 0; i < expectedTexts.size(); ++i) {
        const QMap<QString, QString> row = rowOf(texts[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(row.value("BARCODE"), QString::fromLatin1(expectedTexts[i].barcode));
        EXPECT_EQ(row.value("ID_FACH"), QString::number(expectedTexts[i].subject));
        EXPECT_EQ(row.value("FACH_NR"), QString::number(expectedTexts[i].position));
        // Compared without trimming, unlike the candidate fields, because a line break at the end
        // of a text is part of the expectation.
        EXPECT_EQ(row.value("INHALT"), expectedTexts[i].content);
        EXPECT_EQ(row.value("NIVEAU").trimmed(), QString());
        EXPECT_EQ(row.value("NOTE").trimmed(), QString());
    }
}

TEST_F(CertificateExport, AverageMarkIsRoundedHalfAwayFromZeroOnTheStoredDecimal)
{
    // The average is first brought to one decimal and then rounded. 1.45 becomes 1.5 and then 2,
    // where rounding it directly would give 1. 2.5 must give 3, which rounding halves to the even
    // number would miss. 0.4 becomes 0, and a 0 is exported as blank.
    const QList<std::pair<double, const char *>> cases = {
        {2.5, "3"}, {2.4, "2"}, {1.45, "2"}, {0.5, "1"}, {0.4, ""}, {3.0, "3"}, {5.5, "6"}, {2.549999, "3"}};
    QList<Pupil> pupils;
    int barcode = 20000000;
    QList<QByteArray> codes;
    // All the codes are made before the pupils, which only point to them, and the list stays alive
    // until the candidates are written.
    for (qsizetype i = 0; i < cases.size(); ++i)
        codes.append(QByteArray::number(++barcode));
    for (qsizetype i = 0; i < cases.size(); ++i)
        pupils.append(pupil("3", codes[i].constData(), 11, "Name", "Vorname", "w", true, cases[i].first, {}));
    ASSERT_NO_FATAL_FAILURE(writeCandidates(pupils));
    QDir().mkpath(exportFolder());
    ASSERT_FALSE(transfer::writeExportTables(mData.path(), exportFolder()));
    dbf::DBSERVER table(exported(QStringLiteral("SCHUELER_Za_RI.dbf")), true, true);
    int i = 0;
    for (bool ok = table.GOTOP(); ok && !table.ISEOF(); ok = table.SKIP(), ++i) {
        SCOPED_TRACE(cases[i].first);
        // NOTE43 is the average's field for type 3, the type of all these pupils. They have no
        // other marks, so nothing else can fill it.
        EXPECT_EQ(table.FIELDGET(QStringLiteral("NOTE43")).toString().trimmed(), QString::fromLatin1(cases[i].second));
    }
    // Without this count the loop would pass just as well on a table with missing rows or none.
    EXPECT_EQ(i, cases.size());
}

// --- the whole run

TEST_F(CertificateExport, ArchiveReachesTheMediumAndOpensWithThePasswordOnly)
{
    // A stale archive of an earlier run must not survive.
    QFile stale(dataArchive());
    // The stale content is no archive at all, so if it were left in place and copied, the Python
    // check of the stick would fail.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    ASSERT_EQ(run(), transfer::ExportOutcome::Copied) << said().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(mUi.messages.size(), 2);
    EXPECT_EQ(mUi.messages.first().title, QStringLiteral("Export für VE-Dozoviz"));
    EXPECT_EQ(mUi.messages.first().text,
              QStringLiteral("Hierüber können Sie die Daten für VE-Dozoviz (Version 9 oder höher) exportieren.\r\n\r\n"
                             "Wollen Sie dies tun?"));
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
    EXPECT_EQ(mUi.busyTexts, QStringList{QStringLiteral("Daten werden gesichert! Bitte warten...")});
    EXPECT_FALSE(mUi.busyOpen);
    EXPECT_EQ(readAll(stickArchive()), readAll(dataArchive()));
    // Looks through all the messages of the run, the successful ones included, because a password
    // could slip into any text that names the ini entry or the archive.
    for (const auto &m : mUi.messages)
        EXPECT_FALSE(m.text.contains(kPassword));

    // Prints the list of names first and then one line for each member, with its hash or the word
    // refused. The error is caught for each member, so a wrong password still ends with exit code
    // 0 and a full list.
    const char *script = R"PY(
import sys, zipfile, hashlib
z = zipfile.ZipFile(sys.argv[1])
print(' '.join(sorted(z.namelist())))
for name in sorted(z.namelist()):
    try:
        print(name, hashlib.sha256(z.read(name, pwd=sys.argv[2].encode())).hexdigest())
    except Exception as e:
        print(name, 'refused')
)PY";
    const Python good = python(QString::fromLatin1(script), {stickArchive(), kPassword});
    ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
    const QStringList lines = QString::fromUtf8(good.out).trimmed().split(QLatin1Char('\n'));
    // One line of names and five members.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("SCHUELER_Za_RI.cdx SCHUELER_Za_RI.dbf VERBAL_Za_RI.cdx VERBAL_Za_RI.dbf VERBAL_Za_RI.fpt"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString name = lines[i].section(QLatin1Char(' '), 0, 0);
        // The tables stay in the export folder after the run, so the hash of each unpacked member
        // can be compared with the file it was packed from.
        EXPECT_EQ(lines[i].section(QLatin1Char(' '), 1),
                  QString::fromLatin1(QCryptographicHash::hash(readAll(exported(name)), QCryptographicHash::Sha256).toHex()))
            << name.toStdString();
    }
    const Python wrong = python(QString::fromLatin1(script), {stickArchive(), QStringLiteral("falsch")});
    ASSERT_EQ(wrong.exitCode, 0) << wrong.err.toStdString();
    const QStringList refused = QString::fromUtf8(wrong.out).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(refused.size(), 6);
    // Starts at 1 because the names can be listed without the password; it is the contents that
    // must stay closed.
    for (int i = 1; i < refused.size(); ++i)
        EXPECT_TRUE(refused[i].endsWith(QStringLiteral(" refused"))) << refused[i].toStdString();

    // The second run replaces the tables and asks before it overwrites the copy.
    mUi.messages.clear();
    // The stick now holds the archive of the first run, so after the opening question a second Yes
    // is needed for overwriting it.
    mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
    ASSERT_EQ(run(), transfer::ExportOutcome::Copied) << said().join(QLatin1Char('\n')).toStdString();
    bool asked = false;
    for (const auto &m : mUi.messages)
        asked = asked || (m.kind == QLatin1String("question") && m.text.contains(kArchive));
    EXPECT_TRUE(asked);
    EXPECT_EQ(readAll(stickArchive()), readAll(dataArchive()));
}

TEST_F(CertificateExport, FailuresCopyNothingAndSaySo)
{
    struct Case {
        const char *name;
        // Changes the one thing that should go wrong, after the loop has put everything else into
        // a working state.
        std::function<void(CertificateExport &)> prepare;
        transfer::ExportOutcome outcome;
        const char *lastText; // the last message's text contains it ("" for no message after the question)
        bool pastTables;      // the run got beyond the tables, so the stale archive must be gone
    };
    const QList<Case> cases = {
        {"hand-entered candidate",
         [](CertificateExport &t) {
             QList<Pupil> pupils = fixtureClass();
             // This pupil has the blank type and would not be exported anyway, yet the flag must
             // stop the run: the check covers the whole file and not just the types that are
             // exported.
             pupils[4].handEntered = true;
             t.writeCandidates(pupils);
         },
         transfer::ExportOutcome::Refused,
         "Da die Daten NICHT alle aus Vendrano stammen, kann kein Export nach VE-Dozoviz erfolgen!", false},
        {"damaged candidates file",
         [](CertificateExport &t) {
             // The header claims eight records; the file ends inside the third.
             QFile f(t.mData.filePath(QStringLiteral("QVPW_HS.dbf")));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray head = f.read(12);
             f.close();
             const int headerLength = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
             const int recordLength = static_cast<unsigned char>(head[10]) | (static_cast<unsigned char>(head[11]) << 8);
             // Cuts the file at two and a half records. The lengths come from the file's own
             // header, so the case stays right when the table layout changes.
             ASSERT_TRUE(f.resize(headerLength + 2 * recordLength + recordLength / 2));
         },
         transfer::ExportOutcome::Failed, "QVPW_HS", false},
        {"answer no", [](CertificateExport &t) { t.mUi.answers = {UserInterface::Answer::No}; },
         transfer::ExportOutcome::Cancelled, "Wollen Sie dies tun?", false},
        {"no medium chosen", [](CertificateExport &t) { t.mChooseNothing = true; }, transfer::ExportOutcome::Cancelled,
         "Wollen Sie dies tun?", false},
        {"pack fails",
         [](CertificateExport &) {
             // Returning true makes the step fail; for the other steps the hook returns false and
             // they run as usual.
             transfer::setExportFaultHook([](transfer::ExportStep s) { return s == transfer::ExportStep::Pack; });
         },
         transfer::ExportOutcome::Failed, "kann nicht erstellt werden", true},
        {"old archive cannot go",
         [](CertificateExport &t) {
             QFile::remove(t.dataArchive());
             // Puts a folder with something in it where the archive belongs. It cannot be deleted
             // like a file, so removing the old archive fails.
             QDir().mkpath(t.dataArchive() + QStringLiteral("/inside"));
         },
         transfer::ExportOutcome::Failed, "Die alte Exportdatei", true},
        {"damaged archive",
         [](CertificateExport &t) {
             const QString archive = t.dataArchive();
             transfer::setExportFaultHook([archive](transfer::ExportStep s) {
                 // Damages the finished archive just before it is checked and then returns false,
                 // so the real check has to find the damage by itself.
                 if (s == transfer::ExportStep::ArchiveCheck) {
                     QFile f(archive);
                     f.open(QIODevice::ReadWrite);
                     f.seek(f.size() / 3);
                     f.write("\xff\xff\xff\xff");
                 }
                 return false;
             });
         },
         transfer::ExportOutcome::Failed, "ist fehlerhaft", true},
        {"no password", [](CertificateExport &t) { t.writeInstallation(false); }, transfer::ExportOutcome::Failed,
         "ZipPasswortExport", true},
        {"read-only medium", [](CertificateExport &t) { t.mMounts.readOnly = true; }, transfer::ExportOutcome::Failed,
         "Das Speichermedium kann nicht beschrieben werden.", true},
        {"full medium", [](CertificateExport &t) { t.mMounts.free = 100; }, transfer::ExportOutcome::Failed,
         "nicht genug freier Speicherplatz", true},
        {"no to overwriting",
         [](CertificateExport &t) { t.mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::No}; },
         transfer::ExportOutcome::CopyFailed, "Es ist ein Fehler beim Speichern aufgetreten !", true},
        {"copy refused", [](CertificateExport &) {
             transfer::setExportFaultHook([](transfer::ExportStep s) { return s == transfer::ExportStep::Copy; });
         },
         transfer::ExportOutcome::Failed, "Das Speichermedium kann nicht beschrieben werden.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier export on the stick, and a stale archive in the data folder.
        QDir().mkpath(QFileInfo(stickArchive()).path());
        QFile old(stickArchive());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A known text in place of a real archive, so that any write to the stick's file shows in
        // a simple comparison.
        old.write("earlier export");
        old.close();
        QFile::remove(dataArchive());
        QFile stale(dataArchive());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        mUi.messages.clear();
        // Set before prepare is called, since some cases replace the answers with their own.
        mUi.answers = {UserInterface::Answer::Yes};
        c.prepare(*this);
        // Taken after prepare, because two cases rewrite or cut the candidates file themselves.
        // Only what the run changes should count.
        const QMap<QString, QByteArray> dataBefore = checksums(mData.path());
        EXPECT_EQ(run(), c.outcome);
        ASSERT_FALSE(mUi.messages.isEmpty());
        EXPECT_TRUE(mUi.messages.last().text.contains(QString::fromUtf8(c.lastText))) << said().join('\n').toStdString();
        for (const auto &m : mUi.messages) {
            EXPECT_NE(m.text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
            EXPECT_FALSE(m.text.contains(kPassword));
        }
        // The stick holds the earlier export and nothing half-written beside it.
        EXPECT_EQ(readAll(stickArchive()), QByteArray("earlier export"));
        // Hidden files are listed too, so that a temporary copy under a dotted name would be
        // noticed.
        EXPECT_EQ(QDir(QFileInfo(stickArchive()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{kArchive});
        // The candidates file is never changed; a stale archive is never left to be copied later.
        const QMap<QString, QByteArray> dataAfter = checksums(mData.path());
        for (auto it = dataBefore.begin(); it != dataBefore.end(); ++it) {
            if (it.key().startsWith(QStringLiteral("QVPW_HS"))) {
                EXPECT_EQ(dataAfter.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        // A run that got past the tables may leave no archive or a new one, but not the stale one.
        // The isFile test is for the case that has put a folder in this place.
        if (c.pastTables && QFileInfo(dataArchive()).isFile()) {
            EXPECT_NE(readAll(dataArchive()), QByteArray("stale"));
        }
        EXPECT_FALSE(mUi.busyOpen);

        // From here on the changes of the case are undone, as all the cases share one fixture:
        // hook, chooser, mount data, ini file and candidates. The free space goes back to 1 GiB.
        transfer::setExportFaultHook({});
        mChooseNothing = false;
        mMounts.readOnly = false;
        mMounts.free = quint64(1) << 30;
        writeInstallation(true);
        // Needed for the case that made a folder here; a plain file is removed at the start of the
        // next round.
        QDir(dataArchive()).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(writeCandidates(fixtureClass()));
    }
}

// The disk fills up while the export is written (with these small tables
// the candidate table is the largest file, so that is where it stops): the run says so and never reports success, the stick keeps
// the earlier export and gets nothing half-written beside it; once there is
// room, the new archive arrives whole.
TEST_F(CertificateExport, AFullDiskWhileExportingCopiesNothing)
{
    // Writing past the file size limit raises this signal, which by default ends the process. When
    // it is ignored, the write just fails, as it would on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    bool copied = false;
    int failures = 0;
    // The limits rise until the export fits. The first is below the 2721 bytes that the header of
    // the candidate table needs at least, so that round must fail; 1 MiB leaves room for
    // everything.
    for (const rlim_t limit : {rlim_t(1024), rlim_t(4096), rlim_t(8192), rlim_t(16384), rlim_t(1048576)}) {
        SCOPED_TRACE(limit);
        QDir().mkpath(QFileInfo(stickArchive()).path());
        QFile earlier(stickArchive());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier export");
        earlier.close();
        mUi.messages.clear();
        mUi.answers = {UserInterface::Answer::Yes, UserInterface::Answer::Yes};
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const transfer::ExportOutcome outcome = run();
        // Restored before anything is checked, so that the limit covers the run alone and not the
        // test's own files.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(mUi.busyOpen);
        EXPECT_FALSE(mUi.progressOpen);
        // Holds for failed and successful rounds alike: there is one file on the stick and no
        // partial copy beside it.
        EXPECT_EQ(QDir(QFileInfo(stickArchive()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{kArchive});
        if (outcome == transfer::ExportOutcome::Copied) {
            EXPECT_EQ(readAll(stickArchive()), readAll(dataArchive()));
            EXPECT_EQ(mUi.messages.last().text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
            copied = true;
            break;
        }
        ++failures;
        EXPECT_EQ(readAll(stickArchive()), QByteArray("earlier export")) << said().join('\n').toStdString();
        for (const auto &m : mUi.messages)
            EXPECT_NE(m.text, QStringLiteral("Es ist KEIN Fehler beim Speichern aufgetreten !"));
        ASSERT_FALSE(mUi.messages.isEmpty());
        // The run must end with a statement to the user. If a question came last, it would have
        // stopped without saying that something failed.
        EXPECT_NE(mUi.messages.last().kind, QStringLiteral("question")) << said().join('\n').toStdString();
    }
    std::signal(SIGXFSZ, SIG_DFL);
    // Both ends are required: without a failure the limits tested nothing, and without a success
    // the failures could have another cause.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(copied);
}

TEST_F(CertificateExport, NoCandidateOfTheThreeTypesStillGivesEmptyTablesAndAnArchive)
{
    // The only candidate is of type 1, which is not exported. That must count as an empty export
    // and not as an error, so the archive still reaches the stick.
    ASSERT_NO_FATAL_FAILURE(writeCandidates({pupil("1", "30000001", 11, "Nur", "Werkreal", "m", true, 2.0, {})}));
    ASSERT_EQ(run(), transfer::ExportOutcome::Copied) << said().join(QLatin1Char('\n')).toStdString();
    dbf::DBSERVER table(exported(QStringLiteral("SCHUELER_Za_RI.dbf")), true, true);
    EXPECT_EQ(table.RECCOUNT(), 0u);
    dbf::DBSERVER texts(exported(QStringLiteral("VERBAL_Za_RI.dbf")), true, true);
    EXPECT_EQ(texts.RECCOUNT(), 0u);
    EXPECT_TRUE(QFileInfo(stickArchive()).isFile());
}

TEST(CertificateExportCheck, RefusesHandEnteredCandidatesAndUnreadableFiles)
{
    QTemporaryDir data;
    // Without a candidates file the check fails, whereas a file with no records passes, since it
    // holds no hand-entered candidate.
    EXPECT_FALSE(transfer::CHECKZEUGEXPORT(data.path())) << "no candidates file";
    const QString path = data.filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_TRUE(dbf::DBCREATE(path, data::qvpwHsSchema().structure()).ok());
    EXPECT_TRUE(transfer::CHECKZEUGEXPORT(data.path())) << "an empty file";
    {
        dbf::DBSERVER server(path, false);
        EXPECT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("NOQV"), false);
        // NOQV is left untouched in this second record, so a blank flag has to count as not
        // entered by hand.
        EXPECT_TRUE(server.APPEND());
        server.CLOSE();
    }
    EXPECT_TRUE(transfer::CHECKZEUGEXPORT(data.path()));
    {
        dbf::DBSERVER server(path, false);
        server.GOTO(2);
        // The flag is set in the second record while the first stays false, so a check that looked
        // only at the first record would miss it.
        server.FIELDPUT(QStringLiteral("NOQV"), true);
        server.CLOSE();
    }
    EXPECT_FALSE(transfer::CHECKZEUGEXPORT(data.path()));
    {
        dbf::DBSERVER server(path, false);
        server.GOTO(2);
        // The flag is still true in the deleted record. The check passes again only because
        // deleted records are skipped.
        EXPECT_TRUE(server.DELETE());
        server.CLOSE();
    }
    EXPECT_TRUE(transfer::CHECKZEUGEXPORT(data.path())) << "a deleted record is no candidate";
}

} // namespace
