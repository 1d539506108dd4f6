// Golden sets: tables with their compound index and the order every tag
// must give (deleted records left out), written by another implementation
// of the format (among them the school-records program's tables) and by
// our own tests.
#include "cdxtesthelpers.h"

#include "platform/dbf/cdxfile.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace {

TEST(CdxFixtures, EveryTagGivesTheRecordedOrderAndInfo)
{
    // Counts the sets that were found, so that a run that finds none cannot pass; see the check
    // after the loops.
    int sets = 0;
    for (const QString &folder : cdxtest::fixtureFolders()) {
        const QDir dir(folder);
        for (const QString &json : dir.entryList({QStringLiteral("*.orders.json")}, QDir::Files)) {
            // Cuts off the 12 characters of the suffix, so "a.orders.json" gives "a", the base
            // name shared by the set's files.
            const QString name = json.left(json.size() - int(qstrlen(".orders.json")));
            SCOPED_TRACE((folder + QLatin1Char('/') + name).toStdString());
            ++sets;
            QTemporaryDir temp;
            // An ASSERT leaves the whole test, so a set that fails one ends the run for the sets
            // after it; a failed EXPECT lets the run go on.
            ASSERT_TRUE(temp.isValid());
            const QString cdxPath = cdxtest::copySet(folder, name, temp.path());
            QFile jsonFile(dir.filePath(json));
            ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
            // Text that does not parse gives an empty object here, and the comparison of tag names
            // then fails for an index that has tags.
            const QJsonObject expected = QJsonDocument::fromJson(jsonFile.readAll()).object();
            // A table without records (and its empty tags) is a valid set too.
            const std::vector<bool> deleted = cdxtest::deletedFlags(temp.path() + QLatin1Char('/') + name + ".dbf");
            const QMap<QString, char> fields = cdxtest::fieldTypes(temp.path() + QLatin1Char('/') + name + ".dbf");
            ASSERT_FALSE(fields.isEmpty()) << "the table's header does not read";

            auto file = dbf::CdxFile::open(cdxPath, true);
            ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
            auto tags = (*file)->tags();
            ASSERT_TRUE(tags.ok()) << tags.error().message.toStdString();
            const QJsonObject info = expected.value("_info").toObject();
            QStringList tagNames;
            for (const dbf::CdxTagInfo &tag : *tags)
                tagNames << tag.name;
            QStringList expectedNames = info.keys();
            // Both lists are sorted because the names are compared as a set; the order of the tags
            // in the file does not matter.
            tagNames.sort();
            expectedNames.sort();
            EXPECT_EQ(tagNames, expectedNames);

            for (const dbf::CdxTagInfo &tag : *tags) {
                SCOPED_TRACE(tag.name.toStdString());
                const QJsonObject tagInfo = info.value(tag.name).toObject();
                // A value missing from the JSON reads as an empty string or false, so a set that
                // leaves out "for" expects a tag without a condition.
                EXPECT_EQ(tag.keyExpression, tagInfo.value("key").toString());
                EXPECT_EQ(tag.forExpression, tagInfo.value("for").toString());
                EXPECT_EQ(tag.unique, tagInfo.value("unique").toBool());
                EXPECT_EQ(tag.descending, tagInfo.value("descending").toBool());

                const dbf::CdxKeyType type = cdxtest::keyTypeOf(tag.keyExpression, fields);
                auto handle = (*file)->tag(tag.name, type);
                ASSERT_TRUE(handle.ok());
                auto entries = handle->entries();
                ASSERT_TRUE(entries.ok()) << entries.error().message.toStdString();
                QList<int> order;
                for (const dbf::CdxEntry &e : *entries) {
                    // Both bounds must hold before the flag is read: record 0 would wrap round to
                    // a huge index, and in a table of 3 records number 3 reads deleted[2].
                    ASSERT_GE(e.recno, 1u);
                    ASSERT_LE(e.recno, deleted.size());
                    if (!deleted[e.recno - 1])
                        order << int(e.recno);
                }
                QList<int> want;
                for (const QJsonValue &v : expected.value(tag.name).toArray())
                    want << v.toInt();
                EXPECT_EQ(order, want);

                // Moving entry by entry gives the same order as the bulk walk.
                QList<int> stepped;
                auto at = handle->first();
                ASSERT_TRUE(at.ok());
                std::optional<dbf::CdxEntry> current = *at;
                // The guard allows one round more than there are entries. A next() that runs in a
                // circle over 3 entries stops after 4 rounds, and the list that is too long then
                // fails the comparison.
                for (size_t guard = 0; current && guard <= entries->size(); ++guard) {
                    if (!deleted[current->recno - 1])
                        stepped << int(current->recno);
                    auto next = handle->next(*current);
                    ASSERT_TRUE(next.ok());
                    current = *next;
                }
                EXPECT_EQ(stepped, want);
            }
            // The check runs twice, once with the key type of every tag and once without being
            // told any types.
            cdxtest::expectSound(cdxPath, [&](const dbf::CdxTagInfo &tag) {
                return std::optional<dbf::CdxKeyType>(cdxtest::keyTypeOf(tag.keyExpression, fields));
            });
            cdxtest::expectSound(cdxPath);
        }
    }
    // With no folder or no JSON file the loops above do nothing and would report success.
    EXPECT_GT(sets, 0);
}

} // namespace
