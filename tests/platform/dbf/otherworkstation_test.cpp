// Writes of a cursor after another workstation (another cursor with its own
// open file description, as the engine sees a second workstation) deleted
// the record or changed what a calculation read.
#include "dbftestsupport.h"

#include "platform/dbf/dbserver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dbf;
using dbftest::createTable;
using dbftest::errorText;

namespace {

Structure marks()
{
    return {{"NAME", 'C', 20, 0}, {"DEUS", 'N', 3, 1}, {"MATS", 'N', 3, 1},
            {"SCHNITT", 'N', 3, 1}, {"BEM", 'C', 20, 0}, {"TEXT", 'M', 10, 0}};
}

class OtherWorkstation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = createTable(dir, "Noten.dbf", marks());
        DBSERVER server(path);
        for (const char *name : {"Anna", "Ben", "Cem"}) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", QString::fromLatin1(name));
            server.FIELDPUT("DEUS", 2.0);
            server.FIELDPUT("MATS", 3.0);
            server.FIELDPUT("SCHNITT", 2.5);
        }
        ASSERT_TRUE(server.CLOSE());
    }

    // What the file holds in field of record recno, read by a fresh cursor.
    QVariant stored(quint32 recno, const char *field)
    {
        DBSERVER check(path, true, true);
        check.GOTO(recno);
        return check.FIELDGET(QString::fromLatin1(field));
    }
    bool storedDeleted(quint32 recno)
    {
        DBSERVER check(path, true, true);
        check.GOTO(recno);
        return check.DELETED();
    }
    void deleteElsewhere(quint32 recno)
    {
        DBSERVER other(path);
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.DELETE());
        ASSERT_TRUE(other.CLOSE());
    }
    void writeElsewhere(quint32 recno, const char *field, const QVariant &value)
    {
        DBSERVER other(path);
        ASSERT_TRUE(other.GOTO(recno));
        ASSERT_TRUE(other.FIELDPUT(QString::fromLatin1(field), value).isValid());
        ASSERT_TRUE(other.CLOSE());
    }

    QTemporaryDir dir;
    QString path;
};

int position(const DBSERVER &server, const char *field)
{
    return server.FIELDPOS(QString::fromLatin1(field));
}

} // namespace

// Every way a pending change would reach the file refuses it once another
// workstation has deleted the record: nothing is written into the deleted
// record, the error says so in the program's words, and after the changes
// are dropped the cursor moves again.
TEST_F(OtherWorkstation, AChangeOfARecordDeletedElsewhereIsRefusedOnEveryWayToTheFile)
{
    const std::vector<std::pair<const char *, std::function<bool(DBSERVER &)>>> ways = {
        {"COMMIT", [](DBSERVER &s) { return s.COMMIT(); }},
        {"SKIP", [](DBSERVER &s) { return s.SKIP(1); }},
        {"GOTO", [](DBSERVER &s) { return s.GOTO(3); }},
        {"GOTOP", [](DBSERVER &s) { return s.GOTOP(); }},
        {"commitIfUnchanged", [](DBSERVER &s) { return s.commitIfUnchanged({}); }},
        {"CLOSE", [](DBSERVER &s) { return s.CLOSE(); }},
    };
    for (const auto &[name, write] : ways) {
        SCOPED_TRACE(name);
        DBSERVER server(path);
        ASSERT_TRUE(server.GOTO(2));
        server.FIELDPUT("BEM", QStringLiteral("geändert"));
        server.FIELDPUT("TEXT", QStringLiteral("Notiz"));
        deleteElsewhere(2);

        EXPECT_FALSE(write(server));
        ASSERT_TRUE(server.lastError());
        EXPECT_EQ(server.lastError()->kind, ErrorKind::DeletedElsewhere);
        EXPECT_EQ(server.lastError()->message,
                  QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                                 "Die Änderung wurde nicht gespeichert."));
        EXPECT_EQ(refusalText(*server.lastError()), server.lastError()->message);
        EXPECT_TRUE(storedDeleted(2));
        EXPECT_EQ(stored(2, "BEM").toString().trimmed(), QString());
        EXPECT_EQ(stored(2, "TEXT").toString(), QString());
        if (std::string(name) != "CLOSE") {
            EXPECT_EQ(server.RECNO(), 2u);
            EXPECT_TRUE(server.discardChanges());
            EXPECT_TRUE(server.DELETED());
            EXPECT_TRUE(server.GOTO(3)) << errorText(server);
            server.FIELDPUT("BEM", QStringLiteral("weiter"));
            EXPECT_TRUE(server.COMMIT()) << errorText(server);
            EXPECT_EQ(stored(3, "BEM").toString().trimmed(), QStringLiteral("weiter"));
        }
        // Back to three live records for the next way.
        DBSERVER reset(path);
        ASSERT_TRUE(reset.GOTO(2));
        ASSERT_TRUE(reset.RECALL());
        reset.FIELDPUT("BEM", QString());
        ASSERT_TRUE(reset.GOTO(3));
        reset.FIELDPUT("BEM", QString());
        ASSERT_TRUE(reset.CLOSE());
    }
}

