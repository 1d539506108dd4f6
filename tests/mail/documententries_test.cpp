/*
 * Checks how document entries, a description with a file name, are saved, edited, stepped through
 * and deleted in a real table. The fixture sets up two temporary folders: one with the table and
 * its built-in first row, one with the texts that an entry may name. The tests open the table,
 * call the mail functions on its current record and compare the result code, the remaining rows
 * and the messages caught by RecordingUserInterface. The record position matters throughout, since
 * both the functions and the helper that lists the rows move it.
 */
#include "mail/documententries.h"

#include "base/globalstore.h"
#include "data/documentlist.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lists the rows as "description|file name" by walking the whole table. The walk ends behind the
// last record, so a test that goes on with the current record has to position the table again.
// Deleted records do not appear.
QString rows(dbf::DBSERVER &table)
{
    QStringList list;
    for (table.GOTOP(); !table.ISEOF(); table.SKIP())
        list << table.FIELDGET(QStringLiteral("BESCHREIB")).toString().trimmed() + u'|'
                    + table.FIELDGET(QStringLiteral("DATEINAME")).toString().trimmed();
    return list.join(QStringLiteral(" // "));
}

} // namespace

class DocumentEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        ASSERT_TRUE(mTexts.isValid());
        // The tests open DBPRUEFAUSDRUCK without a path, so this setting has to point to the
        // temporary folder before the first of them does.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + u'/');
        const data::TableSchema &schema = data::pruefAusdruckSchema();
        // The table must exist before ensureEmptyDocumentRow can put the built-in row into it.
        // That row has a description and no file name, and it is record 1 in the tests.
        ASSERT_FALSE(dbf::TableFile::create(mData.filePath(schema.openedName), schema.structure()).failed());
        ASSERT_TRUE(data::ensureEmptyDocumentRow(mData.path()));
        // Three names with accepted endings, a .txt that must be refused, and a second Brief.docx
        // in a subfolder, so that a refused path points to a file that does exist.
        for (const char *name : {"Brief.docx", "Vorlage.dotx", "alt.doc", "Notiz.txt", "sub/Brief.docx"}) {
            QDir(mTexts.path()).mkpath(QStringLiteral("sub"));
            QFile f(mTexts.filePath(QString::fromLatin1(name)));
            // Opening for writing is enough to create an empty file, which the destructor of QFile
            // closes. The subfolder has to be there first, because open creates no folders.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The texts folder as the settings hold it, with the closing slash.
        mFolder = mTexts.path() + u'/';
    }
    // The setting is global to the process and would otherwise go on naming a folder that is
    // removed with the fixture.
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    QTemporaryDir mData;
    QTemporaryDir mTexts;
    QString mFolder;
};

