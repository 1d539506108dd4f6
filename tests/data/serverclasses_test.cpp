/*
 * Checks the thin and the generated server classes against tables created from their own schemas.
 * A parameterised test takes each schema of allSchemas() through creation, opening by the thin
 * class, an append and a second opening by the generated class. The remaining tests cover the data
 * folder, creation by name and the typed accessor. Thin classes find their folder through the
 * global CDATPFAD, while generated ones are given a path, and both report a failed open through
 * USED() and lastError() on an object that still exists.
 */
#include "data/serverclasses.h"

#include "datafoldertest.h"

#include <QDate>
#include <QFileInfo>
#include <QMap>

namespace {

using datatest::DataFolderTest;

// Copies only the pointers, so the tests read the very schema objects that the classes use.
std::vector<const data::TableSchema *> allSchemasVector()
{
    const QList<const data::TableSchema *> schemas = data::allSchemas();
    return std::vector<const data::TableSchema *>(schemas.begin(), schemas.end());
}

// ---- every table: created from its schema, it reopens with that layout ------

class ServerClassTables : public DataFolderTest, public ::testing::WithParamInterface<const data::TableSchema *> {};

// The table goes through two classes in turn: the thin one finds it empty and appends a record,
// and the generated one must then find that record.
TEST_P(ServerClassTables, TableCreatedFromTheSchemaReopensWithItsStructure)
{
    const data::TableSchema &schema = *GetParam();
    create(schema);
    std::unique_ptr<data::SchemaServer> server = data::createThinServer(schema.thinClassName);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->USED()) << errorText(*server);
    EXPECT_EQ(server->DBSTRUCT(), schema.structure());
    EXPECT_EQ(server->tableFile()->recordLength(), schema.recordLength());
    EXPECT_EQ(server->FCOUNT(), schema.fields.size());
    EXPECT_EQ(server->RECCOUNT(), 0u);
    EXPECT_EQ(server->hyperLabel().CAPTION(), schema.label);
    const QList<data::FieldDescEntry> description = server->FIELDDESC();
    // Must hold before the loop, which uses the same index in both lists and so also checks that
    // the fields keep the schema's order.
    ASSERT_EQ(description.size(), schema.fields.size());
    for (qsizetype i = 0; i < description.size(); ++i) {
        EXPECT_EQ(description[i].dbfName, schema.fields[i].spec.name);
        EXPECT_EQ(description[i].spec.LENGTH(), schema.fields[i].spec.width);
        EXPECT_EQ(description[i].spec.LABEL().CAPTION(), schema.fields[i].caption);
    }
    EXPECT_TRUE(server->APPEND()) << errorText(*server);
    // Closes the file explicitly, because the server object itself lives on until the end of the
    // test while the generated class opens the same table.
    EXPECT_TRUE(server->CLOSE());

