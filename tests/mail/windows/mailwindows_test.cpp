/*
 * Drives the mail window, its settings dialog and the document chooser as a user would, with key
 * presses and mouse clicks, and checks what they show, send and store. A shared fixture fills a
 * temporary folder with three candidates and a settings file before a test starts. Outgoing mail
 * ends in a recording sender, message boxes in a recording user interface and opened documents in
 * a recording opener, so the outcome can be read back from lists. Global values and static hooks
 * outlive a single test, so whatever a test installs has to be reset before the next one runs.
 */
#include "mail/windows/dlgemail_setup.h"
#include "mail/windows/dtaemail.h"

#include "../../examplan/planfixtures.h"
#include "../../masterdata/windows/fakeshell.h"

#include "base/globalstore.h"
#include "mail/mailsettings.h"
#include "ui/grid/bbrowser.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Records mails instead of delivering them. Both lists grow by one per call, so the entries at the
// same index belong to the same send, unless a test clears one list alone.
class FakeSender : public mailer::MailSender {
public:
    mailer::SendResult send(const mailer::OutgoingMail &m, const mailer::MailSetup &setup) override
    {
        mails.append(m);
        setups.append(setup);
        // Reports success with an empty remainder, so a run in these tests can stop because of the
        // data but not because of the transport.
        return {true, {}};
    }
    QList<mailer::OutgoingMail> mails;
    QList<mailer::MailSetup> setups;
};

// Looks a widget up by object name; findChild descends into nested children, so the layout does
// not matter. A miss is recorded together with the name and null is returned. EXPECT is used
// because a fatal assertion needs a function returning void.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Flattens the recorded messages into one string, kind|title|text joined by " // ". A single
// comparison then covers number, order and wording, and an empty string means that no message came
// up.
QString shown(const RecordingUserInterface &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.kind + u'|' + m.title + u'|' + m.text;
    return list.join(QStringLiteral(" // "));
}

} // namespace

class MailWindow : public plantest::PlanFolder {
protected:
    // The base set-up runs first, since the lines after it use the folder and the tables. The
    // three candidates become grid rows 0, 1 and 2 in this order, and the tests address them by
    // these row numbers. Bauer has an empty address on purpose: he is the one a mailing must stop
    // at.
    void SetUp() override
    {
        PlanFolder::SetUp();
        SETGLOBAL(QStringLiteral("CINIPFAD"), mDir.path() + u'/');
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        addMailCandidate("0000001", "9a", "Anna", "Adler", "anna@schule.de");
        addMailCandidate("0000002", "9a", "Ben", "Bauer", "");
        addMailCandidate("0000003", "9b", "Cem", "Celik", "cem@schule.de");
        mail::writeMailSettings({QStringLiteral("smtp.schule.de"), QStringLiteral("p@schule.de"),
                                 QStringLiteral("geheim"), QStringLiteral("k@schule.de")});
    }
    // The dialog runner is set on the class and not on a window, so one left behind would still be
    // in force in the next test. The base tear-down comes last, in reverse of the set-up.
    void TearDown() override
    {
        DTAEMAIL::setSetupDialogRunner({});
        SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
        PlanFolder::TearDown();
    }
    // Appends one record and closes the table again, so that the window opens it afresh. The
    // ASSERT leaves just this helper, not the calling test. The texts are taken as Latin-1, which
    // the plain ASCII names satisfy.
    void addMailCandidate(const char *barcode, const char *klasse, const char *first, const char *last,
                          const char *address)
    {
        data::DBQVPW_HS table;
        ASSERT_TRUE(table.USED());
        EXPECT_TRUE(table.APPEND());
        table.setValue(QStringLiteral("BARCODE"), QString::fromLatin1(barcode));
        table.setValue(QStringLiteral("KLASSE"), QString::fromLatin1(klasse));
        table.setValue(QStringLiteral("VORNAME_S"), QString::fromLatin1(first));
        table.setValue(QStringLiteral("ZUNAME_S"), QString::fromLatin1(last));
        table.setValue(QStringLiteral("EMAIL_S"), QString::fromLatin1(address));
        // The number is the last digit of the barcode: "0000003" gives 3. Barcodes that end in the
        // same digit would therefore share a number.
        table.setValue(QStringLiteral("PRNR"), QString::fromLatin1(barcode).right(1).toInt());
        table.CLOSE();
    }
    FakeShell mShell;
};