TEST_F(DocumentEntries, SaveInputKeepsOnlyBareDocumentNamesOfTheTextsFolder)
{
    // The first place takes the file name and the second the folder, both in upper case.
    const QString refusal = QStringLiteral("Die Datei %1 sollte sich im\r\nVerzeichnis %2 befinden.\r\n"
                                           "Dies ist jedoch nicht der Fall!\r\n\r\nEs wurde KEIN Eintrag vorgenommen!");
    // The accepted cases show that blanks around the file name are cut, that quotes in a
    // description survive and that an empty description is allowed. The refused ones fail for
    // different reasons: no such file, a wrong ending, a path in place of a bare name, or a
    // folder. A wrong kind gives neither a row nor a message.
    const struct {
        const char *description;
        QString fileName;
        const char *kind;
        mail::SaveResult result;
        QString stored;     // the new row, empty when nothing is stored
        QString refusedAs;  // the upper-cased name in the "Hinweis" text
    } cases[] = {
        {"Einladung", QStringLiteral("  Brief.docx "), "Textdokument", mail::SaveResult::Saved,
         QStringLiteral("Einladung|Brief.docx"), {}},
        {"Vorlage 'A' \"B\"", QStringLiteral("Vorlage.dotx"), "Dokumentvorlage", mail::SaveResult::Saved,
         QStringLiteral("Vorlage 'A' \"B\"|Vorlage.dotx"), {}},
        // The kind only steers the chooser: an old .doc is listed as well.
        {"Alt", QStringLiteral("alt.doc"), "Dokumentvorlage", mail::SaveResult::Saved, QStringLiteral("Alt|alt.doc"), {}},
        {"", QStringLiteral("Brief.docx"), "Textdokument", mail::SaveResult::Saved, QStringLiteral("|Brief.docx"), {}},
        {"Fehlt", QStringLiteral("Fehlt.docx"), "Textdokument", mail::SaveResult::NotInTextsFolder, {},
         QStringLiteral("FEHLT.DOCX")},
        {"Text", QStringLiteral("Notiz.txt"), "Textdokument", mail::SaveResult::NotInTextsFolder, {},
         QStringLiteral("NOTIZ.TXT")},
        {"Ordner", QStringLiteral("sub/Brief.docx"), "Textdokument", mail::SaveResult::NotInTextsFolder, {},
         QStringLiteral("SUB/BRIEF.DOCX")},
        {"Hoch", QStringLiteral("../Texte/Brief.docx"), "Textdokument", mail::SaveResult::NotInTextsFolder, {},
         QStringLiteral("../TEXTE/BRIEF.DOCX")},
        {"Absolut", QStringLiteral("%1Brief.docx"), "Textdokument", mail::SaveResult::NotInTextsFolder, {},
         QStringLiteral("%1BRIEF.DOCX")},
        {"Ordner", QStringLiteral("sub"), "Textdokument", mail::SaveResult::NotInTextsFolder, {}, QStringLiteral("SUB")},
        // The word processor's old kind names are no kinds here: nothing happens.
        {"Alt", QStringLiteral("Brief.docx"), "Word-Dokument", mail::SaveResult::WrongKind, {}, {}},
        {"Alt", QStringLiteral("Brief.docx"), "", mail::SaveResult::WrongKind, {}, {}},
    };
    for (const auto &c : cases) {
        // Puts the real texts folder in place of %1. The absolute path then names an existing,
        // otherwise acceptable file and is still refused, because it is not a bare name.
        const QString fileName = QString(c.fileName).replace(QStringLiteral("%1"), mFolder);
        SCOPED_TRACE(fileName.toStdString());
        // A new recorder for each case, so the message count starts at zero.
        RecordingUserInterface ui;
        data::DBPRUEFAUSDRUCK table;
        ASSERT_TRUE(table.USED());
        // The cases share one table file and the saved rows pile up, so the expectation is built
        // on what was there before.
        const QString before = rows(table);
        EXPECT_EQ(mail::SAVEINPUT(table, mFolder, QString::fromUtf8(c.description), fileName,
                                  QString::fromUtf8(c.kind), true),
                  c.result);
        if (c.stored.isEmpty())
            EXPECT_EQ(rows(table), before);
        else
            EXPECT_EQ(rows(table), before + QStringLiteral(" // ") + c.stored);
        if (c.refusedAs.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            // Ends the test here when no message came, as the next lines read the first one.
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Hinweis"));
            // Passing both values in one call to arg fills the places in a single pass, so a
            // percent sign in the file name is not taken for a place.
            EXPECT_EQ(ui.messages[0].text, refusal.arg(QString(c.refusedAs).replace(QStringLiteral("%1"), mFolder.toUpper()),
                                                       mFolder.toUpper()));
        }
        table.CLOSE();
    }
}

