// The exam-form commands as data: every entry of the print selection with
// its command, form, candidates, print routine, filter, single-call flag and
// design switch, the look-ups by entry and by command, the selections on the
// fixture candidates and the design switch read as an integer.
#include "print/formcommands.h"

#include "formsfolder.h"

using namespace print;
using formstest::FormsFolderTest;

namespace {

using enum FormCandidates;
using enum DesignSwitchSource;
// FormCandidates has a Direct and a Class of its own, so the enums of routine and filter cannot be
// opened with using enum as well; these constants keep the table rows short instead.
constexpr FormPrintRoutine kWork = FormPrintRoutine::WorkFile;
constexpr FormPrintRoutine kDirect = FormPrintRoutine::Direct;
constexpr FormPrintFilter kAll = FormPrintFilter::All;
constexpr FormPrintFilter kClass = FormPrintFilter::Class;

// A row is looked up in two ways, by page and entry or by command and argument, so each of the two
// pairs has to be unique in the table. A command without a number has the argument 0.
struct Expected {
    const char *entry;
    const char *page;
    int position;
    const char *command;
    int argument;
    const char *form;
    FormCandidates candidates;
    FormPrintRoutine routine;
    FormPrintFilter filter;
    bool singleCall;
    DesignSwitchSource designSwitch;
};

// Written down from the print selection's entries, independently of the table in the code.
const Expected kExpected[] = {
    {"Unterschriftenliste", "Jahresnoten", 8, "UNTERSCHRIFTENLISTE", 0, "Unterschriftenliste_HS.crd", Placeholder,
     kWork, kAll, false, DataFolder},
    {"Kommunikationsprüfung: Kriterienkatalog", "Prüfungsfächer", 6, "KRITERIENKATALOGE", 1,
     "Bewertungsbogen_KOMM_HS.crd", Class, kWork, kClass, false, DataFolder},
    {"Technik: Niederschrift über die praktische Prüfung", "Prüfungsfächer", 7, "NIEDERSCHRIFT_AES_TE", 2,
     "Niederschrift_Prakt_TE_HS.crd", ClassTechnik, kWork, kAll, false, None},
    {"Technik: Kriterienkatalog zur praktischen Prüfung", "Prüfungsfächer", 8, "KRITERIENKATALOGE", 2,
     "Bewertungsbogen_Te_HS.crd", Class, kWork, kClass, false, DataFolder},
    {"AES: Niederschrift über die praktische Prüfung", "Prüfungsfächer", 9, "NIEDERSCHRIFT_AES_TE", 1,
     "Niederschrift_Prakt_AES_HS.crd", ClassAes, kWork, kAll, false, None},
    {"AES: Kriterienkatalog zur praktischen Prüfung", "Prüfungsfächer", 10, "KRITERIENKATALOGE", 3,
     "Bewertungsbogen_AES_HS.crd", Class, kWork, kClass, false, DataFolder},
    {"AES: Arbeitsjournal zur praktischen Prüfung", "Prüfungsfächer", 11, "ARBEITSJOURNAL_AES", 0,
     "Arbeitsjournal_Prakt_AES_HS.crd", ClassAes, kWork, kAll, false, None},
    {"Vorabinfo über Noten", "Übersicht", 9, "VORABINFO_NOTEN", 0, "vorabinfo_noten.crd", Direct, kDirect, kClass,
     true, MachineFolder},
};

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The class is joined to the surname because the fixture has a Zander in 9a and another in 9. A
// failed read gives an empty list.
QStringList surnames(const QString &dataFolder, const Selection &s)
{
    QStringList out;
    for (const Record &r : readCandidates(dataFolder, QString(), s).value_or(std::vector<Record>{}))
        out << textOf(r, QStringLiteral("ZUNAME_S")) + QLatin1Char('/') + textOf(r, QStringLiteral("KLASSE"));
    return out;
}

// A null value writes the section without the key, which differs from a key with an empty value.
// Truncate drops what an earlier case wrote. The ASSERT leaves only this helper when the file
// cannot be opened; the calling test goes on.
void writeSwitch(const QString &file, const QString &value)
{
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(value.isNull() ? QByteArray("[Setup]\r\n") : ("[Setup]\r\nDesigner=" + value + "\r\n").toLatin1());
}

} // namespace