// Checks the freshly opened window before any input: the global flag, captions, grid columns, row
// colours and that cells are read-only.
TEST_F(MailWindow, ShowsItsControlsAndTheCandidates)
{
    auto sender = std::make_shared<FakeSender>();
    DTAEMAIL window(mShell, sender);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("EMail-Versand"));
    EXPECT_TRUE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    const struct {
        const char *name;
        const char *caption;
    } buttons[] = {{"PSHCLOSE", "Schließen"},
                   {"PSHSENDEN", "Mail(s) versenden"},
                   {"PSHSENDENTEST", "Test-Mail versenden"},
                   {"PSHBEISPIEL", "Beispiel\nSerien-Mail"},
                   {"PSHMAILSETUP", "Mail-\nEinstellungen"}};
    // Captions go through fromUtf8 because "Schließen" is not ASCII, while the object names are
    // plain ASCII and may be read as Latin-1.
    for (const auto &b : buttons)
        EXPECT_EQ(child<QPushButton>(&window, b.name)->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(child<QLabel>(&window, "FIXEDTEXT1")->text(), QStringLiteral("Betreff"));
    EXPECT_EQ(child<QLabel>(&window, "FIXEDTEXT2")->text(), QStringLiteral("Nachricht:"));
    // The returned pointers are dropped here: the lookup itself fails the test when a field is
    // missing.
    child<QLineEdit>(&window, "SLEBETREFF");
    child<QPlainTextEdit>(&window, "MLENACHRICHT");

    BBROWSER *grid = window.BROWSER();
    ASSERT_NE(grid, nullptr);
    QStringList captions;
    for (const GridColumn &c : grid->COLUMNOPENLIST())
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{"PrNr", "Klasse", "Zuname", "Vorname"}));
    EXPECT_GE(grid->COLUMNOPENLIST().at(3).width, 10);
    // Fatal, because the checks below address rows 0 and 1 and would say nothing useful on a
    // shorter grid.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Trimmed so that blanks padding the field to its width do not count as a difference.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString().trimmed(), QStringLiteral("Adler"));
    // Neighbouring rows have different backgrounds: row 0 is tinted and row 1 is white.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(197, 240, 255));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable);
}

