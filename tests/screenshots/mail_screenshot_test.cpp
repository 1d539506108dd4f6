// The e-mail window on the demo class with its settings dialog, the list of
// mail-merge documents with its entry dialog, and the document chooser on
// the X11 platform: the controls are there and whole, texts fit.
#include "screenshot.h"

#include "mail/windows/dlgausdruck.h"
#include "mail/windows/dlgemail_setup.h"
#include "mail/windows/dlgneuausdruck.h"
#include "mail/windows/dtaausdrucke.h"
#include "mail/windows/dtaemail.h"

#include "../masterdata/candidatetables.h"
#include "../masterdata/windows/fakeshell.h"
#include "data/documentlist.h"
#include "mail/mailsettings.h"
#include "masterdata/democandidates.h"
#include "recordinguserinterface.h"
#include "ui/grid/bbrowser.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

namespace {

// The sending never reaches a server here.
class NoSender : public mailer::MailSender {
public:
    // Reports a failed sending with a fixed text and ignores both arguments.
    mailer::SendResult send(const mailer::OutgoingMail &, const mailer::MailSetup &) override
    {
        return {false, QStringLiteral("kein Versand im Test")};
    }
};

// Expects a window that is already shown, since the sizes of the controls are settled only then.
void expectLaidOut(QWidget &window)
{
    screenshot::expectNothingClipped(window);
    screenshot::expectTextsFit(window);
}

// The window has the size of its form: no strip of nothing below or right
// of the lowest and rightmost control.
void expectSizeOfItsForm(QWidget &window)
{
    // Collects the furthest right and bottom edge of the visible controls, both in window
    // coordinates.
    int right = 0;
    int bottom = 0;
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        // Hidden controls take no room the user sees. Unnamed ones and those whose name starts
        // with a small q, such as Qt's own qt_scrollarea_viewport, are inner parts and not
        // controls of the form.
        if (!child->isVisible() || child->objectName().isEmpty() || child->objectName().startsWith(u'q'))
            continue;
        // Controls can sit inside group boxes or other containers, so their position is mapped to
        // the window and not taken relative to their parent.
        const QRect r(child->mapTo(&window, QPoint(0, 0)), child->size());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    // Up to 40 pixels of margin pass: in a window 600 wide, a last control ending at 570 leaves 30
    // and is fine, one ending at 550 leaves 50 and fails.
    EXPECT_LE(window.width() - right, 40) << window.objectName().toStdString();
    EXPECT_LE(window.height() - bottom, 40) << window.objectName().toStdString();
}

// Gives each test its own data folder with the demo class and two temporary folders for settings
// and texts. The windows of the tests are local variables, so they are gone before the shell and
// the folders they work with are destroyed.
class MailScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mMachine.isValid());
        ASSERT_TRUE(mTexts.isValid());
        // The slash is added here because QTemporaryDir::path() returns the folder without one.
        SETGLOBAL(QStringLiteral("CINIPFAD"), mMachine.path() + u'/');
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), mTexts.path() + u'/');
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        // The tables, the class list and the counter are set up before DEMODATEI runs on the
        // folder. Each step is an ASSERT, so a test does not start on a half-built folder.
        ASSERT_TRUE(mFolder.create(data::qvpwHsSchema()));
        ASSERT_TRUE(mFolder.create(data::pruefAusdruckSchema()));
        ASSERT_TRUE(mFolder.classesWith({{"9Z", 1}}));
        ASSERT_TRUE(mFolder.counterAt(0));
        ASSERT_TRUE(masterdata::DEMODATEI(mFolder.folder()));
    }
    // An invalid QVariant clears each global. FENSTEROFFEN is not set in SetUp but is cleared too,
    // so that a value left by a window does not carry over to the next test.
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CINIPFAD"), QVariant());
        SETGLOBAL(QStringLiteral("CTEXTPFAD"), QVariant());
        SETGLOBAL(QStringLiteral("DATSORT"), QVariant());
        SETGLOBAL(QStringLiteral("FENSTEROFFEN"), QVariant());
    }

    mdtest::DataFolder mFolder;
    QTemporaryDir mMachine;
    QTemporaryDir mTexts;
    RecordingUserInterface mUi;
    FakeShell mShell;
};

