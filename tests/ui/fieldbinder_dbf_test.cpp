/*
 * Runs the binder against a real table file instead of the in-memory source. Each test starts with
 * a fresh table in a temporary directory, opened through a server and wrapped in a record source
 * for the binder. Edits are typed into the form, and a second cursor on the same file then shows
 * whether they were stored. Binders are created in the tests, so they go before the form and the
 * source they use.
 */
#include "platform/dbf/dbserver.h"
#include "ui/core/dbserverrecordsource.h"
#include "ui/fieldbinder.h"
#include "ui_binderform.h"
#include "recordinguserinterface.h"
#include "uitesthelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The Designer form over a small real table of two candidates.
class FieldBinderOnATableTest : public ::testing::Test {
protected:
    // The preparation is done in SetUp and not in a constructor because the ASSERT macros need a
    // function returning void.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("SCHUELER.DBF"));
        // Name, type, length and decimals of each field; NOTE has three characters, one of them a
        // decimal.
        const dbf::Structure structure{{QStringLiteral("NAME"), 'C', 20, 0},     {QStringLiteral("NOTE"), 'N', 3, 1},
                                       {QStringLiteral("PUNKTE"), 'N', 8, 2},    {QStringLiteral("GEB_DATUM"), 'D', 8, 0},
                                       {QStringLiteral("BEMERKZEIL"), 'M', 10, 0}, {QStringLiteral("RUECKTRITT"), 'L', 1, 0},
                                       {QStringLiteral("KLASSE"), 'C', 7, 0}};
        ASSERT_FALSE(dbf::DBCREATE(path, structure).failed());
        {
            // The writer lives in its own block and is closed before the server under test opens
            // the same file.
            dbf::DBSERVER writer(path, false);
            ASSERT_TRUE(writer.USED());
            ASSERT_TRUE(writer.APPEND());
            writer.FIELDPUT(QStringLiteral("NAME"), QStringLiteral("Ozan"));
            writer.FIELDPUT(QStringLiteral("NOTE"), 2.5);
            writer.FIELDPUT(QStringLiteral("PUNKTE"), 123.45);
            writer.FIELDPUT(QStringLiteral("GEB_DATUM"), QDate(2009, 5, 17));
            writer.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral("Zeile 1\r\nZeile 2"));
            writer.FIELDPUT(QStringLiteral("RUECKTRITT"), false);
            writer.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9a"));
            // This record gets no PUNKTE, GEB_DATUM or BEMERKZEIL, so the form can be checked
            // against fields that were never filled.
            ASSERT_TRUE(writer.APPEND());
            writer.FIELDPUT(QStringLiteral("NAME"), QStringLiteral("Özdemir"));
            writer.FIELDPUT(QStringLiteral("NOTE"), 1.0);
            writer.FIELDPUT(QStringLiteral("RUECKTRITT"), true);
            writer.FIELDPUT(QStringLiteral("KLASSE"), QStringLiteral("9b"));
            ASSERT_TRUE(writer.CLOSE());
        }
        server = std::make_unique<dbf::DBSERVER>(path);
        ASSERT_TRUE(server->USED());
        source = std::make_unique<DbServerRecordSource>(*server);
        form.setupUi(&window);
        ASSERT_TRUE(uitest::showActive(window));
    }

    // A second cursor reads what reached the file.
    QVariant stored(quint32 recno, const char *field)
    {
        // Opened anew for each call, so the value comes from the file and not from the server
        // under test. Record numbers start at 1.
        dbf::DBSERVER reader(path, true, true);
        reader.GOTO(recno);
        return reader.FIELDGET(QString::fromLatin1(field));
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // source goes before the server it refers to, and the directory is removed last, after the
    // table is closed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<dbf::DBSERVER> server;
    std::unique_ptr<DbServerRecordSource> source;
    QWidget window;
    Ui::BINDERFORM_VO form;
    RecordingUserInterface ui;
};

TEST_F(FieldBinderOnATableTest, ShowsEditsAndMoves)
{
    FieldBinder binder(&window, source.get());
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Ozan"));
    EXPECT_EQ(form.sleNote->text(), QStringLiteral("2,5"));
    EXPECT_EQ(form.slePunkte->TEXTVALUE().trimmed(), QStringLiteral("123,45"));
    EXPECT_EQ(form.sleGeburtstag->TEXTVALUE(), QStringLiteral("17.05.2009"));
    EXPECT_EQ(form.lblKlasse->text(), QStringLiteral("9a"));

    // An edit, then a move: the edit reaches the table, the form shows the next record.
    form.sleName->setFocus();
    // With the old text selected, typing replaces it.
    form.sleName->selectAll();
    QTest::keyClicks(form.sleName, QStringLiteral("Paul"));
    form.sleNote->setFocus();
    form.sleNote->selectAll();
    QTest::keyClicks(form.sleNote, QStringLiteral("3,2"));
    // The cursor is still in the mark field, so the move itself has to write 3,2 before it leaves
    // the record.
    ASSERT_TRUE(source->SKIP(1));
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Özdemir"));
    EXPECT_TRUE(form.chkRuecktritt->isChecked());
    EXPECT_EQ(form.sleGeburtstag->TEXTVALUE(), QStringLiteral("  .  .    "));
    // Character fields are filled up with blanks to their length, hence the trim.
    EXPECT_EQ(stored(1, "NAME").toString().trimmed(), QStringLiteral("Paul"));
    EXPECT_DOUBLE_EQ(stored(1, "NOTE").toDouble(), 3.2);

    // Going back shows the name as it is now stored, not the text the form first had.
    ASSERT_TRUE(source->SKIP(-1));
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Paul"));
}

TEST_F(FieldBinderOnATableTest, AValueThatDoesNotFitIsRefused)
{
    FieldBinder binder(&window, source.get());
    form.sleNote->setFocus();
    form.sleNote->selectAll();
    // With its one decimal, 123 would need five characters, but the field has three. The refusal
    // comes on leaving the field: the old text returns and one error tone is heard.
    QTest::keyClicks(form.sleNote, QStringLiteral("123"));
    form.sleName->setFocus();
    EXPECT_EQ(form.sleNote->text(), QStringLiteral("2,5"));
    EXPECT_EQ(ui.errorTones, 1);
    // Commits first, so that a wrongly accepted value would be in the file for the second cursor
    // to find.
    ASSERT_TRUE(source->COMMIT());
    EXPECT_DOUBLE_EQ(stored(1, "NOTE").toDouble(), 2.5);
}

}  // namespace