// Follows a mailing from marked rows and typed text to the recorded mails, then repeats it with a
// candidate who has no address.
TEST_F(MailWindow, SendsToTheMarkedCandidatesAsTheUserTypedIt)
{
    RecordingUserInterface ui;
    auto sender = std::make_shared<FakeSender>();
    DTAEMAIL window(mShell, sender);
    window.show();
    BBROWSER *grid = window.BROWSER();
    // The Rows flag widens one cell to its whole row, and Select without Clear adds to the
    // selection, so rows 0 and 2 are both marked afterwards while row 1 stays out.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClicks(child<QLineEdit>(&window, "SLEBETREFF"), QStringLiteral("Termine"));
    auto *message = child<QPlainTextEdit>(&window, "MLENACHRICHT");
    message->setFocus();
    // Typed key by key, so the placeholder passes through the editor as it would from a user. The
    // Return below must arrive in the mail body as a single line feed.
    QTest::keyClicks(message, QStringLiteral("Hallo <VORNAME>"));
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, QStringLiteral("Gruss"));
    QTest::mouseClick(child<QPushButton>(&window, "PSHSENDEN"), Qt::LeftButton);

    QStringList mails;
    for (const auto &m : sender->mails)
        mails << m.subject + u'|' + m.displayName + u'|' + m.address + u'|' + m.body;
    // A candidate yields two mails in a row: the real one, then a copy to the control address with
    // "Kontrolle: " before the subject. The copy keeps the candidate's display name and the body
    // with the placeholder already replaced, so Adler and Celik make four entries.
    EXPECT_EQ(mails, (QStringList{"Termine|Adler, Anna|anna@schule.de|Hallo Anna\nGruss",
                                  "Kontrolle: Termine|Adler, Anna|k@schule.de|Hallo Anna\nGruss",
                                  "Termine|Celik, Cem|cem@schule.de|Hallo Cem\nGruss",
                                  "Kontrolle: Termine|Celik, Cem|k@schule.de|Hallo Cem\nGruss"}));
    ASSERT_FALSE(sender->setups.isEmpty());
    EXPECT_EQ(sender->setups[0].password, QStringLiteral("geheim"));
    // The count names candidates and not mails: the sender received four, the message says 2,
    // because control copies are left out.
    EXPECT_EQ(shown(ui), QStringLiteral("information|Information|Es wurden 2 Mails versandt."));

    // The candidate without an address stops the run, and the count is told.
    ui.messages.clear();
    sender->mails.clear();
    // Adds row 1 to the marks still set from the first run, so rows 0, 1 and 2 are now marked.
    grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(child<QPushButton>(&window, "PSHSENDEN"), Qt::LeftButton);
    // The rows are worked through from the top. Adler gives a mail and a control copy, Bauer stops
    // the run, and Celik below him gets nothing although he is marked: two mails, one candidate
    // counted.
    EXPECT_EQ(sender->mails.size(), 2);
    EXPECT_EQ(shown(ui), QStringLiteral("warning|Abbruch|Keine Mail-Adresse für Bauer, Ben vorhanden! // "
                                        "information|Information|Es wurden 1 Mails versandt."));
}