// A cursor that changes the deletion mark itself writes whatever the file
// says: an undo recalls the records it deleted, and deleting a record that
// is gone already is no refusal. A record read as deleted takes changes.
TEST_F(OtherWorkstation, ACursorThatSetsTheDeletionMarkItselfIsNotRefused)
{
    DBSERVER undo(path);
    ASSERT_TRUE(undo.GOTO(1));
    deleteElsewhere(1);
    ASSERT_TRUE(undo.GOTO(1));  // read anew: deleted
    ASSERT_TRUE(undo.DELETED());
    ASSERT_TRUE(undo.RECALL());
    undo.FIELDPUT("BEM", QStringLiteral("zurück"));
    EXPECT_TRUE(undo.COMMIT()) << errorText(undo);
    EXPECT_FALSE(storedDeleted(1));
    EXPECT_EQ(stored(1, "BEM").toString().trimmed(), QStringLiteral("zurück"));

    DBSERVER twice(path);
    ASSERT_TRUE(twice.GOTO(2));
    deleteElsewhere(2);
    ASSERT_TRUE(twice.DELETE());
    EXPECT_TRUE(twice.COMMIT()) << errorText(twice);
    EXPECT_TRUE(storedDeleted(2));

    DBSERVER deleted(path);
    ASSERT_TRUE(deleted.GOTO(2));
    deleted.FIELDPUT("BEM", QStringLiteral("im gelöschten"));
    EXPECT_TRUE(deleted.COMMIT()) << errorText(deleted);
    EXPECT_EQ(stored(2, "BEM").toString().trimmed(), QStringLiteral("im gelöschten"));
}

// A bulk pass asks to pass over records deleted meanwhile: their changes are
// dropped without an error and the pass goes on with the next record.
TEST_F(OtherWorkstation, ABulkPassPassesOverARecordDeletedElsewhere)
{
    DBSERVER pass(path);
    pass.setPassOverDeletedElsewhere(true);
    ASSERT_TRUE(pass.GOTOP());
    std::vector<quint32> visited;
    while (!pass.ISEOF()) {
        visited.push_back(pass.RECNO());
        pass.FIELDPUT("BEM", QStringLiteral("Lauf"));
        if (pass.RECNO() == 1)
            deleteElsewhere(2);
        if (pass.RECNO() == 2)
            FAIL() << "the record deleted before the pass came to it is not visited";
        if (pass.RECNO() == 3)
            deleteElsewhere(3);
        ASSERT_TRUE(pass.SKIP(1)) << errorText(pass);
    }
    EXPECT_EQ(visited, (std::vector<quint32>{1, 3}));
    EXPECT_FALSE(pass.lastError());
    EXPECT_EQ(stored(1, "BEM").toString().trimmed(), QStringLiteral("Lauf"));
    EXPECT_EQ(stored(3, "BEM").toString().trimmed(), QString());
    EXPECT_TRUE(storedDeleted(3));
}

