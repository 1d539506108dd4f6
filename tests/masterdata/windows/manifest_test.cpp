// Every control of the master-data forms with its name, kind, caption,
// tooltip and bound field, as the form tables give them (captions naming
// programs we do not use are reworded to the thing itself).
#include "masterdata/windows/dlgpruefnr.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/dtastammdatenl.h"
#include "masterdata/windows/dtwfreebrowser.h"

#include "../candidatetables.h"
#include "fakeshell.h"
#include "recordinguserinterface.h"
#include "ui/ccbuttonsle.h"
#include "ui/datesle.h"
#include "ui/grid/bbrowser.h"
#include "ui/slestandard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The tests here hold each form against a table of expected controls, one row per control.
// checkControls finds the widget by object name and compares kind, caption, tooltip, bound field
// and, where asked, bold type. The fixture provides the tables before a form is built, and the
// forms are examined without being shown. What a row cannot express, such as the default button or
// read-only edits, is checked after the table.
struct Control {
    const char *name;
    const char *kind;     // class the control must be (or derive from)
    // An empty string differs from nullptr: GROUPBOX1 gives "" and so must have an empty title,
    // while a nullptr row skips the comparison.
    const char *text;     // caption, label or group title; nullptr: none checked
    // Unlike the caption, nullptr is checked here: the control must then have an empty tooltip.
    const char *tooltip;  // nullptr: none
    // A grid lists its fields in one string separated by commas, in the order expected, as in
    // "ZUNAME,VORNAME".
    const char *bound;    // field; nullptr: none
    // Only true is tested; a row that leaves it out accepts a bold font as well.
    bool bold = false;
};

// Tries the base classes in turn, so push buttons, check boxes and radio buttons share the first
// branch. Edits, combo boxes and grids fall through to the empty string, and their rows therefore
// carry nullptr as text.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return QString();
}

void checkControls(QWidget *form, const std::vector<Control> &controls)
{
    for (const Control &c : controls) {
        // Adds the control's name to each failure below, since all rows share the same check
        // lines.
        SCOPED_TRACE(c.name);
        QWidget *w = form->findChild<QWidget *>(QString::fromLatin1(c.name));
        // Stops this helper only: the remaining rows go unchecked, while the calling test carries
        // on after the call.
        ASSERT_NE(w, nullptr);
        // inherits compares names along the meta-object chain, so a row may name a base class: a
        // derived edit also passes as "QLineEdit".
        EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
        if (c.text) {
            EXPECT_EQ(textOf(w), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(w->toolTip(), c.tooltip ? QString::fromUtf8(c.tooltip) : QString());
        // Controls publish their field under one of two property names; boundField is asked only
        // when dbField does not exist. If neither exists, the invalid variant turns into an empty
        // string, which is what a row with nullptr expects.
        QVariant bound = w->property("dbField");
        if (!bound.isValid())
            bound = w->property("boundField");
        EXPECT_EQ(bound.toString(), c.bound ? QString::fromLatin1(c.bound) : QString());
        if (c.bold) {
            EXPECT_TRUE(w->font().bold());
        }
    }
}

// Gives every form test the same small folder with one candidate in class 9a, the teachers' table
// and that same class in the class list. A test builds its form on the stack, so the form is gone
// before the shell and the folder are destroyed.
class Manifest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.candidatesWith({{"9a", "Abel", "Anna", "w"}}));
        ASSERT_TRUE(mFolder.create(data::lehrerSchema()));
        ASSERT_TRUE(mFolder.classesWith({{"9a", 1}}));
    }
    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
    FakeShell mShell;
};