// Walks one window through its remaining buttons. The steps build on each other: the settings left
// by one step decide what the next one shows, so they cannot be reordered freely.
TEST_F(MailWindow, TestMailSampleAndSettings)
{
    RecordingUserInterface ui;
    auto sender = std::make_shared<FakeSender>();
    DTAEMAIL window(mShell, sender);
    window.show();
    auto *subject = child<QLineEdit>(&window, "SLEBETREFF");
    auto *message = child<QPlainTextEdit>(&window, "MLENACHRICHT");

    // The sample over an empty message fills both without asking.
    QTest::mouseClick(child<QPushButton>(&window, "PSHBEISPIEL"), Qt::LeftButton);
    EXPECT_EQ(subject->text(), QStringLiteral("Beispiels-Mail"));
    EXPECT_TRUE(message->toPlainText().startsWith(QStringLiteral("Prüfling: <NACHNAME>, <VORNAME> (<KLASSE>)\n")));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Over a text, "Nein" (the default) keeps it.
    message->setPlainText(QStringLiteral("Mein Text"));
    // The text in the editor makes this second click ask first. The recorder answers with the
    // default, so the question is logged and "Mein Text" survives.
    QTest::mouseClick(child<QPushButton>(&window, "PSHBEISPIEL"), Qt::LeftButton);
    EXPECT_EQ(message->toPlainText(), QStringLiteral("Mein Text"));
    EXPECT_EQ(shown(ui), QStringLiteral("question|Abfrage|Hierdurch wird der jetzige Inhalt der Nachricht gelöscht..\r\n"
                                        "Wollen Sie dies?"));

    // The test mail goes to the control address for the first candidate.
    ui.messages.clear();
    subject->setText(QStringLiteral("Probe"));
    message->setPlainText(QStringLiteral("<NACHNAME>"));
    QTest::mouseClick(child<QPushButton>(&window, "PSHSENDENTEST"), Qt::LeftButton);
    // One mail and not two: a test mail consists of the control copy alone. No row was marked
    // beforehand, so it does not depend on a selection.
    ASSERT_EQ(sender->mails.size(), 1);
    EXPECT_EQ(sender->mails[0].address, QStringLiteral("k@schule.de"));
    EXPECT_EQ(sender->mails[0].subject, QStringLiteral("Kontrolle: Probe"));
    EXPECT_EQ(shown(ui), QStringLiteral("information|Information|Test-Mail wurde an k@schule.de versandt."));

    // The settings are read again only after "Speichern".
    DTAEMAIL::setSetupDialogRunner([](QWidget *) {
        // Writes a new host and an empty control address but returns 2, the result for cancel. The
        // file has changed by now, so the old host still seen in the window proves that it did not
        // read the file again.
        mail::writeMailSettings({QStringLiteral("neu.schule.de"), QStringLiteral("p@schule.de"), QStringLiteral("x"), {}});
        return 2;
    });
    QTest::mouseClick(child<QPushButton>(&window, "PSHMAILSETUP"), Qt::LeftButton);
    EXPECT_EQ(window.settings().host, QStringLiteral("smtp.schule.de"));
    // Writes nothing and merely returns 1, the result for save. The window then reads what the
    // previous runner left in the file, which is why "neu.schule.de" appears at this point.
    DTAEMAIL::setSetupDialogRunner([](QWidget *) { return 1; });
    QTest::mouseClick(child<QPushButton>(&window, "PSHMAILSETUP"), Qt::LeftButton);
    EXPECT_EQ(window.settings().host, QStringLiteral("neu.schule.de"));
    EXPECT_TRUE(window.settings().controlAddress.isEmpty());

    // Without a control address the test mail only warns.
    ui.messages.clear();
    // Relies on the empty control address that was just read. The subject and text from the
    // earlier test mail are still in place, so the missing address is what stops this one.
    QTest::mouseClick(child<QPushButton>(&window, "PSHSENDENTEST"), Qt::LeftButton);
    EXPECT_EQ(shown(ui), QStringLiteral("warning|Abbruch|Sie haben noch keine Kontroll-EMailadresse bei den "
                                        "EMail-Einstellungen erfasst!"));

    // Closing clears FENSTEROFFEN and brings the toolbar back.
    mShell.toolbarVisible = false;
    // The toolbar flag was set to false just before, so finding it true afterwards can come from
    // the closing alone.
    QTest::mouseClick(child<QPushButton>(&window, "PSHCLOSE"), Qt::LeftButton);
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    EXPECT_TRUE(mShell.toolbarVisible);
}

