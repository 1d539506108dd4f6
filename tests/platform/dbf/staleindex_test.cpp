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
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->kind, ErrorKind::Corrupt);
    EXPECT_TRUE(found->message.contains(QStringLiteral("Tag NAME"))) << found->message.toStdString();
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
        EXPECT_FALSE(comparison().has_value()) << "agrees before the damage";
        c.damage(*this);
        const Status found = comparison();
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->kind, ErrorKind::Corrupt);
        EXPECT_TRUE(found->message.contains(QString::fromUtf8(c.message))) << found->message.toStdString();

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
        EXPECT_FALSE(comparison().has_value());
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
    EXPECT_TRUE(comparison().has_value());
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
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->message.contains(QStringLiteral("ist nicht der seiner Werte"))) << found->message.toStdString();

    DBSERVER exclusive(path, false);
    ASSERT_TRUE(exclusive.REINDEX());
    ASSERT_TRUE(exclusive.SETORDER("NAME"));
    EXPECT_EQ(walkForward(exclusive), (QList<int>{3, 1, 2}));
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
            EXPECT_FALSE(found.has_value()) << (found ? found->message.toStdString() : std::string());
            ++sets;
        }
    }
    EXPECT_GT(sets, 0);
}

} // namespace

