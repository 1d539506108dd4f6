// The certificate selection dialog offscreen: its controls as the form
// names them, the supplement box only for course 9291 (and its tick
// dropped when it is disabled), the codes and file names, the candidate
// window's table never moved, the close box and Escape as a cancel. Also
// the code table and the file names as tables of cases.
#include "print/windows/dlgdruckzeugnis.h"

#include "../certificatefolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace print;

namespace {

// Finds a named child of the wanted type. It uses EXPECT because ASSERT cannot stand in a function
// that returns a value, so a missing control is reported and null is returned.
template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class DlgDruckZeugnisTest : public certtest::CertificateFolderTest {
protected:
    void SetUp() override
    {
        CertificateFolderTest::SetUp();
        // The expected PDF names below begin with this year, as in 2026_Abschluss_...
        SETGLOBAL(QStringLiteral("CPRUEFUNGSJAHR"), QStringLiteral("2026"));
    }
    // The candidate the dialog is opened for: record 1, Paul Zander of class 9a. The tests expect
    // course 592 for him.
    CurrentCandidate zander() const { return {1, QStringLiteral("9a"), QStringLiteral("Zander"), QStringLiteral("Paul"), 1}; }
    // Picks a class as a user would. Entries are compared trimmed, so padding in the list does not
    // matter.
    void choose(DLGDRUCKZEUGNIS &dialog, const QString &klasse)
    {
        QComboBox *box = child<QComboBox>(dialog, "CMBKLASSE");
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).trimmed() == klasse) {
                box->setCurrentIndex(i);
                // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by
                // the user, so it is emitted by hand for a dialog that listens to it.
                emit box->activated(i);
                return;
            }
        // FAIL leaves only this helper; the calling test runs on with the class unchanged.
        FAIL() << "no entry " << klasse.toStdString();
    }
};

} // namespace

// Holds object names, exact widget classes, captions and the opening state against a table.
TEST_F(DlgDruckZeugnisTest, ControlsAsTheFormNamesThem)
{
    DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), zander());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Formular festlegen"));
    const struct {
        const char *name;
        const char *kind;
        const char *caption;
    } controls[] = {
        {"CMBKLASSE", "QComboBox", ""},
        {"FIXEDTEXT1", "QLabel", "Ausgabe für:"},
        {"RADIOBUTTONGROUP1", "QWidget", ""},
        {"RBABSCHLUSS", "QRadioButton", "Abschlusszeugnis"},
        {"RBABGANG", "QRadioButton", "Abgangszeugnis"},
        {"CHKABSCHRIFT", "QCheckBox", "Abschrift"},
        {"GROUPBOX1", "QGroupBox", "Zeugnisart"},
        {"PSHCANCEL", "QPushButton", "Abbrechen"},
        {"PSHOK", "QPushButton", "Weiter"},
        {"CHKNURPROFILFACH", "QCheckBox", "NUR Beiblatt Zertifikat Profilfach"},
        {"GROUPBOX2", "QGroupBox", "Zertifikat Profilfach (GMS)"},
        {"CHKPDF", "QCheckBox", "PDF/A-Export"},
    };
    for (const auto &c : controls) {
        QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        // The class name must match exactly, so a subclass with its own meta object would fail
        // here too.
        EXPECT_STREQ(w->metaObject()->className(), c.kind) << c.name;
        // The caption stays empty for widgets that are no button, label or group box. That matches
        // the empty captions of the combo box and the plain QWidget.
        QString caption;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            caption = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            caption = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            caption = g->title();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.name;
    }
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter would then press
    // one. Here both properties must be off for both buttons.
    EXPECT_FALSE(child<QPushButton>(dialog, "PSHOK")->isDefault() || child<QPushButton>(dialog, "PSHOK")->autoDefault());
    EXPECT_FALSE(child<QPushButton>(dialog, "PSHCANCEL")->isDefault() || child<QPushButton>(dialog, "PSHCANCEL")->autoDefault());
    EXPECT_EQ(child<QComboBox>(dialog, "CMBKLASSE")->itemText(0), QStringLiteral("aktueller Schüler"));
    // The current candidate plus the three classes 9, 9'b and 9a.
    EXPECT_EQ(child<QComboBox>(dialog, "CMBKLASSE")->count(), 4);
    EXPECT_TRUE(child<QRadioButton>(dialog, "RBABSCHLUSS")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "CHKABSCHRIFT")->isChecked() || child<QCheckBox>(dialog, "CHKPDF")->isChecked());
    // Course 592 gives the leading 1, the leaving type Abschluss the second 1; supplement and copy
    // add nothing, hence 111000.
    EXPECT_EQ(dialog.DRUCKAUSWAHL(), 111000);
}

