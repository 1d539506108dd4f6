/*
 * Opens the import dialogs, works them by mouse and keyboard as a user would, and compares
 * captions, results and answers. Small helpers find controls by object name, read their captions
 * and click on them. The hint dialog is followed further, through the conversion of its rich text,
 * damaged input and printing to a PDF. The last tests reach the dialogs through the installed
 * displays, where the handler for a modal window has to be set before the call that opens it.
 * Hooks for printing and for the folder choice are global and are reset after use.
 */
#include "transfer/windows/dlgeinlesen.h"
#include "transfer/windows/dlgeinlesenl.h"
#include "transfer/windows/dlghinweis.h"
#include "transfer/windows/dlgqvpfad.h"
#include "transfer/windows/dlgstartasv.h"
#include "transfer/windows/rtftext.h"
#include "transfer/windows/transferwindows.h"

#include "modalhelper.h"
#include "pdftools.h"
#include "transfer/csvimport.h"
#include "transfer/transferdisplays.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// One expected control: its object name, the Qt class it must be or derive from, and its caption
// in UTF-8.
struct Control {
    const char *name;
    const char *kind; // class name
    const char *caption;
};

// Reads the visible text from whichever kind of control it is. A widget of another kind gives an
// empty string, which only matches an expected caption that is empty too.
QString captionOf(QWidget *widget)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    return QString();
}

// Checks the listed controls only; one that is not in the list goes unnoticed. An ASSERT here ends
// the helper and not the calling test.
void expectControls(QDialog &dialog, std::initializer_list<Control> controls)
{
    for (const Control &c : controls) {
        auto *widget = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_TRUE(widget->inherits(c.kind)) << c.name;
        EXPECT_EQ(captionOf(widget), QString::fromUtf8(c.caption)) << c.name;
        // isVisibleTo() asks whether the control would appear if the dialog were shown, so this
        // also works for a dialog that has not been opened.
        EXPECT_TRUE(widget->isVisibleTo(&dialog)) << c.name;
    }
}

// Clicks a button on its caption, where a user would, not in the middle of a wide row.
void press(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    // Radio buttons and check boxes react only to clicks on their mark or text. In a row 400
    // pixels wide the middle would lie at 200, possibly beyond a short caption, while 8 pixels
    // from the left edge still meets the control.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Returns null when no control has this name or when it is not a T. Without a template argument it
// finds any kind of button, which covers radio buttons, check boxes and push buttons.
template <typename T = QAbstractButton>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

TEST(SourceDialog, ShowsTheSourcesWithTheFolderChosenAndNothingToDelete)
{
    DLGEINLESEN dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stammdaten einlesen"));
    expectControls(dialog, {{"RBDQUELLE", "QGroupBox", "Quelle"},
                            {"RBQVDIREKT", "QRadioButton", "Vendrano (direkt)"},
                            {"RBQVEXPORT", "QRadioButton", "Vendrano (Exportdatei)"},
                            {"RBASV", "QRadioButton", "ASV-BW (Stammdaten-Export)"},
                            {"RBCSV", "QRadioButton", "CSV-Datei"},
                            {"FIXEDTEXT1", "QLabel", "(Klasse, Zuname, Vorname, Geschlecht, E-Mail)"},
                            {"CHKKILL", "QCheckBox", "Vorhandene Daten löschen (Backup vorhanden?)"},
                            {"PSHOK", "QPushButton", "OK"},
                            {"PSHCANCEL", "QPushButton", "Abbrechen"}});
    // The direct source is chosen from the start and deletion is not, so confirming the dialog
    // unchanged deletes nothing.
    EXPECT_TRUE(child(dialog, "RBQVDIREKT")->isChecked());
    EXPECT_FALSE(child(dialog, "CHKKILL")->isChecked());
    EXPECT_EQ(dialog.ART(), 0);
}

TEST(SourceDialog, OkTakesTheChosenSourceAndTheDeletionBox)
{
    // The sources are numbered 1 to 4 from top to bottom. The deletion box is ticked in every
    // second case, so both of its states are read back.
    const struct {
        const char *radio;
        int source;
        bool kill;
    } cases[] = {{"RBQVDIREKT", 1, false}, {"RBQVEXPORT", 2, true}, {"RBASV", 3, false}, {"RBCSV", 4, true}};
    for (const auto &c : cases) {
        // A new dialog for each case, so that no choice or tick is carried over.
        DLGEINLESEN dialog(nullptr);
        dialog.show();
        press(child(dialog, c.radio));
        if (c.kill)
            press(child(dialog, "CHKKILL"));
        press(child(dialog, "PSHOK"));
        EXPECT_FALSE(dialog.isVisible()) << c.radio;
        EXPECT_EQ(dialog.result(), DLGEINLESEN::kOk) << c.radio;
        EXPECT_EQ(dialog.QUELLE(), c.source) << c.radio;
        EXPECT_EQ(dialog.KILL(), c.kill) << c.radio;
    }
}

TEST(SourceDialog, KeyboardChoosesTheArchiveAndReturnConfirms)
{
    DLGEINLESEN dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus takes effect only in an active window, and activation comes from the window
    // system with some delay.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    child(dialog, "RBQVDIREKT")->setFocus();
    // The arrow key moves the choice within a radio group, from the direct source to the export
    // file below it.
    QTest::keyClick(child(dialog, "RBQVDIREKT"), Qt::Key_Down);
    EXPECT_TRUE(child(dialog, "RBQVEXPORT")->isChecked());
    // Sent to the dialog and not to a button: Return has to confirm from wherever the focus is.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), DLGEINLESEN::kOk);
    EXPECT_EQ(dialog.QUELLE(), 2);
}

// Clearly red pixels of a control as drawn (glyph edges are smoothed).
int redPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison is a bool and adds 1 or 0.
            red += c.red() > 180 && c.green() < 110 && c.blue() < 110;
        }
    return red;
}

