/*
 * Checks the binder between a Designer form and a record source, here the in-memory one, whose
 * records can be read directly. The binder fills the widgets from the current record, writes an
 * edit when its field is left or the record is about to change, and reloads the widgets after a
 * move. Edits that cannot be stored are taken back in the form and reported through the recording
 * user interface.
 */
#include "ui/fieldbinder.h"
#include "ui_binderform.h"
#include "fakerecordsource.h"
#include "recordinguserinterface.h"
#include "uitesthelpers.h"

#include <gtest/gtest.h>

namespace {

// The binder is not part of the fixture; each test creates its own over the form already shown,
// and it is destroyed before the form and the server.
class FieldBinderTest : public ::testing::Test {
protected:
    FieldBinderTest()
    {
        form.setupUi(&window);
        EXPECT_TRUE(uitest::showActive(window));
    }

    QWidget window;
    Ui::BINDERFORM_VO form;
    FakeRecordSource server;
    RecordingUserInterface ui;
};

TEST_F(FieldBinderTest, TheFormShowsTheCurrentRecord)
{
    FieldBinder binder(&window, &server);
    // The form names one field that the server does not have. The binder lists it and still fills
    // the others.
    EXPECT_EQ(binder.unknownFields(), QStringList{QStringLiteral("GIBTESNICHT")});
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Ozan"));
    // The limit comes from the field's length in the server's specification.
    EXPECT_EQ(form.sleName->maxLength(), 20);
    EXPECT_EQ(form.sleNote->text(), QStringLiteral("2,5"));
    // Right-aligned to the field's eight characters, so two blanks come before 123,45.
    EXPECT_EQ(form.slePunkte->TEXTVALUE(), QStringLiteral("  123,45"));
    EXPECT_EQ(form.sleGeburtstag->TEXTVALUE(), QStringLiteral("17.05.2009"));
    EXPECT_EQ(form.mleBemerkung->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_FALSE(form.chkRuecktritt->isChecked());
    EXPECT_EQ(form.lblKlasse->text(), QStringLiteral("9a"));
}

TEST_F(FieldBinderTest, AnEditReachesTheServerAtTheLatestBeforeAMove)
{
    FieldBinder binder(&window, &server);
    form.sleName->setFocus();
    form.sleName->selectAll();
    QTest::keyClicks(form.sleName, QStringLiteral("Paul"));
    // Leaving the name field writes the name; the number typed next stays pending.
    form.slePunkte->setFocus();
    QTest::keyClick(form.slePunkte, Qt::Key_Home);
    // The cursor goes just before the comma, so the 7 becomes the last digit before it: 123,45
    // turns into 1237,45.
    form.slePunkte->setCursorPosition(form.slePunkte->TEXTVALUE().indexOf(QLatin1Char(',')));
    QTest::keyClicks(form.slePunkte, QStringLiteral("7"));
    // Still in the number field: the move writes it first.
    server.skip(1);
    // Read from record 0 by its index, as the server already stands on record 1.
    EXPECT_EQ(server.records[0][QStringLiteral("NAME")].toString(), QStringLiteral("Paul"));
    EXPECT_DOUBLE_EQ(server.records[0][QStringLiteral("PUNKTE")].toDouble(), 1237.45);
    // The move shows the next record.
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Özdemir"));
    EXPECT_EQ(form.sleGeburtstag->TEXTVALUE(), QStringLiteral("  .  .    "));
    EXPECT_TRUE(form.chkRuecktritt->isChecked());
    EXPECT_EQ(form.lblKlasse->text(), QStringLiteral("9b"));
    server.skip(-1);
    EXPECT_EQ(form.slePunkte->TEXTVALUE(), QStringLiteral(" 1237,45"));
}

TEST_F(FieldBinderTest, AMarkIsRoundedAndLettersAreRefused)
{
    FieldBinder binder(&window, &server);
    // setText neither marks the text as modified nor emits textEdited, so both are done by hand to
    // make it look typed.
    form.sleNote->setText(QStringLiteral("2.55"));
    form.sleNote->setModified(true);
    emit form.sleNote->textEdited(form.sleNote->text());
    // Writes without a change of focus. NOTE has one decimal, so 2.55 is stored as 2.6; the point
    // is accepted on input, and the form shows a comma.
    EXPECT_TRUE(binder.putEdit(QStringLiteral("NOTE")));
    EXPECT_DOUBLE_EQ(server.records[0][QStringLiteral("NOTE")].toDouble(), 2.6);
    EXPECT_EQ(form.sleNote->text(), QStringLiteral("2,6"));

    form.sleNote->setFocus();
    form.sleNote->selectAll();
    QTest::keyClicks(form.sleNote, QStringLiteral("x1"));
    form.sleName->setFocus();  // leaving the field writes it
    // The refused "x1" changes neither the record nor, in the end, the form. One tone and a status
    // message tell the user.
    EXPECT_DOUBLE_EQ(server.records[0][QStringLiteral("NOTE")].toDouble(), 2.6);
    EXPECT_EQ(form.sleNote->text(), QStringLiteral("2,6"));
    EXPECT_EQ(ui.errorTones, 1);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().kind, QStringLiteral("status"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("\"x1\" ist keine Zahl. Bitte eine Zahl eingeben."));
}

TEST_F(FieldBinderTest, AnImpossibleDateIsPutRightBeforeItIsWritten)
{
    FieldBinder binder(&window, &server);
    form.sleGeburtstag->setFocus();
    form.sleGeburtstag->setCursorPosition(0);
    // Gives 31.02.2010, which does not exist; the last day of that February, the 28th, is written.
    QTest::keyClicks(form.sleGeburtstag, QStringLiteral("31022010"));
    form.sleName->setFocus();
    EXPECT_EQ(server.records[0][QStringLiteral("GEB_DATUM")].toDate(), QDate(2010, 2, 28));
}

TEST_F(FieldBinderTest, ARefusedWriteShowsTheStoredValue)
{
    FieldBinder binder(&window, &server);
    // From here on the server refuses each write and supplies the error text. The binder shows
    // that text and puts the stored name back.
    server.locked = true;
    form.sleName->setFocus();
    form.sleName->selectAll();
    QTest::keyClicks(form.sleName, QStringLiteral("Zander"));
    form.mleBemerkung->setFocus();
    EXPECT_EQ(form.sleName->text(), QStringLiteral("Ozan"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Der Datensatz ist gesperrt."));
}

TEST_F(FieldBinderTest, AMultiLineTextIsWrittenWhenLeft)
{
    FieldBinder binder(&window, &server);
    form.mleBemerkung->setFocus();
    form.mleBemerkung->setPlainText(QStringLiteral("abc"));
    form.sleName->setFocus();
    EXPECT_EQ(server.records[0][QStringLiteral("BEMERKZEIL")].toString(), QStringLiteral("abc"));
    // Exactly one write: the name field only received the focus and must not be written.
    EXPECT_EQ(server.puts, 1);
}

}  // namespace