// The widest table: besides names and captions it pins the access keys, as the ampersand is part
// of the compared text. Moving a key from one letter to another therefore fails the row.
TEST_F(Manifest, CandidateMasterDataForm)
{
    DTASTAMMDATEN window(mShell);
    const char *const excel = "Tabellenkalkulation: E&xport";
    checkControls(&window, {
        {"BBROWSER", "BBROWSER", nullptr, nullptr, "PRNR,KLASSE,ZUNAME_S,VORNAME_S"},
        {"PSHWORD", "QPushButton", "&Textverarbeitung: Seriendruck", "Seriendruckdokument erstellen bzw. drucken", nullptr},
        {"PSHEXCEL", "QPushButton", excel, "Tabelle in die Tabellenkalkulation exportieren", nullptr},
        {"GROUPBOX1", "QGroupBox", "", nullptr, nullptr},
        {"PRNR", "SLESTANDARD", nullptr, nullptr, "PRNR", true},
        {"PSHPRUEFNR", "QPushButton", "...", "Prüfungsnummern bearbeiten", nullptr},
        {"FIXEDTEXT10", "QLabel", "Klasse:", nullptr, nullptr},
        {"KLASSE", "QComboBox", nullptr, nullptr, "KLASSE", true},
        {"PSHKLASSE", "CCDROPDOWNSLE", nullptr, "Zur nächsten Klasse springen", nullptr},
        {"SEX", "QGroupBox", "Geschlecht", nullptr, "SEX"},
        {"RBDM", "QRadioButton", "&m", "männlich", nullptr},
        {"RBDW", "QRadioButton", "&w", "weiblich", nullptr},
        {"RBDDIV", "QRadioButton", "Di&v.", "Divers", nullptr},
        {"RBDOA", "QRadioButton", "&o.Ang.", "ohne Angaben", nullptr},
        {"FIXEDTEXT8", "QLabel", "Zuname:", nullptr, nullptr},
        {"ZUNAME_S", "SLESTANDARD", nullptr, nullptr, "ZUNAME_S", true},
        {"FIXEDTEXT9", "QLabel", "Vorname:", nullptr, nullptr},
        {"VORNAME_S", "SLESTANDARD", nullptr, nullptr, "VORNAME_S", true},
        {"FIXEDTEXT12", "QLabel", "Alle Vornamen:", nullptr, nullptr},
        {"VORNAMEN_S", "SLESTANDARD", nullptr, nullptr, "VORNAMEN_S", true},
        {"FIXEDTEXT13", "QLabel", "E-Mail-Adresse:", nullptr, nullptr},
        {"EMAIL_S", "SLESTANDARD", nullptr, nullptr, "EMAIL_S"},
        {"FIXEDTEXT6", "QLabel", "Geburtsort:", nullptr, nullptr},
        {"GEBURTSORT", "SLESTANDARD", nullptr, nullptr, "GEBURTSORT"},
        {"FIXEDTEXT7", "QLabel", "Geburtsdatum:", nullptr, nullptr},
        {"GEB_DATUM", "DATESLE", nullptr, nullptr, "GEB_DATUM"},
        {"FIXEDTEXT4", "QLabel", "Religionsunterricht:", nullptr, nullptr},
        {"RELUNTER", "QLineEdit", nullptr, nullptr, "RELUNTER"},
        {"PSHRELUNT", "QPushButton", "...", nullptr, nullptr},
        {"FIXEDTEXT2", "QLabel", "Fremdsprache:", nullptr, nullptr},
        {"SPRACHE1", "QLineEdit", nullptr, nullptr, "SPRACHE1"},
        {"PSHFREMD", "QPushButton", "...", "Fremdsprache eintragen", nullptr},
        {"FIXEDTEXT3", "QLabel", "Wahlpflichtfach:", nullptr, nullptr},
        {"PROFIL", "QLineEdit", nullptr, nullptr, "PROFIL"},
        {"PSHWAHLPFLICHT", "QPushButton", "...", "Wahlpflichtbereich eintragen", nullptr},
        {"FIXEDTEXT5", "QLabel", "Profilfach", nullptr, nullptr},
        {"PSHKILLPROFIL", "QPushButton", "Lösch&en ->", "Profilfach löschen", nullptr},
        {"PROFFACH", "QLineEdit", nullptr, nullptr, "PROFFACH"},
        {"PSHPROFILFACH", "QPushButton", "...", "Wahlpflichtbereich eintragen", nullptr},
        {"PSHLEHRER", "QPushButton", "Klassenleh&rer/in", "Klassenlehrer bei allen Schülern der aktuellen Klasse eintragen", nullptr},
        {"FIXEDTEXT11", "QLabel", "<----->", nullptr, nullptr},
        {"KL_LEHRER", "SLESTANDARD", nullptr, nullptr, "KL_LEHRER"},
        {"PSHHILFE", "QPushButton", "H&ilfe", nullptr, nullptr},
        {"PSHKLASSEN", "QPushButton", "&Klassen", "Klassendefinitionen", nullptr},
        {"PSHEINLESEN", "QPushButton", "Ei&nlesen", "Schülerdaten einlesen", nullptr},
        {"PSHKILL", "QPushButton", "&Löschen", "Löschen eines Schülers", nullptr},
        {"PSHCHECK", "QPushButton", "Über&prüfen", "Überprüfung auf Vollständigkeit der Daten", nullptr},
        {"PSHSAVE", "QPushButton", "&Speichern", "Speichern eines NEUEN Prüflings", nullptr},
        {"PSHNEU", "QPushButton", "Hin&zufügen", "Hinzufügen eines NEUEN Prüflings", nullptr},
        {"PSHDRUCKEN", "QPushButton", "&Drucken", "Stammdaten ausdrucken", nullptr},
        {"PSHCLOSE", "QPushButton", "S&chließen", "Eingaben speichern und Fenster schließen ", nullptr},
    });
    // In a freshly opened form there is no new candidate to store yet, so the button must start
    // disabled.
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("PSHSAVE"))->isEnabled());
    // These four fields are filled through the "..." buttons beside them, not by typing.
    for (const char *readOnly : {"RELUNTER", "SPRACHE1", "PROFIL", "PROFFACH"}) {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(readOnly));
        EXPECT_TRUE(edit->isReadOnly());
        // Read-only alone would still let the cursor in; NoFocus keeps both the Tab key and a
        // mouse click from moving there.
        EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    }
    // Only the presence of a menu is required, not its entries.
    EXPECT_EQ(window.menu() != nullptr, true);
}