TEST(TeacherSourceDialog, ShowsTheTwoSourcesWithTheirRedNotes)
{
    DLGEINLESENL dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stammdaten einlesen (Lehrkräfte)"));
    expectControls(dialog, {{"RBDQUELLE", "QGroupBox", "Quelle"},
                            {"RBQVDIREKT", "QRadioButton", "Vendrano (direkt)"},
                            {"FIXEDTEXT1", "QLabel", "(bereits vorhandene Lehrerdaten werden gelöscht)"},
                            {"RBCSV", "QRadioButton", "CSV-Datei (Zuname, Vorname)"},
                            {"FIXEDTEXT2", "QLabel", "(Lehrerdaten werden hinzugefügt)"},
                            {"PSHOK", "QPushButton", "OK"},
                            {"PSHCANCEL", "QPushButton", "Abbrechen"}});
    EXPECT_TRUE(child(dialog, "RBQVDIREKT")->isChecked());
    EXPECT_FALSE(child(dialog, "RBCSV")->isChecked());
    EXPECT_EQ(dialog.ART(), 0);
    dialog.show();
    // More than 30 red pixels cannot come from a few stray ones, and the caption of the radio
    // button must have none at all, so that only the notes are red.
    EXPECT_GT(redPixels(child<QLabel>(dialog, "FIXEDTEXT1")), 30);
    EXPECT_GT(redPixels(child<QLabel>(dialog, "FIXEDTEXT2")), 30);
    EXPECT_EQ(redPixels(child(dialog, "RBCSV")), 0);
    // The dialog offers only these two sources.
    EXPECT_EQ(dialog.findChildren<QRadioButton *>().size(), 2);
}