// Goes from course 592 to 9291, then 594 and back, and checks box, code and file name at each
// stop.
TEST_F(DlgDruckZeugnisTest, SupplementOnlyFor9291AndATickNeverCarriedOver)
{
    DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), zander());
    EXPECT_FALSE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isEnabled());
    choose(dialog, QStringLiteral("9"));
    EXPECT_EQ(dialog.BILDUNGSGANGID(), 9291);
    ASSERT_TRUE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isEnabled());
    QTest::mouseClick(child<QCheckBox>(dialog, "CHKNURPROFILFACH"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(dialog, "CHKABSCHRIFT"), Qt::LeftButton);
    // 411011 reads as 4 for course 9291, 1 for Abschluss, a fixed 1, then 0, 1 for the supplement
    // and 1 for the copy.
    EXPECT_EQ(dialog.DRUCKAUSWAHL(), 411011);
    EXPECT_EQ(dialog.choice().pdfFileName, QStringLiteral("2026_Beiblatt_Zertifikat_Profilfach_9_ABSCHRIFT.PDF"));
    // The supplement is still ticked at this point, so the change of course has to clear the tick
    // as well as disable the box.
    choose(dialog, QStringLiteral("9'b"));
    EXPECT_EQ(dialog.BILDUNGSGANGID(), 594);
    EXPECT_FALSE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isChecked());
    // The copy tick survives the change of class: 311001 keeps its last 1, while the supplement's
    // tens digit is back to 0.
    EXPECT_EQ(dialog.DRUCKAUSWAHL(), 311001);
    EXPECT_EQ(dialog.choice().pdfFileName, QStringLiteral("2026_Abschluss_ohneBeiblatt_9'b_ABSCHRIFT.PDF"));
    // Back to the current candidate: the one of the opening, not the class's first.
    choose(dialog, QStringLiteral("aktueller Schüler"));
    const CertificateChoice c = dialog.choice();
    EXPECT_EQ(c.currentRecno, 1u);
    EXPECT_EQ(c.bildungsgangId, 592);
    // For the current candidate the name carries surname and first name after the class; for a
    // whole class it ends with the class.
    EXPECT_EQ(c.pdfFileName, QStringLiteral("2026_Abschluss_ohneBeiblatt_9a_Zander_Paul_ABSCHRIFT.PDF"));
}

// The user chooses with the keyboard only: arrows in the class list, Tab
// to the boxes, Space to tick, Tab to "Weiter" and Space to press it.
TEST_F(DlgDruckZeugnisTest, ChosenWithTheKeyboardAlone)
{
    DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), zander());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *box = child<QComboBox>(dialog, "CMBKLASSE");
    // Focus is only really held once the window is up, hence the wait before it and the check
    // after it.
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    // aktueller Schüler, 9, 9'b, 9a: one step down is class 9 (course 9291).
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("9"));
    EXPECT_EQ(dialog.BILDUNGSGANGID(), 9291);
    EXPECT_TRUE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isEnabled());
    // And on to 9'b (course 594): the supplement box goes off again.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("9'b"));
    EXPECT_EQ(dialog.BILDUNGSGANGID(), 594);
    EXPECT_FALSE(child<QCheckBox>(dialog, "CHKNURPROFILFACH")->isEnabled());
    // Tab through the dialog to "Abschrift" and tick it with Space.
    QCheckBox *copy = child<QCheckBox>(dialog, "CHKABSCHRIFT");
    // The focus widget is read anew for each Tab because every press moves it. The limit of 10
    // ends the loop if the box cannot be reached, and the assertion after it reports that.
    for (int i = 0; i < 10 && QApplication::focusWidget() != copy; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), copy);
    QTest::keyClick(copy, Qt::Key_Space);
    EXPECT_TRUE(copy->isChecked());
    QPushButton *ok = child<QPushButton>(dialog, "PSHOK");
    for (int i = 0; i < 10 && QApplication::focusWidget() != ok; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Space);
    // The button has ended the dialog, yet choice() must still give the selection, since callers
    // can read it only afterwards.
    EXPECT_EQ(dialog.result(), DLGDRUCKZEUGNIS::kOk);
    const CertificateChoice c = dialog.choice();
    EXPECT_EQ(c.recipient, QStringLiteral("9'b"));
    EXPECT_EQ(c.code, 311001);
    EXPECT_EQ(c.pdfFileName, QStringLiteral("2026_Abschluss_ohneBeiblatt_9'b_ABSCHRIFT.PDF"));
}

// Opens the table separately, as the candidate window would have it, and changes classes in the
// dialog. The record pointer of this server must not follow.
TEST_F(DlgDruckZeugnisTest, TheCandidateWindowsTableIsNotMoved)
{
    dbf::DBSERVER window(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.dbf")));
    ASSERT_TRUE(window.GOTO(4));
    // The dialog is told record 4 too, so it and the window start from the same candidate, Ben
    // Abel.
    DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), CurrentCandidate{4, QStringLiteral("9a"), QStringLiteral("Abel"),
                                                                   QStringLiteral("Ben"), 1});
    choose(dialog, QStringLiteral("9"));
    choose(dialog, QStringLiteral("9'b"));
    EXPECT_EQ(window.RECNO(), 4u);
    // Reading the field as well shows that the server still delivers record 4 and not just its
    // number.
    EXPECT_EQ(window.FIELDGET(QStringLiteral("ZUNAME_S")).toString().trimmed(), QStringLiteral("Abel"));
}