TEST(FormCommandTable, EveryEntryAsWrittenDown)
{
    const auto table = formCommands();
    // The loop pairs the two tables by index, so the order of the entries counts as well, and
    // unequal lengths have to stop the test first.
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (size_t i = 0; i < table.size(); ++i) {
        const FormCommand &c = table[i];
        const Expected &e = kExpected[i];
        SCOPED_TRACE(e.entry);
        EXPECT_EQ(u(c.entry), u(e.entry));
        EXPECT_EQ(u(c.tabPage), u(e.page));
        EXPECT_EQ(c.position, e.position);
        EXPECT_EQ(u(c.command), u(e.command));
        EXPECT_EQ(c.argument, e.argument);
        EXPECT_EQ(u(c.form), u(e.form));
        EXPECT_EQ(c.candidates, e.candidates);
        EXPECT_EQ(c.routine, e.routine);
        EXPECT_EQ(c.filter, e.filter);
        EXPECT_EQ(c.singleCall, e.singleCall);
        EXPECT_EQ(c.designSwitch, e.designSwitch);

        // The look-ups are compared by address, so they have to return the table's own entry and
        // not a copy. This also needs formCommands() to hand out a view of one lasting table: a
        // container copied on each call would have other addresses.
        EXPECT_EQ(formCommandFor(u(e.page), u(e.entry)), &c);
        EXPECT_EQ(formCommandNamed(u(e.command), e.argument), &c);
    }
}

TEST(FormCommandTable, LookUpsOfUnknownEntriesAndNumbers)
{
    // The entry exists, but on the page "Jahresnoten": page and entry have to match together.
    EXPECT_EQ(formCommandFor(QStringLiteral("Übersicht"), QStringLiteral("Unterschriftenliste")), nullptr);
    EXPECT_EQ(formCommandFor(QStringLiteral("Jahresnoten"), QStringLiteral("Notenliste")), nullptr);
    // The catalogues have the numbers 1 to 3, and a number outside them finds nothing, without
    // falling back to another form.
    EXPECT_EQ(formCommandNamed(QStringLiteral("KRITERIENKATALOGE"), 4), nullptr);
    EXPECT_EQ(formCommandNamed(QStringLiteral("KRITERIENKATALOGE"), 0), nullptr);
    EXPECT_EQ(formCommandNamed(QStringLiteral("UNBEKANNT")), nullptr);
    // Any number but 2 gives the AES record.
    for (int n : {0, 1, 3, 99}) {
        // The name is given in small letters here and is still found, so the look-up by command
        // ignores case.
        const FormCommand *c = formCommandNamed(QStringLiteral("niederschrift_aes_te"), n);
        ASSERT_NE(c, nullptr) << n;
        EXPECT_STREQ(c->form, "Niederschrift_Prakt_AES_HS.crd") << n;
    }
}