// Only OK and Return hand over a source. After Cancel, Escape or the close box QUELLE() is 0 even
// when the CSV file had been picked, and the result tells Cancel apart from the two ways of merely
// closing.
TEST(TeacherSourceDialog, ResultsOfEveryWayToClose)
{
    enum How { Ok, Return, Cancel, Escape, Frame };
    const struct {
        const char *radio; // nullptr: left as it opened
        How how;
        int result;
        int source;
    } cases[] = {
        {nullptr, Ok, DLGEINLESENL::kOk, 1},          {"RBCSV", Ok, DLGEINLESENL::kOk, 4},
        {"RBCSV", Return, DLGEINLESENL::kOk, 4},       {"RBQVDIREKT", Return, DLGEINLESENL::kOk, 1},
        {"RBCSV", Cancel, DLGEINLESENL::kCancel, 0},   {nullptr, Escape, DLGEINLESENL::kClosed, 0},
        {"RBCSV", Frame, DLGEINLESENL::kClosed, 0},
    };
    for (const auto &c : cases) {
        // Puts the way of closing into failure messages as a number, with Ok as 0 and Frame as 4.
        SCOPED_TRACE(int(c.how));
        DLGEINLESENL dialog(nullptr);
        dialog.show();
        if (c.radio)
            press(child(dialog, c.radio));
        switch (c.how) {
        case Ok:
            press(child(dialog, "PSHOK"));
            break;
        case Return:
            QTest::keyClick(&dialog, Qt::Key_Return);
            break;
        case Cancel:
            press(child(dialog, "PSHCANCEL"));
            break;
        case Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Frame:
            dialog.close();
            break;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_EQ(dialog.QUELLE(), c.source);
    }
}

TEST(TeacherSourceDialog, KeyboardChoosesTheCsvFile)
{
    DLGEINLESENL dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The focus is put on the first source explicitly, so that one press of the arrow key is sure
    // to lead to the second.
    child(dialog, "RBQVDIREKT")->setFocus();
    QTest::keyClick(child(dialog, "RBQVDIREKT"), Qt::Key_Down);
    EXPECT_TRUE(child(dialog, "RBCSV")->isChecked());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), DLGEINLESENL::kOk);
    EXPECT_EQ(dialog.QUELLE(), DLGEINLESENL::kCsv);
}

TEST(AsvStartDialog, ControlsChoicesAndResults)
{
    {
        DLGSTARTASV dialog(nullptr);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Daten aus ASV-BW einlesen"));
        expectControls(dialog, {{"FIXEDTEXT1", "QLabel", "Die Schülerdaten werden aus dem Stammdaten-Export von ASV-BW eingelesen."},
                                {"FIXEDTEXT2", "QLabel", "Wählen Sie, welche Angaben beim Einlesen zusätzlich eingetragen werden sollen:"},
                                {"CHKMUTTERSPRACHE", "QCheckBox", "Muttersprache"},
                                {"CHKSCHULPFLICHT", "QCheckBox", "Schulpflicht"},
                                {"CHKSTATUS", "QCheckBox", "Status"},
                                {"PSHEINLESEN", "QPushButton", "Daten einlesen"},
                                {"PSHCANCEL", "QPushButton", "Abbrechen"}});
        // All three boxes start empty; each of these details is taken only when the user asks for
        // it.
        EXPECT_FALSE(dialog.MUTTERSPRACHE() || dialog.SCHULPFLICHT() || dialog.STATUS());
        press(child(dialog, "CHKMUTTERSPRACHE"));
        // Space on the focused box ticks it, as a keyboard user would.
        child(dialog, "CHKSTATUS")->setFocus();
        QTest::keyClick(child(dialog, "CHKSTATUS"), Qt::Key_Space);
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), DLGSTARTASV::kRead);
        EXPECT_TRUE(dialog.MUTTERSPRACHE());
        // Left alone on purpose: with the boxes before and after it ticked, a mix-up of the three
        // answers would show.
        EXPECT_FALSE(dialog.SCHULPFLICHT());
        EXPECT_TRUE(dialog.STATUS());
    }
    {
        DLGSTARTASV dialog(nullptr);
        dialog.show();
        press(child(dialog, "PSHCANCEL"));
        EXPECT_EQ(dialog.result(), DLGSTARTASV::kCancel);
    }
    {
        DLGSTARTASV dialog(nullptr);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), DLGSTARTASV::kClosed);
        dialog.show();
        dialog.close();
        EXPECT_EQ(dialog.result(), DLGSTARTASV::kClosed);
    }
}