TEST_F(DocumentEntries, SaveInputCutsTheDescriptionAndEditsTheCurrentRecord)
{
    RecordingUserInterface ui;
    data::DBPRUEFAUSDRUCK table;
    ASSERT_TRUE(table.USED());
    // 45 plus 5 plus 5 letters make 55, and the field holds 50. The five capital C are cut off,
    // and the stored text fills the field without padding.
    const QString longText = QString(45, u'a') + QStringLiteral("bbbbbCCCCC");
    ASSERT_EQ(mail::SAVEINPUT(table, mFolder, longText, QStringLiteral("Brief.docx"), QStringLiteral("Textdokument"), true),
              mail::SaveResult::Saved);
    // Saving ends on the first record.
    EXPECT_EQ(table.RECNO(), 1u);
    // The new record was appended at the end, while saving left the table on record 1.
    table.GOBOTTOM();
    EXPECT_EQ(table.FIELDGET(QStringLiteral("BESCHREIB")).toString(), longText.left(50));
    EXPECT_TRUE(table.FIELDGET(QStringLiteral("DATEN")).toString().trimmed().isEmpty());
    EXPECT_EQ(table.FIELDGET(QStringLiteral("ID")).toDouble(), 0.0);

    // Editing writes into the record it stands on and appends nothing.
    table.GOBOTTOM();
    // The last argument decides between the two ways: true appends a record, false writes into the
    // current one, here record 2. The blank before the file name is cut in this way too.
    ASSERT_EQ(mail::SAVEINPUT(table, mFolder, QStringLiteral("Neu"), QStringLiteral(" Vorlage.dotx"),
                              QStringLiteral("Dokumentvorlage"), false),
              mail::SaveResult::Saved);
    EXPECT_EQ(rows(table), QStringLiteral("leeres Seriendruck-Dokument| // Neu|Vorlage.dotx"));
    EXPECT_EQ(table.RECCOUNT(), 2u);
    // Closed first, so that the second server is judged by what reached the file.
    table.CLOSE();

    // The file holds it for every other reader.
    dbf::DBSERVER readBack(mData.filePath(data::pruefAusdruckSchema().openedName), true, true);
    ASSERT_TRUE(readBack.USED());
    EXPECT_EQ(rows(readBack), QStringLiteral("leeres Seriendruck-Dokument| // Neu|Vorlage.dotx"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DocumentEntries, BuiltInEntryDeleteAndMoves)
{
    RecordingUserInterface ui;
    data::DBPRUEFAUSDRUCK table;
    ASSERT_TRUE(table.USED());
    // Records 2 to 4, after the built-in one. The part before the first dot serves as description,
    // so "Brief.docx" is saved as "Brief".
    for (const char *name : {"Brief.docx", "Vorlage.dotx", "alt.doc"})
        ASSERT_EQ(mail::SAVEINPUT(table, mFolder, QString::fromLatin1(name).section(u'.', 0, 0), QString::fromLatin1(name),
                                  QStringLiteral("Textdokument"), true),
                  mail::SaveResult::Saved);
    table.GOTOP();
    EXPECT_TRUE(mail::isBuiltInEntry(table));
    table.SKIP();
    EXPECT_FALSE(mail::isBuiltInEntry(table));

    // Moves: SKIPNEXT stays on the last record, SKIPPREVIOUS on the first.
    table.GOBOTTOM();
    // On the last record the move still reports success, but the position stays at 4 and does not
    // run to the end of the file.
    EXPECT_TRUE(mail::skipNextStayingOnLast(table));
    EXPECT_FALSE(table.ISEOF());
    EXPECT_EQ(table.RECNO(), 4u);
    table.GOTOP();
    EXPECT_TRUE(mail::skipPreviousStayingOnFirst(table));
    EXPECT_EQ(table.RECNO(), 1u);
    EXPECT_TRUE(mail::skipNextStayingOnLast(table));
    EXPECT_EQ(table.RECNO(), 2u);

    // The delete only marks the record: the shared table is not packed.
    ASSERT_TRUE(mail::deleteEntry(table));
    // Record 2 was deleted, and the position goes back to record 1. RECCOUNT still includes the
    // marked record, while a walk through the table leaves it out.
    EXPECT_EQ(table.RECNO(), 1u);
    EXPECT_EQ(table.RECCOUNT(), 4u);
    EXPECT_EQ(rows(table), QStringLiteral("leeres Seriendruck-Dokument| // Vorlage|Vorlage.dotx // alt|alt.doc"));
    // GOTO reaches a record by its number even when it is marked as deleted, which is how the mark
    // can be checked.
    table.GOTO(2);
    EXPECT_TRUE(table.DELETED());
    // The document file stays.
    EXPECT_TRUE(QFile::exists(mTexts.filePath(QStringLiteral("Brief.docx"))));
    // The moves pass over the deleted record.
    table.GOTOP();
    mail::skipNextStayingOnLast(table);
    // From record 1 the next one still visible is 3.
    EXPECT_EQ(table.RECNO(), 3u);
    table.CLOSE();
    const std::optional<QStringList> descriptions = data::readDocumentDescriptions(mData.path());
    // The result is optional, so it is tested before the loop reads through it.
    ASSERT_TRUE(descriptions.has_value());
    QStringList trimmed;
    for (const QString &d : *descriptions)
        trimmed << d.trimmed();
    EXPECT_EQ(trimmed, (QStringList{"leeres Seriendruck-Dokument", "Vorlage", "alt"}));

    // Kinds and their chooser patterns.
    EXPECT_EQ(mail::documentFilter(QStringLiteral("Textdokument")), QStringLiteral("*.DOC*"));
    EXPECT_EQ(mail::documentFilter(QStringLiteral("Dokumentvorlage")), QStringLiteral("*.DOT*"));
    // A kind that is not known gives an empty pattern.
    EXPECT_TRUE(mail::documentFilter(QStringLiteral("Word-Vorlage")).isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}