// Opens the settings dialog twice, once to cancel and once to save, and compares the file with its
// content from before.
TEST_F(MailWindow, SettingsDialogSavesOrLeavesTheFileAlone)
{
    QFile file(mail::mailSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the same QFile object can be opened again after the dialog; open fails on a
    // file that is already open.
    file.close();
    {
        DLGEMAIL_SETUP dialog(&mShell.window);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einrichtung Mail-Versand"));
        const struct {
            const char *name;
            const char *caption;
        } labels[] = {{"FIXEDTEXT1", "Postausgangsserver"},
                      {"FIXEDTEXT2", " Versand-Mail-Adresse"},
                      {"FIXEDTEXT3", "Passwort"},
                      {"FIXEDTEXT4", "Kontroll-Mail-Adresse"}};
        for (const auto &l : labels)
            EXPECT_EQ(child<QLabel>(&dialog, l.name)->text(), QString::fromUtf8(l.caption));
        EXPECT_TRUE(child<QLabel>(&dialog, "FIXEDTEXT5")->text().startsWith(QStringLiteral("(z. Bsp. ")));
        EXPECT_TRUE(child<QLabel>(&dialog, "FIXEDTEXT5")->font().italic());
        EXPECT_EQ(child<QPushButton>(&dialog, "PSHSPEICHERN")->text(), QStringLiteral("Speichern"));
        EXPECT_EQ(child<QPushButton>(&dialog, "PSHCANCEL")->text(), QStringLiteral("Abbrechen"));
        auto *password = child<QLineEdit>(&dialog, "SLEPASSWORT");
        // The echo mode hides the password on screen, while text() still returns the real
        // characters, so both can be checked.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->text(), QStringLiteral("geheim"));
        EXPECT_EQ(child<QLineEdit>(&dialog, "SLEHOST")->text(), QStringLiteral("smtp.schule.de"));
        child<QLineEdit>(&dialog, "SLEHOST")->setText(QStringLiteral("anders.de"));
        QTest::mouseClick(child<QPushButton>(&dialog, "PSHCANCEL"), Qt::LeftButton);
        // The dialog's results are 2 for cancel and 1 for save, not Qt's usual 0 and 1. Callers
        // must compare with these numbers.
        EXPECT_EQ(dialog.result(), 2);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    {
        DLGEMAIL_SETUP dialog(&mShell.window);
        auto *host = child<QLineEdit>(&dialog, "SLEHOST");
        host->clear();
        // The blanks around the host are typed on purpose: "  mail.schule.de:587 " must be stored
        // as "mail.schule.de:587", with the port still attached.
        QTest::keyClicks(host, QStringLiteral("  mail.schule.de:587 "));
        auto *password = child<QLineEdit>(&dialog, "SLEPASSWORT");
        password->clear();
        // The hash and the quotation mark can have a meaning of their own in settings files, so
        // the password must come back from the file unchanged with both.
        QTest::keyClicks(password, QStringLiteral("Neu#Geheim\"1"));
        QTest::mouseClick(child<QPushButton>(&dialog, "PSHSPEICHERN"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 1);
    }
    const mail::MailSettings s = mail::readMailSettings();
    EXPECT_EQ(s.host, QStringLiteral("mail.schule.de:587"));
    EXPECT_EQ(s.password, QStringLiteral("Neu#Geheim\"1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The password must not stand in the file as plain text. The search ends before the quotation
    // mark, since an escaped mark in the file would otherwise keep a plain password from being
    // found.
    EXPECT_FALSE(file.readAll().contains("Neu#Geheim"));
    // The mask 0x0077 covers Qt's permission bits for group and others. An empty result means that
    // the owner alone has access.
    EXPECT_EQ(QFile::permissions(mail::mailSettingsFile()) & 0x0077, QFileDevice::Permissions());
}

// A settings file that cannot be written: "Speichern" says so and the
// dialog stays open, nothing looks saved.
TEST_F(MailWindow, SettingsThatCannotBeWrittenAreNotTakenForSaved)
{
    RecordingUserInterface ui;
    // The settings file's name taken by a folder: no write can succeed, not even the superuser's.
    const QString file = mail::mailSettingsFile();
    // The file has to go first, since a folder cannot be created under a name that a file still
    // holds.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    DLGEMAIL_SETUP dialog(&mShell.window);
    dialog.show();
    auto *host = child<QLineEdit>(&dialog, "SLEHOST");
    // Typed without clearing first. The exact comparison further down therefore also shows that
    // the field started out empty when the settings could not be read.
    QTest::keyClicks(host, QStringLiteral("mail.schule.de"));
    QTest::mouseClick(child<QPushButton>(&dialog, "PSHSPEICHERN"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // Fatal, because the next lines read the first message and would run past the end of an empty
    // list.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("QV_Mail.ini"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(host->text(), QStringLiteral("mail.schule.de"));
    // Escape ends the dialog with 2 like its cancel button, where a plain QDialog would return 0.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    QDir(file).removeRecursively();
}

#include "data/documentlist.h"
#include "domain/documentopener.h"
#include "mail/windows/dlgausdruck.h"
#include "mail/windows/mergecommand.h"
#include "platform/office/docxmerge.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>

namespace {

// Puts itself in place of the real document opener for as long as it lives. The destructor
// installs null, so it must not outlive the test that created it, nor overlap with a second one.
class RecordingOpener : public DocumentOpener {
public:
    RecordingOpener() { install(this); }
    ~RecordingOpener() override { install(nullptr); }
    bool open(const QString &path) override
    {
        opened << path;
        // Claims success without starting a program, so the merge goes on as if the letter had
        // opened.
        return true;
    }
    QStringList opened;
};

} // namespace

// Runs the mail merge from the chosen list entry to the opened letter, with a real template on
// disk and one marked candidate.
TEST_F(MailWindow, MergeRoadFromTheDocumentChoiceToTheOpenedLetter)
{
    RecordingUserInterface ui;
    RecordingOpener opener;
    QDir(mDir.path()).mkpath(QStringLiteral("Texte"));
    QDir(mDir.path()).mkpath(QStringLiteral("User_x"));
    SETGLOBAL(QStringLiteral("CTEXTPFAD"), mDir.filePath(QStringLiteral("Texte")) + u'/');
    SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), mDir.filePath(QStringLiteral("User_x")) + u'/');
    ASSERT_TRUE(office::writeFieldListDocument({{"ZUNAME_S"}, {}}, mDir.filePath(QStringLiteral("Texte/Brief.docx"))).ok);
    {
        data::DBPRUEFAUSDRUCK list;
        ASSERT_TRUE(list.USED());
        EXPECT_TRUE(list.APPEND());
        // Ties the description the user sees to a file in the text folder. The name must match the
        // template written above, otherwise the choice leads to no document.
        list.setValue(QStringLiteral("BESCHREIB"), QStringLiteral("Einladung"));
        list.setValue(QStringLiteral("DATEINAME"), QStringLiteral("Brief.docx"));
        list.CLOSE();
        data::DBQVPW_HS candidates;
        // Just the first candidate gets the mark; the other two records stay as the set-up wrote
        // them.
        candidates.GOTOP();
        candidates.setValue(QStringLiteral("MERKER"), QStringLiteral("X"));
        candidates.CLOSE();
    }
    // The chooser as the user sees it: OK only after a selection.
    QStringList chosen;
    // Replaces the modal call: the dialog is built and clicked but not executed, so the test does
    // not wait for a user. The choice goes back through the reference and the button's result
    // through the return value.
    setDocumentChooser([&chosen](QWidget *owner, QStringList &choice) {
        DLGAUSDRUCK dialog(owner);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ausdruck festlegen"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTVORGABE"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(list->count(), 1);
        list->setCurrentRow(0);
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        choice = dialog.AUSDRUCK();
        chosen = choice;
        return dialog.result();
    });
    const QString opened = runCandidateMailMerge(&mShell.window);
    // Removed at once, because the lambda holds a reference to the local list "chosen", which ends
    // with this test.
    setDocumentChooser({});
    // Entry 1 of the choice is the file name. value() gives an empty string for a short list, so a
    // missing entry fails the comparison instead of crashing.
    EXPECT_EQ(chosen.value(1).trimmed(), QStringLiteral("Brief.docx"));
    ASSERT_FALSE(opened.isEmpty()) << qPrintable(shown(ui));
    EXPECT_EQ(opener.opened, QStringList{opened});
    // The opened document is a new file in the user's folder, not the template in the text folder.
    EXPECT_TRUE(opened.startsWith(mDir.filePath(QStringLiteral("User_x/Serienbrief_"))));
    EXPECT_EQ(ui.busyCaptions, QStringList{"Textverarbeitung"});
    EXPECT_EQ(ui.busyTexts, QStringList{"Textverarbeitung wird gestartet..."});
    EXPECT_FALSE(ui.busyOpen);
    // The common tear-down does not reset these two paths, so the test clears them itself.
    SETGLOBAL(QStringLiteral("CTEXTPFAD"), QString());
    SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), QString());
}

// Covers the chooser by keyboard: Return without a choice, Escape, then a proper choice with the
// End key.
TEST_F(MailWindow, ChooserShowsItsControlsAndTakesOnlyWhatTheUserChose)
{
    // This global supplies the two rows of the list. No document record was created for
    // "Einladung", which matters for the final check.
    SETGLOBAL(QStringLiteral("GAVORGABE"), QStringList{"leeres Seriendruck-Dokument", "Einladung"});
    QStringList help;
    auto helpOpener = [&help](const QString &keyword) { help << keyword; };
    {
        DLGAUSDRUCK dialog(&mShell.window, helpOpener);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ausdruck festlegen"));
        EXPECT_EQ(child<QGroupBox>(&dialog, "FRM1")->title(), QStringLiteral("Seriendruckdokumete"));
        const struct {
            const char *name, *caption, *tip;
        } buttons[] = {{"PSHHELP", "&Hilfe", "Hilfe aufrufen"},
                       {"PSHOK", "&OK", "Ausgewählten Ausdruck durchführen"},
                       {"PSHCANCEL", "&Abbruch", "Vorgang abbrechen"}};
        for (const auto &b : buttons) {
            EXPECT_EQ(child<QPushButton>(&dialog, b.name)->text(), QString::fromUtf8(b.caption));
            EXPECT_EQ(child<QPushButton>(&dialog, b.name)->toolTip(), QString::fromUtf8(b.tip));
        }
        auto *list = child<QListWidget>(&dialog, "LSTVORGABE");
        EXPECT_EQ(list->count(), 2);
        // The list has the focus and a current row, but nothing is chosen yet.
        list->setFocus();
        // Lets the focus change take effect first, since a focused list with a current row must
        // still not count as a choice.
        QApplication::processEvents();
        EXPECT_FALSE(child<QPushButton>(&dialog, "PSHOK")->isEnabled());
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        // Before a choice is made, the result is four times "nix", which callers can tell from a
        // real entry.
        EXPECT_EQ(dialog.AUSDRUCK(), QStringList({"nix", "nix", "nix", "nix"}));
        // Escape cancels with the cancel button's result: no merge follows.
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 2);
    }
    {
        DLGAUSDRUCK dialog(&mShell.window, helpOpener);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *list = child<QListWidget>(&dialog, "LSTVORGABE");
        list->setFocus();
        // End moves to the last row, "Einladung". This step by the user counts as a choice and
        // enables OK.
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_TRUE(child<QPushButton>(&dialog, "PSHOK")->isEnabled());
        QTest::mouseClick(child<QPushButton>(&dialog, "PSHHELP"), Qt::LeftButton);
        // The keyword handed to the help is the dialog's title. Asking for help leaves the dialog
        // open, so the Return below still reaches it.
        EXPECT_EQ(help, QStringList{"Ausdruck festlegen"});
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), 1);
        // No row of that description in the list: the "nix" row.
        EXPECT_EQ(dialog.AUSDRUCK(), QStringList({"nix", "nix", "nix", "nix"}));
    }
    // An invalid variant takes the list out of the global store, so that later tests do not find
    // these rows.
    SETGLOBAL(QStringLiteral("GAVORGABE"), QVariant());
}

// Escape from within an edited field must behave like the cancel button: result 2 and the file
// unchanged byte for byte.
TEST_F(MailWindow, EscapeInTheSettingsDialogLeavesTheFileAlone)
{
    QFile file(mail::mailSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    DLGEMAIL_SETUP dialog(&mShell.window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *host = child<QLineEdit>(&dialog, "SLEHOST");
    host->setFocus();
    // With the old host selected, the typed text replaces it, so there is a real change to throw
    // away.
    host->selectAll();
    QTest::keyClicks(host, QStringLiteral("anders.de"));
    QTest::keyClick(host, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