// Cancel has a result of its own, while Escape and the close box share kClosed. A caller therefore
// has to compare with kOk and must not treat everything but kCancel as consent.
TEST(SourceDialog, CancelEscapeAndTheCloseBoxAreNoOk)
{
    {
        DLGEINLESEN dialog(nullptr);
        dialog.show();
        press(child(dialog, "PSHCANCEL"));
        EXPECT_EQ(dialog.result(), DLGEINLESEN::kCancel);
        // No source is handed over, although the direct one was marked when the dialog was
        // cancelled.
        EXPECT_EQ(dialog.QUELLE(), 0);
    }
    {
        DLGEINLESEN dialog(nullptr);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), DLGEINLESEN::kClosed);
    }
    {
        DLGEINLESEN dialog(nullptr);
        dialog.show();
        dialog.close();
        EXPECT_EQ(dialog.result(), DLGEINLESEN::kClosed);
    }
}

TEST(PathDialog, ShowsTheFoundPathAndTheChoice)
{
    DLGQVPFAD dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pfad zur VENDRANO"));
    expectControls(dialog, {{"FIXEDTEXT1", "QLabel", "Es wurden Daten in folgendem Pfad gefunden: (Schule 001)"},
                            {"DATPFAD", "QLabel", "Pfad"},
                            {"RADIOBUTTONGROUP1", "QGroupBox",
                             "Bitte wählen Sie, von wo die Daten eingelesen werden sollen:"},
                            {"RBANZEIGE", "QRadioButton", "Oben angezeigter Pfad"},
                            {"RBSELBST", "QRadioButton", "Pfad selbst suchen (für Schulen 002, 003, ....)"},
                            {"PSHOK", "QPushButton", "OK"}});
    EXPECT_TRUE(child<QLabel>(dialog, "DATPFAD")->font().bold());
    // The tags in this path would vanish and turn a word bold if the label took the text as
    // markup. Both the text and the label's format are checked.
    dialog.setPFAD(QStringLiteral("/srv/vendrano/<b>daten</b>/"));
    // A path is shown as it is, never read as markup.
    EXPECT_EQ(child<QLabel>(dialog, "DATPFAD")->text(), QStringLiteral("/srv/vendrano/<b>daten</b>/"));
    EXPECT_EQ(child<QLabel>(dialog, "DATPFAD")->textFormat(), Qt::PlainText);
    dialog.setPFAD(QString());
    EXPECT_TRUE(child<QLabel>(dialog, "DATPFAD")->text().isEmpty());
    // Already answers 1, for the path shown, before anyone has clicked.
    EXPECT_EQ(dialog.WERT(), 1);
}

// There is no cancel in this dialog: Escape and the close box give the same answer as OK, namely
// the radio button that is marked, 1 for the shown path and 2 for one's own search.
TEST(PathDialog, OkEscapeAndCloseBoxAnswerAsTheButtonsStand)
{
    enum Close { Ok, Escape, Frame };
    const struct {
        bool own;
        Close how;
        int wert;
    } cases[] = {{false, Ok, 1}, {true, Ok, 2}, {false, Escape, 1}, {true, Escape, 2}, {false, Frame, 1},
                 {true, Frame, 2}};
    for (const auto &c : cases) {
        DLGQVPFAD dialog(nullptr);
        dialog.show();
        if (c.own)
            press(child(dialog, "RBSELBST"));
        if (c.how == Ok)
            press(child(dialog, "PSHOK"));
        else if (c.how == Escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.WERT(), c.wert) << c.own << c.how;
    }
}