// A result is written only with the values it was computed from. A change
// elsewhere of a field the calculation read refuses the write and keeps the
// pending changes; the record read anew keeps the changes asked for, shows the
// other workstation's value and drops the rest; the next try writes. A change
// elsewhere of a field the calculation did not read is no refusal.
TEST_F(OtherWorkstation, AResultIsWrittenOnlyWithTheValuesItWasComputedFrom)
{
    DBSERVER server(path);
    ASSERT_TRUE(server.GOTO(1));
    const std::vector<int> inputs{position(server, "DEUS"), position(server, "MATS")};

    // Typed here, then a calculation over both marks.
    server.FIELDPUT("BEM", QStringLiteral("getippt"));
    const std::vector<int> typed = server.changedFields();
    EXPECT_EQ(typed, (std::vector<int>{position(server, "BEM")}));
    server.FIELDPUT("SCHNITT", 2.5);
    writeElsewhere(1, "MATS", 5.0);

    EXPECT_FALSE(server.commitIfUnchanged(inputs));
    ASSERT_TRUE(server.lastError());
    EXPECT_EQ(server.lastError()->kind, ErrorKind::ChangedElsewhere);
    EXPECT_EQ(server.lastError()->field, QStringLiteral("MATS"));
    EXPECT_EQ(server.FIELDGET("BEM").toString().trimmed(), QStringLiteral("getippt"));
    EXPECT_EQ(stored(1, "BEM").toString().trimmed(), QString());
    EXPECT_EQ(stored(1, "MATS"), QVariant(5.0));

    ASSERT_TRUE(server.rereadRecord(typed));
    EXPECT_EQ(server.FIELDGET("MATS"), QVariant(5.0));
    EXPECT_EQ(server.FIELDGET("BEM").toString().trimmed(), QStringLiteral("getippt"));
    EXPECT_EQ(server.changedFields(), typed);
    server.FIELDPUT("SCHNITT", 3.5);
    EXPECT_TRUE(server.commitIfUnchanged(inputs)) << errorText(server);
    EXPECT_EQ(stored(1, "SCHNITT"), QVariant(3.5));
    EXPECT_EQ(stored(1, "MATS"), QVariant(5.0));
    EXPECT_EQ(stored(1, "BEM").toString().trimmed(), QStringLiteral("getippt"));

    // A field the calculation read and wrote counts with the value read:
    // another workstation's change of it refuses the write too.
    server.FIELDPUT("DEUS", 1.0);
    writeElsewhere(1, "DEUS", 4.0);
    EXPECT_FALSE(server.commitIfUnchanged(inputs));
    EXPECT_EQ(server.lastError()->field, QStringLiteral("DEUS"));
    ASSERT_TRUE(server.rereadRecord({}));
    EXPECT_TRUE(server.changedFields().empty());
    EXPECT_EQ(server.FIELDGET("DEUS"), QVariant(4.0));

    // A field outside the calculation: both changes arrive.
    server.FIELDPUT("SCHNITT", 4.5);
    writeElsewhere(1, "NAME", QStringLiteral("Anna-Lena"));
    EXPECT_TRUE(server.commitIfUnchanged(inputs)) << errorText(server);
    EXPECT_EQ(stored(1, "SCHNITT"), QVariant(4.5));
    EXPECT_EQ(stored(1, "NAME").toString().trimmed(), QStringLiteral("Anna-Lena"));

    // Nothing pending: nothing to write, whatever changed.
    writeElsewhere(1, "MATS", 1.0);
    EXPECT_TRUE(server.commitIfUnchanged(inputs));
}