TEST_F(FormsFolderTest, CommandSelectionsOnTheFixtureClass)
{
    // The first list holds those whom the command selects, the second those left after the print
    // filter. Names stand in the order of the records, so Zander comes before Abel.
    struct Case {
        const char *command;
        int argument;
        const char *klasse;
        QStringList put;     // into the work file (record order here)
        QStringList printed; // of those, by the print filter
    };
    const QStringList all9a = {"Zander/9a", "Yilmaz/9a", "Abel/9a", "Berg/9a", "Maier/9a"};
    const std::vector<Case> cases = {
        {"UNTERSCHRIFTENLISTE", 0, "9a", {}, {}},
        {"KRITERIENKATALOGE", 1, "9a", all9a, all9a},
        {"KRITERIENKATALOGE", 2, "9a", all9a, all9a},
        {"KRITERIENKATALOGE", 3, "9'b", {"O'Neil/9'b", "Kurz/9'b"}, {"O'Neil/9'b", "Kurz/9'b"}},
        {"NIEDERSCHRIFT_AES_TE", 2, "9a", {"Zander/9a"}, {"Zander/9a"}},
        {"NIEDERSCHRIFT_AES_TE", 1, "ALLE", {"Yilmaz/9a", "Zander/9", "Kurz/9'b"},
         {"Yilmaz/9a", "Zander/9", "Kurz/9'b"}},
        {"ARBEITSJOURNAL_AES", 0, "9", {"Zander/9"}, {"Zander/9"}},
        {"ARBEITSJOURNAL_AES", 0, "9'b", {"Kurz/9'b"}, {"Kurz/9'b"}},
        {"VORABINFO_NOTEN", 0, "9", {"Zander/9"}, {"Zander/9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.argument) + " " + c.klasse);
        const FormCommand *command = formCommandNamed(u(c.command), c.argument);
        ASSERT_NE(command, nullptr);
        if (command->candidates == Placeholder)
            continue; // no class is asked; the work file holds the placeholder alone
        // The selection depends on the kind of candidates as well as the class. For class "9" the
        // journal gives Zander/9 and not Yilmaz/9a, so the class is matched whole and not by its
        // beginning; "ALLE" takes the candidates of every class.
        const Selection put = formCandidateSelection(command->candidates, u(c.klasse));
        EXPECT_EQ(surnames(dataFolder(), put), c.put);
        // both() joins the two selections, so the print filter can only narrow what the command
        // has selected and never add a candidate.
        EXPECT_EQ(surnames(dataFolder(), both(put, formPrintSelection(command->filter, u(c.klasse)))), c.printed);
    }
}

TEST_F(FormsFolderTest, DesignSwitchIsReadAsAnIntegerFromTheCommandsFile)
{
    const QString dataIni = QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.INI"));
    const QString machineIni = QDir(machineFolder()).filePath(QStringLiteral("ZODidar_OD.ini"));
    // The switch is on for a number above zero: "1", "2" and "7" turn it on, "0" and "-1" do not.
    // "abc" has no leading digits and counts as off, while "1x" is read up to the x and gives 1. A
    // missing key or file is off too.
    struct Case {
        const char *dataValue;    // nullptr: key missing
        const char *machineValue; // nullptr: key missing; "-": no file
        bool dataDesign, machineDesign;
    };
    const Case cases[] = {
        {nullptr, "-", false, false}, {"1", "-", true, false},   {"abc", nullptr, false, false},
        {"-1", "0", false, false},    {"2", "1", true, true},    {"0", "7", false, true},
        {" 1", "1x", true, true}, // blanks around a value are no part of it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dataValue ? c.dataValue : "(none)") + " / " +
                     (c.machineValue ? c.machineValue : "(none)"));
        writeSwitch(dataIni, c.dataValue ? QString::fromLatin1(c.dataValue) : QString());
        // The file of the case before has to go first, or a "-" case would still find one. A
        // nullptr writes a file without the key, so a missing key and a missing file are tested
        // apart.
        QFile::remove(machineIni);
        if (!c.machineValue || qstrcmp(c.machineValue, "-") != 0)
            writeSwitch(machineIni, c.machineValue ? QString::fromLatin1(c.machineValue) : QString());
        for (const FormCommand &command : formCommands()) {
            // Each command follows the file named in its own entry, so with "0" and "7" only the
            // form with MachineFolder opens for design. A command with None stays off whatever the
            // files hold.
            const bool expected = command.designSwitch == DataFolder      ? c.dataDesign
                                  : command.designSwitch == MachineFolder ? c.machineDesign
                                                                          : false;
            EXPECT_EQ(designRequested(command, dataFolder(), machineFolder()), expected) << command.form;
        }
    }
}
