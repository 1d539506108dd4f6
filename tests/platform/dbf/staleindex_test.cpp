// Indexes out of step with their table, as a writer killed between a record
// and its keys or another program leaves them: every walk ends without
// visiting a record twice, and the key comparison finds each kind of
// disagreement until the index is built anew.
#include "cdxtesthelpers.h"
#include "dbftestsupport.h"

#include "platform/dbf/cdxindexset.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/system/cp1252.h"

#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using dbftest::createTable;
using dbftest::errorText;

namespace {

// A hanging walk ends the test program instead of the whole test run.
class Watchdog {
public:
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
};

QList<int> walkForward(DBSERVER &server)
{
    QList<int> recnos;
    for (server.GOTOP(); !server.ISEOF() && recnos.size() < 1000; server.SKIP())
        recnos << int(server.RECNO());
    return recnos;
}

QList<int> walkBackward(DBSERVER &server)
{
    QList<int> recnos;
    server.GOBOTTOM();
    while (!server.ISEOF() && recnos.size() < 1000) {
        recnos.prepend(int(server.RECNO()));
        server.SKIP(-1);
        if (server.BOF())
            break;
    }
    return recnos;
}

bool noRecordTwice(const QList<int> &recnos)
{
    return QSet<int>(recnos.begin(), recnos.end()).size() == recnos.size();
}

QByteArray characterKey(const QByteArray &bytes, int length)
{
    return bytes.leftJustified(length, ' ', true);
}

// Adds or removes one entry of a tag behind the table's back.
void changeEntry(const QString &cdxPath, const QString &tagName, const QByteArray &key, quint32 recno, bool add)
{
    auto file = CdxFile::open(cdxPath);
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    auto tag = (*file)->tag(tagName, CdxKeyType::Character);
    ASSERT_TRUE(tag.ok());
    const QByteArray padded = characterKey(key, tag->keyLength());
    const CdxStatus st = add ? tag->insert(padded, recno) : tag->remove(padded, recno);
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
}

class StaleIndex : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = createTable(dir, "Leute.dbf", {{"NAME", 'C', 20, 0}, {"NR", 'N', 5, 0}});
        cdx = dir.filePath("Leute.cdx");
    }

    // A table of names with the tags NAME (UPPER(NAME)) and NR_U (unique NR).
    void fill(const QStringList &names, const QList<int> &numbers = {})
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED());
        for (qsizetype i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", names[i]);
            server.FIELDPUT("NR", numbers.isEmpty() ? int(i + 1) : numbers[i]);
        }
        ASSERT_TRUE(server.CREATEORDER("NAME", QString(), "UPPER(NAME)")) << errorText(server);
        ASSERT_TRUE(server.CREATEORDER("NR_U", QString(), "NR", true)) << errorText(server);
    }

    // Changes a field of a record without the index hearing of it.
    void writeBehindTheIndex(quint32 recno, const char *field, const QVariant &value)
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.USED());
        server.removeIndexMaintainer(server.indexes());
        ASSERT_TRUE(server.GOTO(recno));
        server.FIELDPUT(field, value);
        ASSERT_TRUE(server.COMMIT()) << errorText(server);
    }

    Status comparison()
    {
        DBSERVER server(path, true, true);
        EXPECT_TRUE(server.USED());
        return server.indexes()->compareWithTable();
    }

    QTemporaryDir dir;
    QString path;
    QString cdx;
};

// Two records whose index holds a third entry under a key no record has: the
// walk used to go from record 1 to 2, back to 1 through the extra entry, and
// round for ever.
TEST_F(StaleIndex, ExtraEntryIsPassedOverAndTheWalkEnds)
{
    Watchdog watchdog;
    fill({"Abel", "Bach"});
    changeEntry(cdx, "NAME", "zzz", 1, true);

    DBSERVER server(path);
    ASSERT_TRUE(server.SETORDER("NAME"));
    EXPECT_EQ(walkForward(server), (QList<int>{1, 2}));
    EXPECT_EQ(walkBackward(server), (QList<int>{1, 2}));
    server.GOTO(1);
    ASSERT_TRUE(server.SKIP(1));
    EXPECT_EQ(server.RECNO(), 2u);
    ASSERT_TRUE(server.SKIP(1));
    EXPECT_TRUE(server.ISEOF());

    // Filters that hide some or all records end too.
    ASSERT_TRUE(server.SETFILTER([](const DBSERVER &s) { return s.RECNO() != 2; }));
    EXPECT_EQ(walkForward(server), (QList<int>{1}));
    EXPECT_EQ(walkBackward(server), (QList<int>{1}));
    ASSERT_TRUE(server.SETFILTER([](const DBSERVER &) { return false; }));
    ASSERT_TRUE(server.GOTOP());
    EXPECT_TRUE(server.ISEOF());
    ASSERT_TRUE(server.GOBOTTOM());
    EXPECT_TRUE(server.ISEOF());
    ASSERT_TRUE(server.CLEARFILTER());

    // A seek lands on the record's own entry, not the stale one.
    EXPECT_TRUE(server.SEEK(QStringLiteral("ABEL")));
    EXPECT_EQ(server.RECNO(), 1u);
    EXPECT_FALSE(server.SEEK(QStringLiteral("zzz")));
    EXPECT_TRUE(server.ISEOF());

    const Status found = comparison();
    ASSERT_TRUE(found.failed());
    EXPECT_EQ(found.error().kind, ErrorKind::Corrupt);
    EXPECT_TRUE(found.error().message.contains(QStringLiteral("Tag NAME"))) << found.error().message.toStdString();
}

