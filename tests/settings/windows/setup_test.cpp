/*
 * Tests the settings dialog SETUP through its controls, which are found by object name. The
 * fixture writes known values into two ini files and opens the dialog with functions that record
 * each call. On opening, the values go from the files into the fields; OK writes them to the
 * shared file, passes some to the store function and asks for the date check. Cancel, Escape and
 * the close box must leave both files byte for byte as they were and bring back the stored colour
 * scheme.
 */
#include "settings/windows/setup.h"

#include "recordinguserinterface.h"
#include "base/inifile.h"
#include "ui/datesle.h"
#include "ui/slestandard.h"
#include "waitfor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        INIFILE shared(sharedIni());
        shared.WRITESTRING("Setup", "Sortierung", "1");
        shared.WRITESTRING("Setup", "Notendarstellung", "4,1");
        shared.WRITEINT("Setup", "Notenfarbe", 1);
        // The starting point for the preview test, which moves one entry on from 3 to 4 and
        // expects 3 again after cancelling.
        shared.WRITEINT("Setup", "Startbildschirm", 3);
        shared.WRITESTRING("Setup", "Schulname1", "Werkrealschule");
        shared.WRITESTRING("Setup", "Zeugnisdatum", "15.07.2026");
        shared.WRITESTRING("TEMP", "Wappen", "1");
        shared.WRITEINT("Notengewichtung", "Deutsch", 2);
        // The proxy is kept in a file of its own, so both files have to be compared after a
        // cancel.
        INIFILE(dareViIni()).WRITESTRING("Dare_VI", "Proxy", "alt:8080");
        // Taken after the last write above, so that any later difference comes from the dialog.
        // Comparing bytes also shows a file that was rewritten with equal values but in another
        // form.
        mSharedBefore = bytes(sharedIni());
        mDareViBefore = bytes(dareViIni());
    }
    QString sharedIni() const { return mDir.filePath("QVPW_HS.INI"); }
    QString dareViIni() const { return mDir.filePath("DARE_VI.INI"); }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The functions capture the fixture, so the dialog must not outlive the test. The window is
    // made active because some tests depend on keyboard focus.
    std::unique_ptr<SETUP> open()
    {
        SetupServices services;
        services.sharedIni = sharedIni();
        services.dareViIni = dareViIni();
        services.preview = [this](int scheme) { mPreviews.append(scheme); };
        services.checkJahr = [this] { ++mCheckJahr; };
        services.openHelp = [this](const QString &keyword) { mHelp.append(keyword); };
        // Keeps the last value for each key; an earlier one under the same key is replaced.
        services.store = [this](const QString &key, const QVariant &value) { mStore.insert(key, value); };
        // A name that was not set gives an empty string. The table is read at the moment of the
        // call, so a test can add a variable after the dialog is open.
        services.environment = [this](const QString &name) { return mEnvironment.value(name); };
        auto dialog = std::make_unique<SETUP>(nullptr, services);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }
    // Reports a missing control by name but does not end the test, as EXPECT_NE goes on. The loops
    // over buttons and check boxes therefore stop with ASSERT_NE before they use the result.
    template <typename T>
    T *child(QWidget *dialog, const char *name)
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    QByteArray mSharedBefore;
    QByteArray mDareViBefore;
    QList<int> mPreviews;
    int mCheckJahr = 0;
    QStringList mHelp;
    QHash<QString, QVariant> mStore;
    QHash<QString, QString> mEnvironment;
};

} // namespace

