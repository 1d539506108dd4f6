/*
 * Checks which names pass as document files and how the table of printouts, PruefAusdruck.dbf, is
 * kept and read. CHECKPRUEFAUSDRUCK and ensureEmptyDocumentRow put one row for an empty document
 * into a table without live rows, and FILLPRINTARR copies the descriptions into the global value
 * GAVORGABE. The fixture writes and reads rows through servers that close before the next call, so
 * each step works on the file.
 */
#include "data/documentlist.h"

#include "datafoldertest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DocumentFileName, AcceptsOnlyBareDocumentNames)
{
    // Blanks around the name and the case of the extension do not matter, and only the last
    // extension counts, as in "Brief.v2.docm". Separators, a drive colon, two dots in a row and a
    // tab are refused, and so is a name that is all extension.
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Einladung.docx", true},   {"Brief.DOC", true},         {"Vorlage.dotx", true},
        {" Elternbrief.doc ", true}, {"Brief.v2.docm", true},     {"", false},
        {"   ", false},             {"Brief.pdf", false},        {"Brief", false},
        {".docx", false},           {"../Brief.docx", false},    {"..\\Brief.docx", false},
        {"Texte/Brief.docx", false}, {"C:Brief.docx", false},     {"\\\\server\\a.doc", false},
        {"a..docx", false},         {"Brief\t.docx", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::isDocumentFileName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

class DocumentList : public datatest::DataFolderTest {
protected:
    // Gives "description|file name" for each row that moving through the table reaches; deleted
    // records do not appear.
    QStringList rows()
    {
        dbf::DBSERVER server(path("PruefAusdruck.dbf"));
        QStringList result;
        for (server.GOTOP(); !server.ISEOF(); server.SKIP())
            result << server.FIELDGET("BESCHREIB").toString().trimmed() + u'|'
                    + server.FIELDGET("DATEINAME").toString().trimmed();
        return result;
    }
    void addRow(const QString &description, const QString &file, bool deleted = false)
    {
        dbf::DBSERVER server(path("PruefAusdruck.dbf"));
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("BESCHREIB", description);
        server.FIELDPUT("DATEINAME", file);
        if (deleted) {
            EXPECT_TRUE(server.DELETE());
        }
    }
};

TEST_F(DocumentList, EmptyTableGetsTheEmptyDocumentRow)
{
    create(data::pruefAusdruckSchema());
    data::CHECKPRUEFAUSDRUCK();
    EXPECT_EQ(rows(), QStringList({"leeres Seriendruck-Dokument|"}));
    // The row from the first call makes the table non-empty, so a second call adds nothing.
    data::CHECKPRUEFAUSDRUCK();
    EXPECT_EQ(rows(), QStringList({"leeres Seriendruck-Dokument|"}));
}

// A table whose rows are all deleted is an empty table.
TEST_F(DocumentList, AllDeletedTableGetsTheEmptyDocumentRow)
{
    create(data::pruefAusdruckSchema());
    addRow("Alt", "Alt.doc", true);
    addRow("Älter", "Aelter.doc", true);
    EXPECT_TRUE(data::ensureEmptyDocumentRow(folder()));
    EXPECT_EQ(rows(), QStringList({"leeres Seriendruck-Dokument|"}));
    EXPECT_TRUE(data::ensureEmptyDocumentRow(folder()));
    EXPECT_EQ(rows(), QStringList({"leeres Seriendruck-Dokument|"}));
    EXPECT_TRUE(data::FILLPRINTARR());
    EXPECT_EQ(GETGLOBAL("GAVORGABE").toStringList().size(), 1);
}

TEST_F(DocumentList, TableWithRowsStaysAsItIs)
{
    create(data::pruefAusdruckSchema());
    addRow("Einladung", "Einladung.docx");
    EXPECT_TRUE(data::ensureEmptyDocumentRow(folder()));
    EXPECT_EQ(rows(), QStringList({"Einladung|Einladung.docx"}));
}

TEST_F(DocumentList, DescriptionsInRecordOrderGoIntoTheGlobalStore)
{
    create(data::pruefAusdruckSchema());
    addRow("leeres Seriendruck-Dokument", "");
    addRow("Zeugnisbrief", "Brief.doc");
    addRow("Alt", "Alt.doc", true);
    addRow("Einladung", "Einladung.dotx");
    EXPECT_TRUE(data::FILLPRINTARR());
    const QStringList list = GETGLOBAL("GAVORGABE").toStringList();
    // Three of the four rows, since the deleted "Alt" is left out and the others keep their order.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].trimmed(), "leeres Seriendruck-Dokument");
    EXPECT_EQ(list[1].trimmed(), "Zeugnisbrief");
    EXPECT_EQ(list[2].trimmed(), "Einladung");
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(DocumentList, MissingTableIsReported)
{
    EXPECT_FALSE(data::FILLPRINTARR());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, "information");
    EXPECT_EQ(mUi.messages[0].title, "ACHTUNG");
    EXPECT_EQ(mUi.messages[0].text, "Datei PruefAusdruck.DBF mit den Ausdruckdefinitionen fehlt!");
    EXPECT_FALSE(data::ensureEmptyDocumentRow(folder()));
    // Neither call creates the missing table; the row is added only to one that exists.
    EXPECT_FALSE(QFile::exists(path("PruefAusdruck.dbf")));
}

} // namespace