// Fills the mail window from the example button, checks layout, texts and row colours, then opens
// the settings dialog above it. The order matters: the colour checks need the selection made
// before the picture is taken.
TEST_F(MailScreenshot, MailWindowOnTheDemoClassAndItsSettings)
{
    QV_NEED_X11();
    // Saved first, because the settings dialog further down is expected to show this host.
    ASSERT_TRUE(mail::writeMailSettings({QStringLiteral("mail.schule.de:587"), QStringLiteral("pruefung@schule.de"),
                                         QStringLiteral("geheim"), QStringLiteral("sekretariat@schule.de")}));
    DTAEMAIL window(mShell, std::make_shared<NoSender>());
    // The click puts in the example subject and message that the text checks below compare with.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("PSHBEISPIEL")), Qt::LeftButton);
    BBROWSER *grid = window.BROWSER();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    // Select adds to the selection without clearing it, so both rows stay chosen, and Rows extends
    // each over all columns. Rows 3 and 4 stay unselected, which the colour checks below rely on.
    for (int row : {0, 2})
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(screenshot::showAndWait(window));
    screenshot::expectControls<QWidget>(window, {"BROWSER", "FIXEDTEXT1", "SLEBETREFF", "FIXEDTEXT2", "MLENACHRICHT",
                                                 "PSHSENDEN", "PSHSENDENTEST", "PSHBEISPIEL", "PSHMAILSETUP",
                                                 "PSHCLOSE"});
    expectLaidOut(window);
    expectSizeOfItsForm(window);
    // Each line of the two buttons with a caption on two lines fits their width.
    for (const char *name : {"PSHBEISPIEL", "PSHMAILSETUP"}) {
        const QPushButton *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        // Asks the style for the space inside the button's frame and padding. The full button
        // width would let a caption pass that runs into the border.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(QPoint(0, 0), button->size());
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const QFontMetrics metrics(button->font());
        // horizontalAdvance() measures text as a single line, so a caption with a line break has
        // to be split and each part compared on its own.
        for (const QString &line : button->text().split(QLatin1Char('\n')))
            EXPECT_LE(metrics.horizontalAdvance(line), room) << name << ": " << line.toStdString();
    }
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("SLEBETREFF"))->text(), QStringLiteral("Beispiels-Mail"));
    // The placeholders in angle brackets are expected as they stand: the message field shows the
    // template, not the data of a candidate.
    EXPECT_TRUE(window.findChild<QPlainTextEdit *>(QStringLiteral("MLENACHRICHT"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Prüfling: <NACHNAME>, <VORNAME> (<KLASSE>)")));
    // The four columns are all in view, and the unselected rows alternate light blue and white.
    const QRect view = grid->viewport()->rect();
    // visualRect() and the viewport rectangle share the same coordinates, so the right edges can
    // be compared directly. A column scrolled out of view would end beyond the viewport.
    int right = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        right = std::max(right, grid->visualRect(grid->model()->index(0, c)).right());
    EXPECT_LE(right, view.right());
    const QImage picture = screenshot::save(window, "dtaemail");
    // The cells are given in viewport coordinates but the picture shows the whole window, so they
    // are moved by the viewport's position before their pixels are counted.
    const QPoint offset = grid->viewport()->mapTo(&window, QPoint(0, 0));
    // Model rows count from 0, so indexes 3 and 4 are the fourth and fifth row. Column 3 is the
    // last of the four.
    const QRect row4 = grid->visualRect(grid->model()->index(3, 3)).translated(offset);
    const QRect row5 = grid->visualRect(grid->model()->index(4, 3)).translated(offset);
    // Text covers part of a cell, so the background only has to fill more than half: a cell of 100
    // x 20 pixels needs over 1000 of its colour.
    EXPECT_GT(screenshot::pixelsOf(picture, row4, QColor(255, 255, 255)), row4.width() * row4.height() / 2);
    EXPECT_GT(screenshot::pixelsOf(picture, row5, QColor(197, 240, 255)), row5.width() * row5.height() / 2);

    // The settings dialog over the window, with the saved values and the password masked.
    DLGEMAIL_SETUP setup(&window);
    // The dialog is a child of window but lives on the stack. Declared after window, it is
    // destroyed first and removes itself from its parent, which therefore does not delete it a
    // second time.
    ASSERT_TRUE(screenshot::showAndWait(setup));
    screenshot::expectControls<QWidget>(setup, {"FIXEDTEXT1", "SLEHOST", "FIXEDTEXT5", "FIXEDTEXT2", "SLEBENUTZER",
                                                "FIXEDTEXT3", "SLEPASSWORT", "FIXEDTEXT4", "SLEKONTROLL",
                                                "PSHSPEICHERN", "PSHCANCEL"});
    expectLaidOut(setup);
    EXPECT_EQ(setup.findChild<QLineEdit *>(QStringLiteral("SLEHOST"))->text(), QStringLiteral("mail.schule.de:587"));
    EXPECT_EQ(setup.findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT"))->echoMode(), QLineEdit::Password);
    screenshot::save(setup, "dlgemail_setup");
    QTest::mouseClick(setup.findChild<QPushButton *>(QStringLiteral("PSHCANCEL")), Qt::LeftButton);
    window.PSHCLOSE();
}

// Builds a list of three documents, then shows the list window, its entry dialog and the chooser
// one after the other. Both dialogs have the window as parent and end before it does.
TEST_F(MailScreenshot, DocumentListItsEntryDialogAndTheChooser)
{
    QV_NEED_X11();
    // Empty files are enough here, since only their names are used. Each is closed when f goes out
    // of scope.
    for (const char *name : {"Einladung.docx", "Elternbrief.dotx"}) {
        QFile f(mTexts.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Puts the empty document in before the two entries are appended, so it is row 0 and the first
    // real document is row 1.
    ASSERT_TRUE(data::ensureEmptyDocumentRow(mFolder.folder()));
    {
        // Closed again before the list window is built, so that the appended rows are written when
        // it reads the table.
        dbf::DBSERVER list(mFolder.path(QStringLiteral("PruefAusdruck.dbf")));
        for (const auto &[description, file] :
             {std::pair{"Einladung zur mündlichen Prüfung", "Einladung.docx"}, {"Elternbrief", "Elternbrief.dotx"}}) {
            // The two FIELDPUT calls write into the record APPEND has just added, so they have to
            // follow it.
            EXPECT_TRUE(list.APPEND());
            list.FIELDPUT(QStringLiteral("BESCHREIB"), QString::fromUtf8(description));
            list.FIELDPUT(QStringLiteral("DATEINAME"), QString::fromLatin1(file));
        }
        ASSERT_TRUE(list.CLOSE());
    }
    DTAAUSDRUCKE window(mShell);
    ASSERT_TRUE(screenshot::showAndWait(window));
    screenshot::expectControls<QWidget>(window,
                                        {"AUSDRUCKEBROWSER", "PSHHILFE", "PSHKILL", "PSHNEU", "PSHEDIT", "PSHCLOSE"});
    expectLaidOut(window);
    expectSizeOfItsForm(window);
    BBROWSER *grid = window.AUSDRUCKEBROWSER();
    // The empty document plus the two appended ones.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString().trimmed(), QStringLiteral("Einladung zur mündlichen Prüfung"));
    // Both columns in view, the headers with their captions.
    EXPECT_LE(grid->visualRect(grid->model()->index(0, 1)).right(), grid->viewport()->rect().right());
    // The blank at the end belongs to the expected caption; the comparison is exact.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dateiname "));
    screenshot::save(window, "dtaausdrucke");

    // The entry dialog as "Bearbeiten" opens it, with the row's values.
    {
        // Filled through its setters and shown directly, so no modal call holds up the test.
        DLGNEUAUSDRUCK dialog(&window);
        dialog.setWindowTitle(QStringLiteral("Variable Ausdruckmöglichkeit bearbeiten"));
        dialog.setBESCHREIBUNG(QStringLiteral("Elternbrief"));
        dialog.setDATEI(QStringLiteral("Elternbrief.dotx"));
        ASSERT_TRUE(screenshot::showAndWait(dialog));
        screenshot::expectControls<QWidget>(dialog, {"GROUPBOX1", "TXT1", "SLEBESCHREIB", "GROUPBOX2", "RBGART",
                                                     "RBDART2", "RBDART3", "GROUPBOX3", "TXT2", "SLEDATEINAME",
                                                     "PSHPFAD", "PSHHILFE", "PSHOK", "PSHCANCEL"});
        expectLaidOut(dialog);
        screenshot::save(dialog, "dlgneuausdruck");
        dialog.reject();
    }

    // The chooser of the merge buttons with the three entries, one chosen.
    ASSERT_TRUE(data::FILLPRINTARR());
    // Built after FILLPRINTARR, as its list is expected to hold the three entries right after
    // construction.
    DLGAUSDRUCK chooser(&window);
    auto *list = chooser.findChild<QListWidget *>(QStringLiteral("LSTVORGABE"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // A row is chosen before the dialog is shown, since the check below expects the OK button to
    // be enabled.
    list->setCurrentRow(1);
    ASSERT_TRUE(screenshot::showAndWait(chooser));
    screenshot::expectControls<QWidget>(chooser, {"FRM1", "LSTVORGABE", "PSHHELP", "PSHOK", "PSHCANCEL"});
    expectLaidOut(chooser);
    EXPECT_TRUE(chooser.findChild<QPushButton *>(QStringLiteral("PSHOK"))->isEnabled());
    screenshot::save(chooser, "dlgausdruck");
    chooser.reject();
    window.PSHCLOSE();
}

} // namespace