TEST_F(SetupDialogTest, EveryControlHasItsNameAndCaption)
{
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Setup");
    auto *tabs = child<QTabWidget>(dialog.get(), "TABCONTROL");
    ASSERT_EQ(tabs->count(), 5);
    const QStringList tabNames = {"Optionen", "Zeugnis", "Notengewichtung", "Sprachniveau", "Startbildschim"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), tabNames[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);

    const struct {
        const char *name;
        const char *caption;
        const char *tooltip;
    } buttons[] = {
        {"PSHHILFE", "&Hilfe", ""},
        {"PSHOK", "&OK", "Setup schließen und Einstellungen speichern"},
        {"PSHCANCEL", "&Abbruch", "Setup schließen und Einstellungen NICHT speichern"},
        {"PSHIEPROXY", "System-Proxy", "Proxy-Einstellung des Systems übernehmen"},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = child<QPushButton>(dialog.get(), b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        // An empty tooltip in the table means that it is not compared, as with PSHHILFE.
        if (*b.tooltip) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tooltip));
        }
    }
    const struct {
        const char *name;
        const char *caption;
    } checks[] = {
        {"CHKFARBE", "Noten ab nachfolgendem Wert rot darstellen"},
        {"CHKCRYPTEN", "Verschlüsselung der Daten"},
        {"CHKCOMPLETE", "Noten vor Zeugnisdruck NICHT auf Vollständigkeit prüfen"},
        {"CHKPRUEFNR", "Prüfungsnummer in den Tabellen NICHT anzeigen"},
        {"CHKUPDATE", "Beim Programmstart überprüfen, ob ein Update im Internet vorhanden ist"},
        {"CHKRSS", "Beim Programmstart überprüfen, ob es neue  Nachrichten gibt (empfohlen!) "},
        {"CHKWAPPEN", "Wappen auf Zeugnis ausdrucken"},
        {"CHKVORNAMEN", "alle Schülervornamen auf Zeugnis ausdrucken"},
        {"CHKZENTRIERT", "Noten zentriert ausgeben"},
    };
    for (const auto &c : checks) {
        SCOPED_TRACE(c.name);
        auto *box = child<QCheckBox>(dialog.get(), c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.caption));
    }
    const struct {
        const char *name;
        const char *caption;
    } radios[] = {{"RBVORGABE1", "'alte' "}, {"RBVORGABE2", "aus Handreichung"},
                  {"RDB1", "Klasse, Geschlecht, alphabetisch"}, {"RDB2", "Klasse, alphabetisch"}};
    for (const auto &r : radios)
        EXPECT_EQ(child<QRadioButton>(dialog.get(), r.name)->text(), QString::fromUtf8(r.caption));
    const struct {
        const char *name;
        const char *title;
    } groups[] = {{"FRM1", ""}, {"RBGPROJEKT", "Projektarbeit Textbausteine"}, {"RBGSORTIERUNG", "Sortierung"},
                  {"GROUPBOX3", "Proxy-Einstellung"}, {"GROUPBOX6", "Updates über Internet"},
                  {"GROUPBOX5", "QV-Nachrichten"}};
    // Searches page 1 only, because a search from the dialog could return the box of the same name
    // on another page.
    for (const auto &g : groups)
        EXPECT_EQ(child<QGroupBox>(dialog->page1(), g.name)->title(), QString::fromUtf8(g.title));
    // The language page has group boxes of the same names.
    const QStringList languages = {"Englisch", "Französisch", "Spanisch"};
    for (int i = 0; i < 3; ++i) {
        // Goes to the page first and then to the box. GROUPBOX3 is "Spanisch" here but
        // "Proxy-Einstellung" on page 1.
        auto *group = dialog->findChild<QWidget *>("SETUP1_PAGE4")->findChild<QGroupBox *>(
            QStringLiteral("GROUPBOX%1").arg(i + 1));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), languages[i]);
    }
    const struct {
        const char *name;
        const char *text;
    } labels[] = {{"TXT1", "Schulname (für Zeugnisausgabe):"}, {"TXT2", "Ausstellungsdatum des Zeugnisses:"},
                  {"TXTVORSITZ", "Prüfungsvorsitzende(r):"}, {"TXTVORSITZ1", "Schulleiter(in):"},
                  {"TXTVORSITZ2", "Ausstellungsort:"},
                  {"FIXEDTEXT1", "Für die schulinterne Bestimmung von Lob und Preis kann hier die Gewichtung der "
                                 "Fächer vorgenommen werden."},
                  {"FIXEDTEXT2", "Hier können Sie die farbliche Ansicht des Startbildschirms anpassen."}};
    for (const auto &l : labels)
        EXPECT_EQ(child<QLabel>(dialog.get(), l.name)->text(), QString::fromUtf8(l.text));
    const struct {
        const char *name;
        // Three characters are just enough for a grade such as "4,1". The weights take a single
        // digit, which the typing test relies on.
        int maxLength;
    } fields[] = {{"SLENOTE", 3}, {"SLESCHULENAME1", 45}, {"SLESCHULENAME2", 45}, {"SLEVORSITZ", 40},
                  {"SLESCHULLEITER", 40}, {"SLEORTDATUM", 40}, {"SLEDEUTSCH", 1}, {"SLEINFORMATIK", 1},
                  {"SLEGK", 1}};
    for (const auto &f : fields)
        EXPECT_EQ(child<SLESTANDARD>(dialog.get(), f.name)->maxLength(), f.maxLength) << f.name;
    EXPECT_NE(child<DATESLE>(dialog.get(), "SLEZEUGNISDATUM"), nullptr);
    // The names come from the settings code's own tables, so a key added there without a field in
    // the dialog fails here.
    for (const setup::WeightKey &key : setup::weightKeys())
        EXPECT_NE(dialog->findChild<SLESTANDARD *>(key.control), nullptr) << key.control;
    // Looked up as QLineEdit, which also finds classes derived from it.
    for (const setup::LevelKey &key : setup::levelKeys())
        EXPECT_NE(dialog->findChild<QLineEdit *>(key.control), nullptr) << key.control;
    auto *combo = child<QComboBox>(dialog.get(), "CMBFARBEN");
    // The position in this list is the number stored as Startbildschirm, so the 19 entries stand
    // for 0 to 18, and changing their order would change the meaning of stored settings.
    ASSERT_EQ(combo->count(), 19);
    EXPECT_EQ(combo->itemText(0), "Standard (blau)");
    EXPECT_EQ(combo->itemText(18), "Grauverlauf");
    // The box exists and has its caption, but is not on show.
    EXPECT_FALSE(child<QCheckBox>(dialog.get(), "CHKCOMPLETE")->isVisible());
}