// Shares several button names with the candidates' form, but the access keys differ: PSHEINLESEN
// is "&Einlesen" here and "Ei&nlesen" there.
TEST_F(Manifest, TeachersForm)
{
    DTASTAMMDATENL window(mShell);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Stammdaten - Lehrer -"));
    checkControls(&window, {
        {"BBROWSER", "BBROWSER", nullptr, nullptr, "ZUNAME,VORNAME"},
        {"PSHCLOSE", "QPushButton", "S&chließen", "Eingaben speichern und Fenster schließen ", nullptr},
        {"PSHNEU", "QPushButton", "Hin&zufügen", "Hinzufügen einer NEUEN Lehrkraft", nullptr},
        {"PSHKILL", "QPushButton", "&Löschen", "Löschen einer Lehrkraft", nullptr},
        {"PSHEINLESEN", "QPushButton", "&Einlesen", "Lehrerdaten einlesen", nullptr},
        {"PSHHILFE", "QPushButton", "H&ilfe", nullptr, nullptr},
        {"PSHEXCEL", "QPushButton", "Tabellenkalkulation: E&xport", "Tabelle in die Tabellenkalkulation exportieren", nullptr},
        {"PSHWORD", "QPushButton", "&Textverarbeitung: Seriendruck", "Seriendruckdokument erstellen bzw. drucken", nullptr},
    });
}

// The dialog is built without a parent and is never executed, so only its initial state is
// examined.
TEST_F(Manifest, ExamNumberDialog)
{
    DLGPRUEFNR dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Prüfungs-Nummer bearbeiten"));
    checkControls(&dialog, {
        {"CHKNRNEU", "QCheckBox", "Alle Prüfungs-Nummern &neu vergeben", nullptr, nullptr},
        {"CHKNRKILL", "QCheckBox", "Alle Prüfungs-Nummern &löschen", nullptr, nullptr},
        {"PSHOK", "QPushButton", "&OK", nullptr, nullptr},
        {"PSHCANCEL", "QPushButton", "&Abbrechen", nullptr, nullptr},
    });
    // Return triggers the default button. With Abbrechen in that place, a stray Return does not
    // confirm renumbering or deleting all the numbers.
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL"))->isDefault());
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("PSHOK"))->isDefault());
}

// The grid is called BROWSER here, not BBROWSER as in the other forms, and no field list may be
// bound to it.
TEST_F(Manifest, FreeBrowserForm)
{
    DTWFREEBROWSER window(mShell, nullptr);
    checkControls(&window, {
        {"BROWSER", "BBROWSER", nullptr, nullptr, nullptr},
        {"PSHCLOSE", "QPushButton", "&Schließen", "Fenster schließen", nullptr},
    });
}

} // namespace
