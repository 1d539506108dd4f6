/*
 * Checks how the list of school classes is gathered from the candidates' table and how two class
 * names are compared. The fixture writes one record for each name in the given order, and
 * readClassList turns them into sorted, distinct names padded to 14 characters, with an unpadded
 * "ALLE" at the end. GETEXISTKLASSEN keeps that list for KLASSENLISTE to return.
 */
#include "data/classlist.h"

#include "datafoldertest.h"

namespace {

QString padded(const char *name)
{
    // Padding follows the decoding, so the Ö of "Ökologie" counts as one character, not as two
    // bytes.
    return QString::fromUtf8(name).leftJustified(14);
}

class ClassList : public datatest::DataFolderTest {
protected:
    // Adds candidates of these classes; a leading "-" marks one as deleted.
    void addCandidates(const QStringList &classes)
    {
        create(data::qvpwHsSchema());
        dbf::DBSERVER server(path("QVPW_HS.dbf"));
        ASSERT_TRUE(server.USED()) << errorText(server);
        for (QString name : classes) {
            const bool deleted = name.startsWith(u'-');
            if (deleted)
                name.remove(0, 1);
            ASSERT_TRUE(server.APPEND());
            ASSERT_TRUE(server.FIELDPUT("KLASSE", name).isValid());
            if (deleted) {
                ASSERT_TRUE(server.DELETE());
            }
        }
    }
};

TEST_F(ClassList, EveryClassOnceInGermanOrderThenAlle)
{
    addCandidates({"9a", "Klasse10abd", "10b", "9a", "9'c", "Klasse10abc", "-5a", "Ökologie", "Physik", "10b"});
    const std::optional<QStringList> list = data::readClassList(folder());
    ASSERT_TRUE(list.has_value());
    // The doubles of 9a and 10b and the deleted 5a are gone. Ö sorts as O, ahead of "Physik"; by
    // character code it would come last.
    EXPECT_EQ(*list, QStringList({padded("10b"), padded("9'c"), padded("9a"), padded("Klasse10abc"),
                                  padded("Klasse10abd"), padded("Ökologie"), padded("Physik"), "ALLE"}));
}

TEST_F(ClassList, CandidatesWithoutClassGiveNoEntry)
{
    addCandidates({"9a", "", "   ", "9a"});
    EXPECT_EQ(data::readClassList(folder()), QStringList({padded("9a"), "ALLE"}));
}

// An empty file and one whose records are all deleted are alike: no class,
// no blank entry.
TEST_F(ClassList, EmptyOrAllDeletedFileGivesJustAlle)
{
    // The lone "-" gives a deleted record with an empty class.
    const QStringList files[] = {{}, {"-9a"}, {"-9a", "-9b", "-"}};
    for (const QStringList &classes : files) {
        QFile::remove(path("QVPW_HS.dbf"));
        QFile::remove(path("QVPW_HS.cdx"));
        addCandidates(classes);
        EXPECT_EQ(data::readClassList(folder()), QStringList({"ALLE"})) << classes.join(u',').toStdString();
    }
}

// A name is listed once however its records lie: apart in the file, in
// several runs of the order, or with other blanks around it.
TEST_F(ClassList, ANameInSeveralRunsIsListedOnce)
{
    addCandidates({"9a", "9b", " 9a", "9a", "10c", "9b", "9a "});
    const std::optional<QStringList> list = data::readClassList(folder());
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 4) << list->join(u'|').toStdString();
    // Trimmed, since which spelling of a name is kept, with or without the leading blank, is left
    // open here.
    EXPECT_EQ(list->at(0).trimmed(), "10c");
    EXPECT_EQ(list->at(1).trimmed(), "9a");
    EXPECT_EQ(list->at(2).trimmed(), "9b");
    EXPECT_EQ(list->at(3), "ALLE");
}

TEST_F(ClassList, GlobalListIsRebuiltAndKeptWhenTheFileIsMissing)
{
    addCandidates({"9a", "9b"});
    data::GETEXISTKLASSEN();
    EXPECT_EQ(data::KLASSENLISTE(), QStringList({padded("9a"), padded("9b"), "ALLE"}));
    QFile::remove(path("QVPW_HS.dbf"));
    data::GETEXISTKLASSEN();
    // The failed read keeps the former list, so the classes stay available.
    EXPECT_EQ(data::KLASSENLISTE(), QStringList({padded("9a"), padded("9b"), "ALLE"}));
    EXPECT_FALSE(datatest::reportedErrors().empty());
}

TEST(ClassNames, AreComparedTrimmedAndWhole)
{
    // Outer blanks do not count, but case and length do: "Klasse10" is not "Klasse1", and an empty
    // name equals a blank one.
    struct Case {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"9a", "9a            ", true},      {" 9a", "9a", true},
        {"Klasse10abc", "Klasse10abd", false}, {"Klasse10", "Klasse1", false},
        {"9'a", "9'a   ", true},           {"9a", "9A", false},
        {"", "    ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::sameClassName(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same)
            << c.a << "|" << c.b;
}

} // namespace