TEST_F(SetupDialogTest, ShowsTheStoredValues)
{
    auto dialog = open();
    EXPECT_EQ(child<SLESTANDARD>(dialog.get(), "SLENOTE")->text(), "4,1");
    EXPECT_TRUE(child<QCheckBox>(dialog.get(), "CHKFARBE")->isChecked());
    // The stored Sortierung "1" selects the first of the two buttons.
    EXPECT_TRUE(child<QRadioButton>(dialog.get(), "RDB1")->isChecked());
    // The fixture stores nothing for this group, so this is the default.
    EXPECT_TRUE(child<QRadioButton>(dialog.get(), "RBVORGABE1")->isChecked());
    EXPECT_EQ(child<SLESTANDARD>(dialog.get(), "SLEPROXY")->text(), "alt:8080");
    EXPECT_EQ(child<SLESTANDARD>(dialog.get(), "SLESCHULENAME1")->text(), "Werkrealschule");
    // Comes from the section TEMP, not from Setup like most of the others.
    EXPECT_TRUE(child<QCheckBox>(dialog.get(), "CHKWAPPEN")->isChecked());
    // The stored text is day.month.year: "15.07.2026" becomes 15 July 2026.
    EXPECT_EQ(child<DATESLE>(dialog.get(), "SLEZEUGNISDATUM")->VALUE().toDate(), QDate(2026, 7, 15));
    EXPECT_EQ(child<SLESTANDARD>(dialog.get(), "SLEDEUTSCH")->text(), "2");
    EXPECT_EQ(child<QComboBox>(dialog.get(), "CMBFARBEN")->currentIndex(), 3);
}

TEST_F(SetupDialogTest, SelectingTheCertificateTabPutsTheCursorIntoTheSchoolName)
{
    auto dialog = open();
    auto *tabs = child<QTabWidget>(dialog.get(), "TABCONTROL");
    auto *name = child<SLESTANDARD>(dialog.get(), "SLESCHULENAME1");
    // The second round shows that the cursor is placed at each change to the tab, not just at the
    // first.
    for (int round = 0; round < 2; ++round) {
        // Goes to another tab first, because setting the tab that is already current signals no
        // change.
        tabs->setCurrentIndex(2);
        tabs->setCurrentIndex(1);
        QV_ASSERT_EQ_EVENTUALLY(QApplication::focusWidget(), name);
    }
}