// Every way a record and its entries can part; the walks end without a
// record twice, and the comparison names the disagreement.
TEST_F(StaleIndex, EveryDisagreementIsFoundAndEveryWalkEnds)
{
    struct Case {
        const char *what;
        std::function<void(StaleIndex &)> damage;
        const char *message;
    };
    const std::vector<Case> cases{
        {"key changed behind the index",
         [](StaleIndex &t) { t.writeBehindTheIndex(3, "NAME", QStringLiteral("Aaron")); },
         "ist nicht der seiner Werte"},
        {"entry missing",
         [](StaleIndex &t) { changeEntry(t.cdx, "NAME", "CARL", 3, false); },
         "der Satz 3 fehlt"},
        {"entry too many for a record",
         [](StaleIndex &t) { changeEntry(t.cdx, "NAME", "ALBERT", 4, true); },
         "steht zweimal"},
        {"entry for a record the table lacks",
         [](StaleIndex &t) { changeEntry(t.cdx, "NAME", "ZENO", 99, true); },
         "den die Tabelle nicht hat"},
        {"record appended behind the index",
         [](StaleIndex &t) {
             DBSERVER server(t.path);
             server.removeIndexMaintainer(server.indexes());
             ASSERT_TRUE(server.APPEND());
             server.FIELDPUT("NAME", QStringLiteral("Emil"));
             server.FIELDPUT("NR", 6);
             ASSERT_TRUE(server.COMMIT());
         },
         "der Satz 6 fehlt"},
        {"wrong record for a unique key",
         // Record 5 now has record 2's number; its entry stays under 5.
         [](StaleIndex &t) { t.writeBehindTheIndex(5, "NR", 2); },
         "Tag NR_U"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Watchdog watchdog;
        for (const QString &file : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(file));
        path = createTable(dir, "Leute.dbf", {{"NAME", 'C', 20, 0}, {"NR", 'N', 5, 0}});
        fill({"Dora", "Bert", "Carl", "Anna", "Egon"});
        EXPECT_FALSE(comparison().failed()) << "agrees before the damage";
        c.damage(*this);
        const Status found = comparison();
        ASSERT_TRUE(found.failed());
        EXPECT_EQ(found.error().kind, ErrorKind::Corrupt);
        EXPECT_TRUE(found.error().message.contains(QString::fromUtf8(c.message))) << found.error().message.toStdString();

        DBSERVER server(path);
        for (const char *tag : {"NAME", "NR_U"}) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(server.SETORDER(tag));
            const QList<int> forward = walkForward(server);
            const QList<int> backward = walkBackward(server);
            EXPECT_TRUE(noRecordTwice(forward));
            EXPECT_EQ(forward, backward);
            ASSERT_TRUE(server.SETFILTER([](const DBSERVER &) { return false; }));
            ASSERT_TRUE(server.GOTOP());
            EXPECT_TRUE(server.ISEOF());
            ASSERT_TRUE(server.CLEARFILTER());
        }
        server.CLOSE();

        // Built anew, the index agrees again and walks every record.
        DBSERVER exclusive(path, false);
        ASSERT_TRUE(exclusive.REINDEX()) << errorText(exclusive);
        exclusive.CLOSE();
        EXPECT_FALSE(comparison().failed());
        cdxtest::expectSound(cdx);
    }
}