// The QFile closes itself when the function returns, so the content is on disk before the caller
// opens the path.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(HintDialog, ShowsTheHintFileAndItsButtons)
{
    QTemporaryDir dir;
    // Each \par becomes a line break, the last one included, and \'fc is the byte 0xFC, the letter
    // ü in the Windows code page. The name of the font in the font table must not appear in the
    // text.
    const QString file = writeFile(dir, "Hinweis.rtf",
                                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Erst sichern, dann einlesen.\\par "
                                   "Sch\\'fcler \\'fcbernehmen\\par}");
    DLGHINWEIS dialog(nullptr, file);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wichtige Hinweise"));
    expectControls(dialog, {{"FIXEDTEXT1", "QLabel", "Wichtige Hinweise ! "},
                            {"FIXEDTEXT7", "QLabel", ""},
                            {"PSHOK", "QPushButton", "OK"},
                            {"PSHPRINT", "QPushButton", "Drucken"}});
    auto *heading = child<QLabel>(dialog, "FIXEDTEXT1");
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->font().pointSize(), 24);
    EXPECT_TRUE(heading->alignment() & Qt::AlignHCenter);
    auto *text = child<QTextEdit>(dialog, "RICHEDIT1");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Erst sichern, dann einlesen.\nSchüler übernehmen\n"));
}

TEST(HintDialog, BoldPassagesAreShownBold)
{
    DLGHINWEIS dialog(nullptr, transfer::builtInHintFile());
    QTextDocument *document = child<QTextEdit>(dialog, "RICHEDIT1")->document();
    // find() leaves the cursor at the end of the passage, and charFormat() describes the character
    // just before it. The weight read is thus that of the passage's last letter.
    auto weightAt = [&](const QString &passage) {
        const QTextCursor found = document->find(passage);
        EXPECT_FALSE(found.isNull()) << passage.toStdString();
        return found.charFormat().fontWeight();
    };
    EXPECT_EQ(weightAt(QStringLiteral("Vor dem Einlesen der Schülerdaten")), QFont::Bold);
    EXPECT_EQ(weightAt(QStringLiteral("Legen Sie vorher eine Datensicherung an.")), QFont::Normal);
}

// The hint only informs, so a file that cannot be read must not keep the dialog from opening.
TEST(HintDialog, AMissingFileOpensEmpty)
{
    DLGHINWEIS dialog(nullptr, QStringLiteral("/nonexistent/Hinweis_DatenEinlesen.rtf"));
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.text().isEmpty());
}