    // The generated class opens the same file given by its path.
    std::unique_ptr<data::SchemaServer> generated;
    const QString file = path(schema.openedName);
    // Each generated class is a type of its own and createThinServer does not know their names, so
    // the type is chosen here by hand. A schema without a branch leaves the pointer null and fails
    // at the ASSERT below; a new table therefore needs a new branch.
    if (schema.className == "DBQVPW_HS_VO") generated = std::make_unique<data::DBQVPW_HS_VO>(file);
    else if (schema.className == "DBQVHS_VO") generated = std::make_unique<data::DBQVHS_VO>(file);
    else if (schema.className == "DBPROJEKT_VO") generated = std::make_unique<data::DBPROJEKT_VO>(file);
    else if (schema.className == "DBKLASSEN_VO") generated = std::make_unique<data::DBKLASSEN_VO>(file);
    else if (schema.className == "DBBARCODE_VO") generated = std::make_unique<data::DBBARCODE_VO>(file);
    else if (schema.className == "DBPRUEFAUSDRUCK_VO") generated = std::make_unique<data::DBPRUEFAUSDRUCK_VO>(file);
    else if (schema.className == "DBLEHRER_VO") generated = std::make_unique<data::DBLEHRER_VO>(file);
    else if (schema.className == "DBPRUEFTAGE_VO") generated = std::make_unique<data::DBPRUEFTAGE_VO>(file);
    else if (schema.className == "DBPRUEFKOMMISSION_VO")
        generated = std::make_unique<data::DBPRUEFKOMMISSION_VO>(file);
    else if (schema.className == "DBPRUEFKOMMLEHRER_VO")
        generated = std::make_unique<data::DBPRUEFKOMMLEHRER_VO>(file);
    else if (schema.className == "DBPRUEFSCHUELER_VO") generated = std::make_unique<data::DBPRUEFSCHUELER_VO>(file);
    else if (schema.className == "DBPRUEFTMPSCHUELER_VO")
        generated = std::make_unique<data::DBPRUEFTMPSCHUELER_VO>(file);
    else if (schema.className == "DBPRUEFPLAN_VO") generated = std::make_unique<data::DBPRUEFPLAN_VO>(file);
    ASSERT_NE(generated, nullptr);
    ASSERT_TRUE(generated->USED()) << errorText(*generated);
    EXPECT_EQ(generated->DBSTRUCT(), schema.structure());
    // The one record is the blank one appended through the thin class, which shows that both
    // opened the same file.
    EXPECT_EQ(generated->RECCOUNT(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ServerClassTables, ::testing::ValuesIn(allSchemasVector()),
                         [](const ::testing::TestParamInfo<const data::TableSchema *> &info) {
                             // The name becomes part of the test name, so thin class names must be
                             // unique and consist of letters, digits and underscores.
                             return info.param->thinClassName.toStdString();
                         });

// ---- the thin classes ----------------------------------------------------------

class ThinServer : public DataFolderTest {};

TEST_F(ThinServer, NamedClassesOpenTheirTableInTheDataFolder)
{
    create(data::klassenSchema());
    create(data::lehrerSchema());
    data::DBKLASSEN classes;
    ASSERT_TRUE(classes.USED()) << errorText(classes);
    EXPECT_EQ(classes.schema().thinClassName, "DBKLASSEN");
    EXPECT_EQ(QFileInfo(classes.fileName()).fileName(), "Klassen.dbf");
    data::DBLEHRER teachers;
    ASSERT_TRUE(teachers.USED()) << errorText(teachers);
    // Thin and generated class share one schema, so a thin server's schema also carries the name
    // of the generated class.
    EXPECT_EQ(teachers.schema().className, "DBLEHRER_VO");
}

TEST_F(ThinServer, RefusesToOpenWithoutADataFolder)
{
    create(data::klassenSchema());
    // The table exists, so the refusal can only come from the folder setting. It is read when the
    // server is constructed, which is why it changes before each object.
    SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    data::DBKLASSEN unset;
    EXPECT_FALSE(unset.USED());
    ASSERT_TRUE(unset.lastError().has_value());
    EXPECT_EQ(unset.lastError()->osCode, 3);

    SETGLOBAL(QStringLiteral("CDATPFAD"), folder() + QStringLiteral("fehlt/"));
    data::DBKLASSEN missing;
    EXPECT_FALSE(missing.USED());
}

TEST_F(ThinServer, MissingTableIsAnErrorOfItsOwnKind)
{
    // No table was created in this test. The folder is there and only the file is absent, which
    // gives a kind of its own and also reaches the list of reported errors.
    data::DBQVPW_HS server;
    EXPECT_FALSE(server.USED());
    ASSERT_TRUE(server.lastError().has_value());
    EXPECT_EQ(server.lastError()->kind, dbf::ErrorKind::MissingTable);
    EXPECT_FALSE(datatest::reportedErrors().empty());
}

TEST_F(ThinServer, CreatedByNameOnlyForThinClassNames)
{
    create(data::barcodeSchema());
    // Case is ignored in the name. The returned pointer is a temporary that dies at the end of the
    // statement, so the table is free again for the exclusive open further down.
    EXPECT_NE(data::createThinServer("dbBarcode"), nullptr);
    EXPECT_EQ(data::createThinServer("DBBARCODE_VO"), nullptr);
    EXPECT_EQ(data::createThinServer("DBUNBEKANNT"), nullptr);
    // This table was never created, yet an object comes back: null means an unknown name only, and
    // callers must still ask USED().
    EXPECT_NE(data::createThinServer("DBPRUEFTAGE"), nullptr);
    std::unique_ptr<data::SchemaServer> exclusive = data::createThinServer("DBBARCODE", false, false);
    ASSERT_TRUE(exclusive && exclusive->USED());
    EXPECT_FALSE(exclusive->isShared());
    // Exclusive use keeps every other open out.
    data::DBBARCODE other;
    EXPECT_FALSE(other.USED());
}

// ---- the typed accessor ------------------------------------------------------------

TEST_F(ThinServer, TypedAccessorGivesEachTeacherFieldItsProgramType)
{
    create(data::lehrerSchema());
    data::DBLEHRER teachers;
    // A blank record is enough, because the type follows from the field's definition and not from
    // its content: an empty date still reads as a QDate.
    ASSERT_TRUE(teachers.APPEND()) << errorText(teachers);
    QMap<int, int> counts;
    const QList<data::FieldDescription> &fields = data::lehrerSchema().fields;
    EXPECT_EQ(teachers.value("LEHRER_ID").typeId(), QMetaType::Double);
    EXPECT_EQ(teachers.value("BARCODE").typeId(), QMetaType::QString);
    // Starts at 2, leaving out the first two fields of the list. The five counts below add up to
    // 128 fields; changing a field's type or width in the schema can move it from one count to
    // another.
    for (qsizetype i = 2; i < fields.size(); ++i)
        ++counts[teachers.value(fields[i].spec.name).typeId()];
    EXPECT_EQ(counts.value(QMetaType::QString), 41);
    EXPECT_EQ(counts.value(QMetaType::QDate), 26);
    EXPECT_EQ(counts.value(QMetaType::Bool), 21);
    EXPECT_EQ(counts.value(QMetaType::Int), 18);
    EXPECT_EQ(counts.value(QMetaType::Double), 22);
}

TEST_F(ThinServer, TypedAccessorWritesAndRefusesWhatDoesNotFit)
{
    create(data::qvpwHsSchema());
    data::DBQVPW_HS candidates;
    ASSERT_TRUE(candidates.APPEND()) << errorText(candidates);
    // Written as DeuJ and read back below as DEUJ: field names ignore case.
    EXPECT_EQ(candidates.setValue("DeuJ", 2.5), QVariant(2.5));
    // Character values come back padded with blanks to the width of the field.
    EXPECT_EQ(candidates.setValue("KLASSE", QStringLiteral("9a")), QVariant(QStringLiteral("9a            ")));
    EXPECT_EQ(candidates.setValue("PDEU", true), QVariant(true));
    EXPECT_EQ(candidates.setValue("GEB_DATUM", QDate(2010, 5, 3)), QVariant(QDate(2010, 5, 3)));
    EXPECT_EQ(candidates.setValue("PRNR", 17), QVariant(17));

    // Each entry fails for its own reason: wrong type, too many places, no date, or an unknown
    // field. 12.5 needs four characters where N 3.1 has three.
    struct Refused {
        const char *field;
        QVariant value;
    } refused[] = {
        {"DEUJ", QStringLiteral("gut")},    // not a number
        {"DEUJ", 12.5},                     // does not fit N 3.1
        {"PRNR", 1000},                     // does not fit N 3.0
        {"GEB_DATUM", QStringLiteral("morgen")},
        {"GESJ", 2.0},                      // no field of the file
    };
    for (const Refused &r : refused) {
        EXPECT_FALSE(candidates.setValue(r.field, r.value).isValid()) << r.field;
        EXPECT_TRUE(candidates.lastError().has_value()) << r.field;
    }
    // Refused values leave the fields as they were, also after the write.
    ASSERT_TRUE(candidates.COMMIT());
    // Goes back to the only record, so the reads below see it after the write and not just the
    // state left by setValue.
    ASSERT_TRUE(candidates.GOTOP());
    EXPECT_EQ(candidates.value("DEUJ"), QVariant(2.5));
    EXPECT_EQ(candidates.value("PRNR"), QVariant(17));
    EXPECT_EQ(candidates.value("GEB_DATUM"), QVariant(QDate(2010, 5, 3)));
}

TEST_F(ThinServer, ProposalTextsKeepAllThreeHundredCharacters)
{
    create(data::projektSchema());
    // 6 + 294 = 300 characters. That is more than the 255 which the single width byte of a DBF
    // field descriptor can state, and the umlauts would show any counting of UTF-8 bytes.
    const QString text = QStringLiteral("01-02 ") + QString(294, QChar(u'ä'));
    {
        // The inner scope destroys this server and closes the table without an explicit COMMIT, so
        // the second server reads what the closing left in the file.
        data::DBPROJEKT proposals;
        ASSERT_TRUE(proposals.APPEND()) << errorText(proposals);
        proposals.setValue("TEXTE", text);
        proposals.setValue("VORGABE", 2);
    }
    data::DBPROJEKT proposals;
    // A newly opened table stands on its first record, so no GOTOP is needed. The text comes back
    // without padding because it fills the field exactly.
    EXPECT_EQ(proposals.value("TEXTE"), QVariant(text));
    EXPECT_EQ(proposals.value("VORGABE"), QVariant(2));
}

} // namespace