// Whatever order the tag's records are in, a filter that hides every one of
// them ends at the end of the file, also where each record's entry lies
// under another record's key.
TEST_F(StaleIndex, FilteredWalkOverCrossedKeysEnds)
{
    Watchdog watchdog;
    fill({"Anna", "Bert", "Carl"});
    // Record 1 under Carl's key and record 3 under Anna's.
    changeEntry(cdx, "NAME", "ANNA", 1, false);
    changeEntry(cdx, "NAME", "CARL", 3, false);
    changeEntry(cdx, "NAME", "CARL", 1, true);
    changeEntry(cdx, "NAME", "ANNA", 3, true);
    DBSERVER server(path);
    ASSERT_TRUE(server.SETORDER("NAME"));
    EXPECT_EQ(walkForward(server), (QList<int>{2}));
    ASSERT_TRUE(server.SETFILTER([](const DBSERVER &) { return false; }));
    ASSERT_TRUE(server.GOTOP());
    EXPECT_TRUE(server.ISEOF());
    ASSERT_TRUE(server.CLEARFILTER());
    EXPECT_TRUE(comparison().failed());
}

// An index another engine wrote with a case mapping that leaves accented
// letters alone holds "HéLèNE" where UPPER gives "HÉLÈNE": the record is
// passed over by the walk and the comparison finds the tag out of step.
TEST_F(StaleIndex, NarrowerCaseMappingOfAnotherEngineIsFound)
{
    Watchdog watchdog;
    fill({QStringLiteral("Hélène"), QStringLiteral("Émile"), QStringLiteral("Bach")});
    changeEntry(cdx, "NAME", cp1252::encode(QStringLiteral("HÉLÈNE")), 1, false);
    changeEntry(cdx, "NAME", cp1252::encode(QStringLiteral("HéLèNE")), 1, true);
    changeEntry(cdx, "NAME", cp1252::encode(QStringLiteral("ÉMILE")), 2, false);
    changeEntry(cdx, "NAME", cp1252::encode(QStringLiteral("éMILE")), 2, true);
    {
        DBSERVER server(path);
        ASSERT_TRUE(server.SETORDER("NAME"));
        EXPECT_EQ(walkForward(server), (QList<int>{3}));
    }
    const Status found = comparison();
    ASSERT_TRUE(found.failed());
    EXPECT_TRUE(found.error().message.contains(QStringLiteral("ist nicht der seiner Werte"))) << found.error().message.toStdString();

    DBSERVER exclusive(path, false);
    ASSERT_TRUE(exclusive.REINDEX());
    ASSERT_TRUE(exclusive.SETORDER("NAME"));
    EXPECT_EQ(walkForward(exclusive), (QList<int>{3, 1, 2}));
}

// Ends the process at a chosen step of a write, as a kill would.
class DieAt : public IndexMaintainer {
public:
    enum class Step { BeforeRecord, AfterRecord };
    explicit DieAt(Step step) : mStep(step) {}
    Status prepareChange(quint32, QByteArrayView, QByteArrayView) override
    {
        if (mStep == Step::BeforeRecord)
            ::_exit(0);
        return {};
    }
    Status recordAppended(quint32, QByteArrayView) override { return {}; }
    Status recordChanged(quint32, QByteArrayView, QByteArrayView) override
    {
        ::_exit(0); // the record is written, the keys are not
    }
    Status tableRebuilt() override { return {}; }

private:
    Step mStep;
};

// Runs a writer in a child process that dies at step while changing
// record 2's name to "Aaron".
void writerDiesAt(const QString &path, DieAt::Step step)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBSERVER server(path);
        std::shared_ptr<IndexMaintainer> indexes = server.indexes()->shared_from_this();
        server.removeIndexMaintainer(indexes.get());
        // Told before the index layer when it dies before the record, after it otherwise.
        if (step == DieAt::Step::AfterRecord)
            server.addIndexMaintainer(std::make_shared<DieAt>(step));
        server.addIndexMaintainer(indexes);
        if (step == DieAt::Step::BeforeRecord)
            server.addIndexMaintainer(std::make_shared<DieAt>(step));
        server.GOTO(2);
        server.FIELDPUT("NAME", QStringLiteral("Aaron"));
        EXPECT_TRUE(server.COMMIT());
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not die where it should";
}