// Four ways to end the dialog: close box, Escape, Abbrechen and Weiter. Only the last may give
// kOk.
TEST_F(DlgDruckZeugnisTest, CloseBoxEscapeAndButtons)
{
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        // A new dialog for each way, because the result of the one before would otherwise still
        // stand.
        DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), zander());
        dialog.show();
        if (way == 0)
            dialog.close();
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (way == 2)
            QTest::mouseClick(child<QPushButton>(dialog, "PSHCANCEL"), Qt::LeftButton);
        else
            QTest::mouseClick(child<QPushButton>(dialog, "PSHOK"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), way == 3 ? DLGDRUCKZEUGNIS::kOk : DLGDRUCKZEUGNIS::kCancel);
    }
}

// Checks plain functions that take all their input as arguments, so no fixture or data folder is
// needed.
TEST(CertificateCodes, CodeTableAndFileNames)
{
    // The first digit stands for the course: 592 is 1, 9268 is 2, 594 is 3 and 9291 is 4. Any
    // course outside the table leaves it at 0, so 4711 with Abgang and copy gives 21001. The next
    // digit is 1 for Abschluss and 2 for Abgang.
    const struct {
        int course;
        bool abgang, copy, supplement;
        int code;
    } codes[] = {
        {592, false, false, false, 111000}, {594, true, true, false, 321001}, {9291, false, false, false, 411000},
        {9268, true, true, false, 221001},  {9291, false, false, true, 411010}, {9291, true, true, true, 421011},
        {592, false, false, true, 111000},  // the disabled box counts nothing
        {0, false, false, false, 11000},    {4711, true, true, false, 21001},
    };
    for (const auto &c : codes)
        EXPECT_EQ(certificateCode(c.course, c.abgang, c.copy, c.supplement), c.code) << c.course;

    // The tens digit for the supplement outranks the leaving type: 421011 takes the certificate
    // form with no condition, although 421001 takes the Abgang form for NotPassed. A code without
    // a course digit has no form.
    const struct {
        int code;
        const char *form;
        CertificateRow::Condition condition;
        int ausdruck;
    } rows[] = {
        {111000, "hs_abschluss.crd", CertificateRow::Condition::Passed, 0},
        {211001, "hs_abschluss.crd", CertificateRow::Condition::Passed, 2},
        {321000, "HS_Abgang.crd", CertificateRow::Condition::NotPassed, 0},
        {421001, "HS_Abgang.crd", CertificateRow::Condition::NotPassed, 3},
        {411010, "zertifikat_profil_hs.crd", CertificateRow::Condition::None, 0},
        {421011, "zertifikat_profil_hs.crd", CertificateRow::Condition::None, 3},
        {11000, "", CertificateRow::Condition::None, 0},
        {21001, "", CertificateRow::Condition::None, 0},
    };
    for (const auto &r : rows) {
        const CertificateRow row = certificateRow(r.code);
        EXPECT_EQ(row.form, QString::fromLatin1(r.form)) << r.code;
        EXPECT_EQ(row.condition, r.condition) << r.code;
        EXPECT_EQ(row.ausdruck, r.ausdruck) << r.code;
    }

    // Of the four flags, the first picks Abgang, the second the supplement sheet, and the third
    // adds ABSCHRIFT. The fourth is set in the rows that carry a candidate's name.
    const QString y = QStringLiteral("2026");
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, false, false, false, false, "9a", "", ""), "2026_Abschluss_ohneBeiblatt_9a.PDF");
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, true, false, true, true, "9b", "Abel", "Ben"),
              "2026_Abgang_ohneBeiblatt_9b_Abel_Ben_ABSCHRIFT.PDF");
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, false, true, false, false, "10c", "", ""),
              "2026_Beiblatt_Zertifikat_Profilfach_10c.PDF");
    // A slash would split the name into folders, so it becomes an underscore: 9/1 turns into 9_1.
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, false, false, false, false, "9/1", "", ""), "2026_Abschluss_ohneBeiblatt_9_1.PDF");
    // Each forbidden character is replaced singly and runs are not merged: <S>|x becomes _S__x,
    // and the joining underscore in front makes two.
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, false, false, false, true, "a\\b:c", "O\"N*e?l", "<S>|x"),
              "2026_Abschluss_ohneBeiblatt_a_b_c_O_N_e_l__S__x.PDF");
    // Dots are kept: the two of the class and the one before PDF make three.
    EXPECT_EQ(MAKE_EXPORTDATEINAME(y, false, false, false, false, "..", "", ""), "2026_Abschluss_ohneBeiblatt_...PDF");
}

TEST_F(DlgDruckZeugnisTest, PictureForALook)
{
    DLGDRUCKZEUGNIS dialog(nullptr, dataFolder(), zander());
    choose(dialog, QStringLiteral("9"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Saving does not create folders, so the target must exist first.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // The picture is for the eye; the test only requires that it could be written.
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(SCREENSHOT_DIR "/dlgdruckzeugnis.png")));
}