TEST_F(SetupDialogTest, CancelEscapeAndCloseBoxWriteNothingAndUndoThePreview)
{
    // 0 is the button, 1 the Escape key and 2 the close box. Each round opens a new dialog on the
    // same files, which works only because the round before wrote nothing.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The fixture lives through all three rounds, so the calls of the last one have to be
        // removed.
        mPreviews.clear();
        auto dialog = open();
        // Changes on several pages.
        child<QTabWidget>(dialog.get(), "TABCONTROL")->setCurrentIndex(1);
        QTest::keyClicks(child<SLESTANDARD>(dialog.get(), "SLESCHULENAME1"), "XYZ");
        child<QCheckBox>(dialog.get(), "CHKCRYPTEN")->setChecked(true);
        child<QRadioButton>(dialog.get(), "RDB2")->setChecked(true);
        auto *combo = child<QComboBox>(dialog.get(), "CMBFARBEN");
        // The combo box has to be on the page in front to take the focus and the key.
        child<QTabWidget>(dialog.get(), "TABCONTROL")->setCurrentIndex(4);
        combo->setFocus();
        // A real key press, from the stored entry 3 to entry 4.
        QTest::keyClick(combo, Qt::Key_Down);
        // Exactly one call: opening the dialog and the changes before this must not have started a
        // preview.
        ASSERT_EQ(mPreviews, QList<int>{4});
        if (way == 0)
            QTest::mouseClick(child<QPushButton>(dialog.get(), "PSHCANCEL"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_EQ(dialog->result(), SETUP::kCancelled);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(mPreviews, (QList<int>{4, 3}));  // the stored scheme again
        EXPECT_EQ(bytes(sharedIni()), mSharedBefore);
        EXPECT_EQ(bytes(dareViIni()), mDareViBefore);
        // Neither the running program's values nor the date check may be touched when nothing is
        // saved.
        EXPECT_TRUE(mStore.isEmpty());
        EXPECT_EQ(mCheckJahr, 0);
    }
}

TEST_F(SetupDialogTest, OkWritesWhatTheUserTypedAndAsksForTheDateCheck)
{
    auto dialog = open();
    auto *note = child<SLESTANDARD>(dialog.get(), "SLENOTE");
    // The field already holds "4,1", its full three characters, so the old text has to be selected
    // for the typing to replace it.
    note->selectAll();
    QTest::keyClicks(note, "x3,5");  // the letter is refused
    EXPECT_EQ(note->text(), "3,5");
    // The refused letter is answered with a tone; the count is a lower limit, so further tones do
    // not matter.
    EXPECT_GE(mUi.systemErrorTones, 1);
    auto *deutsch = child<SLESTANDARD>(dialog.get(), "SLEDEUTSCH");
    deutsch->selectAll();
    // Only one character fits: the "1" is taken and the "2" is dropped.
    QTest::keyClicks(deutsch, "12");
    EXPECT_EQ(deutsch->text(), "1");
    child<QComboBox>(dialog.get(), "CMBFARBEN")->setCurrentIndex(18);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "PSHOK"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), SETUP::kSaved);
    INIFILE shared(sharedIni());
    EXPECT_EQ(shared.GETSTRING("Setup", "Notendarstellung"), "3,5");
    EXPECT_EQ(shared.GETSTRING("Notengewichtung", "Deutsch"), "1");
    // Read back as text, although the fixture wrote this key as a number.
    EXPECT_EQ(shared.GETSTRING("Setup", "Startbildschirm"), "18");
    EXPECT_EQ(shared.GETSTRING("Setup", "Zeugnisdatum"), "15.07.2026");
    // The fixture did not store this key; saving adds it. The certificate date 15.07.2026 lies in
    // the school year 2025/2026.
    EXPECT_EQ(shared.GETSTRING("Setup", "Schuljahr"), "2025/2026");
    EXPECT_EQ(mCheckJahr, 1);
    // The file keeps the text with its comma, "3,5", while the store function gets a value that
    // converts to the number 3.5.
    EXPECT_DOUBLE_EQ(mStore.value("FARBNOTE").toDouble(), 3.5);
    EXPECT_EQ(mStore.value("DATSORT").toString(), "1");
    // Messages in the status line are allowed, but nothing that the user would have to answer.
    for (const auto &message : mUi.messages)
        EXPECT_EQ(message.kind, "status");  // order unchanged: no box
}

TEST_F(SetupDialogTest, HelpAndTheSystemProxyButton)
{
    auto dialog = open();
    QTest::mouseClick(child<QPushButton>(dialog.get(), "PSHHILFE"), Qt::LeftButton);
    EXPECT_EQ(mHelp, QStringList{"Einstellungen"});
    // Help must not close the dialog.
    EXPECT_TRUE(dialog->isVisible());
    auto *proxy = child<SLESTANDARD>(dialog.get(), "SLEPROXY");
    // mEnvironment is still empty, so the button finds no proxy and says so.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "PSHIEPROXY"), Qt::LeftButton);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, "Es ist kein Proxy im System eingetragen.");
    // Added while the dialog is open: the button looks up the environment anew at each click.
    mEnvironment.insert("https_proxy", "neu:3128");
    // Set before the click, so that the answer is ready when the button asks for it.
    mUi.answers = {UserInterface::Answer::Yes};
    QTest::mouseClick(child<QPushButton>(dialog.get(), "PSHIEPROXY"), Qt::LeftButton);
    EXPECT_EQ(proxy->text(), "neu:3128");
}