std::uint32_t changeCounter(const QString &cdxPath)
{
    QFile file(cdxPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(12);
    return quint8(head[8]) | quint8(head[9]) << 8 | quint8(head[10]) << 16 | quint32(quint8(head[11])) << 24;
}

TEST_F(StaleIndex, WriterKilledBetweenRecordAndKeysLeavesAMarkTheNextOpenFinds)
{
    fill({"Anna", "Bert", "Carl"});
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    writerDiesAt(path, DieAt::Step::AfterRecord);
    EXPECT_EQ(changeCounter(cdx) % 2, 1u) << "the mark of the pending change";

    // A shared open can not rebuild: it says so, and no order walks the
    // index it found out of step (the walk stays in record order). Its own
    // writes still go into the index and keep the mark.
    {
        DBSERVER shared(path);
        ASSERT_TRUE(shared.USED());
        ASSERT_TRUE(shared.lastError().has_value());
        EXPECT_EQ(shared.lastError()->kind, ErrorKind::Corrupt);
        EXPECT_TRUE(shared.lastError()->message.contains(QStringLiteral("nicht fertig geschrieben")));
        EXPECT_FALSE(shared.SETORDER("NAME"));
        ASSERT_TRUE(shared.lastError().has_value());
        EXPECT_EQ(shared.lastError()->kind, ErrorKind::Corrupt);
        EXPECT_TRUE(shared.lastError()->message.contains(QStringLiteral("nicht fertig geschrieben")));
        EXPECT_EQ(walkForward(shared), (QList<int>{1, 2, 3}));
        ASSERT_TRUE(shared.GOTO(3));
        shared.FIELDPUT("NAME", QStringLiteral("Zora"));
        ASSERT_TRUE(shared.COMMIT());
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 1u);

    // An exclusive open builds the index anew and clears the mark.
    {
        DBSERVER exclusive(path, false);
        ASSERT_TRUE(exclusive.USED());
        EXPECT_FALSE(exclusive.lastError().has_value()) << errorText(exclusive);
        ASSERT_TRUE(exclusive.SETORDER("NAME"));
        EXPECT_EQ(walkForward(exclusive), (QList<int>{2, 1, 3}));
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
    EXPECT_FALSE(comparison().failed());
}

TEST_F(StaleIndex, WriterKilledBeforeItsRecordLeavesAMarkThatIsClearedQuietly)
{
    fill({"Anna", "Bert", "Carl"});
    writerDiesAt(path, DieAt::Step::BeforeRecord);
    EXPECT_EQ(changeCounter(cdx) % 2, 1u);
    {
        DBSERVER shared(path);
        ASSERT_TRUE(shared.USED());
        EXPECT_FALSE(shared.lastError().has_value()) << errorText(shared);
        ASSERT_TRUE(shared.SETORDER("NAME"));
        EXPECT_EQ(walkForward(shared), (QList<int>{1, 2, 3}));
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 0u);
}

// A read-only open can neither rebuild nor clear: the mark stays for the
// next writer and the database check, which finds the stale key.
TEST_F(StaleIndex, MarkedIndexOpenedReadOnlyStaysMarkedForTheCheck)
{
    fill({"Anna", "Bert", "Carl"});
    writerDiesAt(path, DieAt::Step::AfterRecord);
    {
        DBSERVER reader(path, true, true);
        ASSERT_TRUE(reader.USED());
        EXPECT_TRUE(reader.lastError().has_value());
    }
    EXPECT_EQ(changeCounter(cdx) % 2, 1u);
    const Status found = comparison();
    ASSERT_TRUE(found.failed());
    EXPECT_TRUE(found.error().message.contains(QStringLiteral("des Satzes 2"))) << found.error().message.toStdString();
}

// The comparison leaves sound indexes alone: every golden set, those of
// other engines and the school-records program's tables included, agrees
// with its table.
TEST(StaleIndexGolden, SoundSetsAgreeWithTheirTables)
{
    int sets = 0;
    for (const QString &folder : cdxtest::fixtureFolders()) {
        const QDir dir(folder);
        for (const QString &json : dir.entryList({QStringLiteral("*.orders.json")}, QDir::Files)) {
            const QString name = json.left(json.size() - int(qstrlen(".orders.json")));
            SCOPED_TRACE((folder + QLatin1Char('/') + name).toStdString());
            QTemporaryDir temp;
            cdxtest::copySet(folder, name, temp.path());
            DBSERVER server(temp.filePath(name + QStringLiteral(".dbf")), true, true);
            ASSERT_TRUE(server.USED());
            ASSERT_TRUE(server.indexes());
            const Status found = server.indexes()->compareWithTable();
            EXPECT_FALSE(found.failed()) << (found.failed() ? found.error().message.toStdString() : std::string());
            ++sets;
        }
    }
    EXPECT_GT(sets, 0);
}

} // namespace