TEST(HintDialog, PrintKeepsItOpenOkEscapeAndFrameClose)
{
    int asked = 0;
    // The print dialog cancelled: nothing printed, the hints stay open.
    DLGHINWEIS::setPrintDialogHook([&](QPrintDialog &d) {
        ++asked;
        d.reject();
    });
    // Rounds 0, 1 and 2 close by OK, by Escape and by the close box. Each prints first, which is
    // why the print dialog must have been asked for three times.
    for (int how = 0; how < 3; ++how) {
        DLGHINWEIS dialog(nullptr, transfer::builtInHintFile());
        dialog.show();
        press(child(dialog, "PSHPRINT"));
        EXPECT_TRUE(dialog.isVisible());
        if (how == 0)
            press(child(dialog, "PSHOK"));
        else if (how == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(asked, 3);
    DLGHINWEIS::setPrintDialogHook({});
}

TEST(HintDialog, PrintedHintsAreInThePdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Hinweise.pdf"));
    QString jobName;
    // Called with the print dialog while it stands open; the job name is read before the printer
    // is changed.
    DLGHINWEIS::setPrintDialogHook([&](QPrintDialog &d) {
        jobName = d.printer()->docName();
        // The user picks printing into a file in the system's dialog.
        d.accept();
        // Set after accept(), so that these settings have the last word over anything the dialog
        // writes into the printer when it is accepted.
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(pdf);
    });
    DLGHINWEIS dialog(nullptr, transfer::builtInHintFile());
    dialog.show();
    press(child(dialog, "PSHPRINT"));
    DLGHINWEIS::setPrintDialogHook({});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(jobName, QStringLiteral("Wichtige Hinweise"));
    // Reads the text back out of the PDF. No value means that the tool could not deliver one,
    // which is reported as a missing installation rather than as missing words.
    const std::optional<QString> text = pdftools::text(pdf);
    ASSERT_TRUE(text) << "pdftotext comes with tools/setup (poppler-utils)";
    // Lines may be laid out with other spaces; compare words.
    const QString words = text->simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("Vor dem Einlesen der Schülerdaten"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Arbeitsplätzen"))) << words.toStdString();
}

TEST(HintText, OurOwnHintFileReadsAsGermanText)
{
    DLGHINWEIS dialog(nullptr, transfer::builtInHintFile());
    const QString text = dialog.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Vor dem Einlesen der Schülerdaten\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Arbeitsplätzen"))) << text.toStdString();
    // A backslash or a font name in the text would mean that control words or the font table had
    // leaked into what the user reads.
    EXPECT_FALSE(text.contains(QLatin1Char('\\')));
    EXPECT_FALSE(text.contains(QStringLiteral("Arial")));
}

TEST(HintText, RichTextCases)
{
    const struct {
        const char *rtf;
        const char *text;
    } cases[] = {
        {"{\\rtf1 a\\par b}", "a\nb"},
        {"{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255;}x}", "x"},
        {"{\\rtf1 \\'e4\\'f6\\'fc\\'df\\'80}", "äöüß€"},
        {"{\\rtf1 \\uc1\\u8364?x}", "€x"},
        {"{\\rtf1 \\u-3972?}", "\xef\x81\xbc"},
        {"{\\rtf1 {\\*\\generator Foo;}a\\tab b}", "a\tb"},
        {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
        {"Schlicht\r\nText \xe4", "Schlicht\nText ä"},
        {"{\\rtf1 abc", "abc"},
        {"{\\rtf1 a\\'", "a"},
        {"{\\rtf1 a\\'zz}", "azz"},
        {"{\\rtf1 a\\", "a"},
        {"{\\rtf1 }}}}b", "b"},
        {"{\\rtf1 \\u99999999999?}", "\xef\xbf\xbd"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transfer::rtfPlainText(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(HintText, BoldRuns)
{
    using transfer::RtfRun;
    // Bold ends with its group, with \b0 or with \plain, and \b1 turns it on again. In the fourth
    // case \par stands after the group, so its line break is a run of its own and not bold. A bold
    // group without text gives no run.
    const struct {
        const char *rtf;
        QList<RtfRun> runs;
    } cases[] = {
        {"{\\rtf1 a{\\b b}c}", {{"a", false}, {"b", true}, {"c", false}}},
        {"{\\rtf1 \\b x\\b0 y\\b1 z}", {{"x", true}, {"y", false}, {"z", true}}},
        {"{\\rtf1 \\b x\\plain y}", {{"x", true}, {"y", false}}},
        {"{\\rtf1 {\\b\\'dcber}\\par}", {{QString::fromUtf8("Über"), true}, {"\n", false}}},
        {"{\\rtf1 {\\b }}", {}},
        {"Schlicht", {{"Schlicht", false}}},
    };
    for (const auto &c : cases) {
        const QList<RtfRun> runs = transfer::rtfRuns(QByteArray(c.rtf));
        EXPECT_EQ(runs, c.runs) << c.rtf;
    }
}

TEST(HintText, DamagedAndHostileFilesEndWithSomeTextAndNoCrash)
{
    QFile own(transfer::builtInHintFile());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QByteArray original = own.readAll();
    // The fixed seed makes every run damage the text in the same way, so a failure can be
    // repeated.
    QRandomGenerator random(26);
    for (int round = 0; round < 500; ++round) {
        // The upper bound is exclusive, so the + 1 lets the length range from an empty text to the
        // whole file.
        QByteArray damaged = original.left(random.bounded(original.size() + 1));
        // Replaces up to seven bytes. The check for an empty text is needed because there is no
        // position to pick in it.
        for (int flips = random.bounded(8); flips > 0 && !damaged.isEmpty(); --flips)
            damaged[random.bounded(damaged.size())] = char(random.bounded(256));
        // No input may grow: an escape takes more bytes than the character it yields, and a plain
        // byte gives at most one.
        EXPECT_LE(transfer::rtfPlainText(damaged).size(), damaged.size());
    }
    // Nesting far beyond any real file.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "y";
    EXPECT_EQ(transfer::rtfPlainText(deep), QStringLiteral("xy"));
    // The same depth inside a group marked with \*, whose unknown contents are skipped. The
    // skipping has to end at the brace that matches its start: the x is lost with the group, the y
    // after it is kept.
    const QByteArray skippedDeep = "{\\rtf1 {\\*\\foo " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}y}";
    EXPECT_EQ(transfer::rtfPlainText(skippedDeep), QStringLiteral("y"));
}

// The CSV file dialog of the import names its filter "*.csv" and lists the
// CSV files of the folder whatever their letter case, and nothing else.
TEST(TransferWindows, TheCsvDialogShowsStarCsvAndTakesAnyLetterCase)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Three names end in .csv in different spelling; the other two must be kept out, one of them
    // although it has .csv in the middle.
    for (const char *name : {"schueler.csv", "KLASSE9.CSV", "Lehrer.Csv", "notiz.txt", "alt.csv.bak"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QWidget owner;
    transfer::installTransferWindows(&owner, {});
    QString shownFilter;
    QStringList listed;
    whenModal<QFileDialog>([&](QFileDialog &dialog) {
        // These are the object names inside Qt's own file dialog, so the test needs that dialog
        // and not the one of the platform.
        if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            shownFilter = types->currentText();
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        if (view) {
            // The dialog reads the folder in the background.
            EXPECT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) >= 3; }))
                << "the dialog did not list the folder";
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                // The file model may show files that do not match the filter as disabled rows
                // instead of hiding them, so only rows that can be chosen are counted.
                if (index.flags() & Qt::ItemIsEnabled)
                    listed << index.data().toString();
            }
        }
        dialog.reject();
    });
    // Opens the dialog and returns after the handler has rejected it; a rejected dialog gives an
    // empty path.
    EXPECT_EQ(transfer::GETCSV(folder.path()), QString());
    EXPECT_EQ(shownFilter, QStringLiteral("*.csv"));
    // The order of the rows depends on the view. Sorting by character code puts capitals before
    // small letters, which is the order expected below.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"KLASSE9.CSV", "Lehrer.Csv", "schueler.csv"}));
    transfer::TransferDisplays::install(nullptr);
    // Without a running event loop objects given to deleteLater() would stay alive. This deletes
    // them now, while the owner window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TransferWindows, InstalledDisplaysOpenTheDialogs)
{
    QWidget owner;
    transfer::installTransferWindows(&owner, {});
    // The hint: a missing file gives our own hints.
    QString shownHint;
    // Each handler is set before the call that opens its window, because that call does not return
    // until the window is closed.
    whenModal<DLGHINWEIS>([&](DLGHINWEIS &d) {
        shownHint = d.text();
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
    });
    transfer::TransferDisplays::current().showHint(QStringLiteral("/nonexistent/Hinweis_DatenEinlesen.rtf"));
    EXPECT_TRUE(shownHint.startsWith(QStringLiteral("Vor dem Einlesen")));
    // The path dialog shows the found folder and answers the choice.
    QString shownPath;
    whenModal<DLGQVPFAD>([&](DLGQVPFAD &d) {
        shownPath = d.findChild<QLabel *>(QStringLiteral("DATPFAD"))->text();
        // Picks the user's own search, so the expected answer is 2. An answer of 1 would also come
        // from a dialog that ignored the click.
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("RBSELBST")), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    EXPECT_EQ(transfer::TransferDisplays::current().choosePathSource(QStringLiteral("/srv/qv/")), 2);
    EXPECT_EQ(shownPath, QStringLiteral("/srv/qv/"));
    // Replaces the folder dialog with a fixed answer, so that no window opens. The empty function
    // set afterwards takes the replacement away again, as it is shared by the whole process.
    transfer::setFolderChooser([](QWidget *) { return QStringLiteral("/srv/eigener/"); });
    EXPECT_EQ(transfer::TransferDisplays::current().chooseFolder(), QStringLiteral("/srv/eigener/"));
    transfer::setFolderChooser({});
    transfer::TransferDisplays::install(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
