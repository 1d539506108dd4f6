/*
 * Builds and fills the dBase work table that the exam forms are printed from, and words the German
 * messages for its failures. One field table feeds both the structure the file is created with and
 * the widths that texts are cut to. CREATE_LL_REPORTDRUCK has to have made the table before
 * FILLREPORTDRUCK_X or appendPlaceholderRecord can open it. The fill empties the table, then reads
 * the candidates and the settings, and then appends the records. These steps hand no open table to
 * one another; the file on disk carries the state between them.
 */
#include "print/formworkfile.h"

#include "data/codetables.h"
#include "data/schemabuilder.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/worktable.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>

namespace print {

namespace {

// One row per field: name, dBase type letter, width and decimals, in file order. Names keep to the
// ten characters a dBase field name can have. widthOf reads this table too, so a changed width
// changes both the created file and the cut of the texts written to it.
constexpr data::FieldRow kLayout[] = {
    {"KLASSE", 'C', 14, 0},      {"KLASSE1", 'C', 14, 0},     {"ID_KLASSE", 'N', 16, 0},   {"ID_BILD", 'N', 8, 0},
    {"STUFE", 'N', 2, 0},        {"KLASSLEHR", 'C', 40, 0},   {"ESTAT_ID", 'N', 8, 0},     {"BARCODE", 'C', 7, 0},
    {"NIVEAU", 'C', 1, 0},       {"ZUNAME_S", 'C', 30, 0},    {"VORNAME_S", 'C', 30, 0},   {"VORNAMEN_S", 'C', 240, 0},
    {"STAAT1_ID", 'N', 8, 0},    {"STAAT1", 'C', 30, 0},      {"STAAT2_ID", 'N', 8, 0},    {"STAAT2", 'C', 30, 0},
    {"GEB_DATUM", 'D', 8, 0},    {"GEBURTSORT", 'C', 30, 0},  {"GEBLAND_ID", 'N', 8, 0},   {"GEBLAND", 'C', 30, 0},
    {"SEX", 'N', 1, 0},          {"GESCHLECHT", 'C', 1, 0},   {"HERKUNFT", 'C', 30, 0},    {"ADRESSE_ID", 'N', 16, 0},
    {"PLZ_S", 'C', 5, 0},        {"WOHNORT_S", 'C', 30, 0},   {"TEILORT_S", 'C', 30, 0},   {"STRASSE_S", 'C', 30, 0},
    {"HAUS_NR_S", 'C', 10, 0},   {"TELEFON_S", 'C', 20, 0},   {"FAX_S", 'C', 20, 0},       {"HANDY_S", 'C', 20, 0},
    {"EMAIL_S", 'C', 80, 0},     {"ANREDE_S", 'C', 30, 0},    {"BANREDE_S", 'C', 50, 0},   {"NOTTEL", 'C', 20, 0},
    {"NOTTEL_WER", 'C', 50, 0},  {"RELUNT_ID", 'N', 8, 0},    {"RELUNTER", 'C', 10, 0},    {"REL_ABMELD", 'D', 8, 0},
    {"KONFESS_ID", 'N', 8, 0},   {"BEKENNTNIS", 'C', 10, 0},  {"AG_FREI", 'C', 10, 0},     {"HAFTPFL", 'L', 1, 0},
    {"FAHRRAD", 'L', 1, 0},      {"GARDEROBE", 'L', 1, 0},    {"INSTRUMENT", 'L', 1, 0},   {"FAHRER", 'L', 1, 0},
    {"NEU_ORT", 'C', 30, 0},     {"WECHSEL", 'D', 8, 0},      {"D_EINSCHUL", 'D', 8, 0},   {"S_EINTRITT", 'D', 8, 0},
    {"ENTLASSUNG", 'D', 8, 0},   {"WAHLFACH", 'C', 3, 0},     {"FR_SPR1_ID", 'N', 8, 0},   {"SPRACHE1", 'C', 20, 0},
    {"FR_SPR2_ID", 'N', 8, 0},   {"SPRACHE2", 'C', 20, 0},    {"FR_SPR3_ID", 'N', 8, 0},   {"SPRACHE3", 'C', 20, 0},
    {"FR_SPR4_ID", 'N', 8, 0},   {"SPRACHE4", 'C', 20, 0},    {"PROFIL_ID", 'N', 8, 0},    {"PROFIL", 'C', 30, 0},
    {"MSPRACH_ID", 'N', 8, 0},   {"MSPRACHE", 'C', 20, 0},    {"ZUSATZ", 'L', 1, 0},       {"GANZTAG", 'L', 1, 0},
    {"INKL_ID", 'N', 10, 0},     {"INKLUSION", 'C', 40, 0},   {"INKL_VON", 'D', 8, 0},     {"INKL_BIS", 'D', 8, 0},
    {"ZUNAME_E1", 'C', 30, 0},   {"VORNAME_E1", 'C', 30, 0},  {"SEX_E1", 'N', 1, 0},       {"GESCHL_E1", 'C', 1, 0},
    {"ADRESSE_E1", 'N', 16, 0},  {"PLZ_E1", 'C', 5, 0},       {"WOHNORT_E1", 'C', 30, 0},  {"TEILORT_E1", 'C', 30, 0},
    {"STRASSE_E1", 'C', 30, 0},  {"HAUS_NR_E1", 'C', 10, 0},  {"TELEFON_E1", 'C', 20, 0},  {"TELEF_2_E1", 'C', 20, 0},
    {"FAX_E1", 'C', 20, 0},      {"HANDY_E1", 'C', 20, 0},    {"EMAIL_E1", 'C', 80, 0},    {"ANREDE_E1", 'C', 30, 0},
    {"BANREDE_E1", 'C', 50, 0},  {"ZUNAME_E2", 'C', 30, 0},   {"VORNAME_E2", 'C', 30, 0},  {"SEX_E2", 'N', 1, 0},
    {"GESCHL_E2", 'C', 10, 0},   {"ADRESSE_E2", 'N', 16, 0},  {"PLZ_E2", 'C', 5, 0},       {"WOHNORT_E2", 'C', 30, 0},
    {"TEILORT_E2", 'C', 30, 0},  {"STRASSE_E2", 'C', 30, 0},  {"HAUS_NR_E2", 'C', 10, 0},  {"TELEFON_E2", 'C', 20, 0},
    {"TELEF_2_E2", 'C', 20, 0},  {"FAX_E2", 'C', 20, 0},      {"HANDY_E2", 'C', 20, 0},    {"EMAIL_E2", 'C', 80, 0},
    {"ANREDE_E2", 'C', 30, 0},   {"BANREDE_E2", 'C', 50, 0},  {"KUERZEL_L", 'C', 10, 0},   {"ZUNAME_L", 'C', 50, 0},
    {"VORNAME_L", 'C', 50, 0},   {"GESCHL_L", 'C', 1, 0},     {"GEBDATUM_L", 'D', 8, 0},   {"PLZ_L", 'C', 5, 0},
    {"WOHNORT_L", 'C', 30, 0},   {"TEILORT_L", 'C', 30, 0},   {"STRASSE_L", 'C', 30, 0},   {"HAUS_NR_L", 'C', 10, 0},
    {"TELEFON_L", 'C', 20, 0},   {"FAX_L", 'C', 20, 0},       {"HANDY_L", 'C', 20, 0},     {"EMAIL_L", 'C', 80, 0},
    {"ANREDE_L", 'C', 30, 0},    {"BANREDE_L", 'C', 50, 0},   {"FAMSTAND_L", 'C', 50, 0},  {"PERS_NR", 'N', 8, 0},
    {"GEBIET_LBV", 'C', 4, 0},   {"F_STAND_ID", 'N', 8, 0},   {"TITEL_L", 'C', 50, 0},     {"TITEL_ID", 'N', 8, 0},
    {"ZUNAME", 'C', 50, 0},      {"VORNAME", 'C', 50, 0},     {"STRASSE", 'C', 30, 0},     {"HAUSNUMMER", 'C', 10, 0},
    {"PLZ", 'C', 5, 0},          {"WOHNORT", 'C', 30, 0},     {"TEILORT", 'C', 30, 0},     {"TELEFON", 'C', 20, 0},
    {"HANDY", 'C', 20, 0},       {"FAX", 'C', 20, 0},         {"EMAIL", 'C', 80, 0},       {"ANREDE", 'C', 30, 0},
    {"BR_ANREDE", 'C', 50, 0},   {"FAM_ANREDE", 'C', 30, 0},  {"FAM_BR_ANR", 'C', 50, 0},  {"SCHULJAHR", 'C', 10, 0},
    {"FUNKTION", 'C', 30, 0},    {"STR_NR_S", 'C', 30, 0},    {"STR_NR_E1", 'C', 30, 0},   {"STR_NR_E2", 'C', 30, 0},
    {"STR_NR_L", 'C', 30, 0},    {"ZUSATZ1", 'C', 20, 0},     {"ZUSATZ2", 'C', 20, 0},     {"ZUSATZ3", 'C', 20, 0},
    {"ZUSATZ4", 'C', 20, 0},     {"ZUSATZ5", 'C', 20, 0},     {"ZUSATZ6", 'C', 40, 0},     {"ZUSATZ7", 'C', 40, 0},
    {"ZUSATZ8", 'C', 40, 0},     {"ZUSATZ9", 'C', 40, 0},     {"ZUSATZ10", 'C', 40, 0},    {"ZUSATZ11", 'N', 7, 2},
    {"ZUSATZ12", 'N', 7, 2},     {"ZUSATZ13", 'N', 7, 2},     {"ZUSATZ14", 'N', 7, 2},     {"ZUSATZ15", 'N', 7, 2},
    {"ZUSATZ16", 'D', 8, 0},     {"ZUSATZ17", 'D', 8, 0},     {"ZUSATZ18", 'D', 8, 0},     {"ZUSATZ19", 'D', 8, 0},
    {"ZUSATZ20", 'D', 8, 0},     {"ZUSATZ21", 'L', 1, 0},     {"ZUSATZ22", 'L', 1, 0},     {"ZUSATZ23", 'L', 1, 0},
    {"ZUSATZ24", 'L', 1, 0},     {"ZUSATZ25", 'L', 1, 0},     {"ZUSATZ26", 'N', 4, 0},     {"ZUSATZ27", 'N', 4, 0},
    {"ZUSATZ28", 'N', 4, 0},     {"ZUSATZ29", 'N', 4, 0},     {"ZUSATZ30", 'N', 4, 0},     {"BEMERKUNG", 'M', 10, 0},
    {"KUERZEL", 'C', 10, 0},     {"ABGANGJAHR", 'C', 10, 0},  {"AUSKSPERRE", 'L', 1, 0},   {"BILDNAME", 'C', 30, 0},
    {"BILD", 'C', 255, 0},       {"ESKLASSE", 'C', 20, 0},    {"STELLE", 'N', 1, 0},       {"FLAG", 'C', 1, 0},
    {"NOSECOND", 'L', 1, 0},     {"ETIKETT1", 'C', 50, 0},    {"ETIKETT2", 'C', 50, 0},    {"ETIKETT3", 'C', 50, 0},
    {"ETIKETT4", 'C', 50, 0},    {"ETIKETT5", 'C', 50, 0},    {"ETIKETT6", 'C', 50, 0},    {"ETIKETT7", 'C', 50, 0},
    {"ETIKETT8", 'C', 50, 0},    {"ETIKETT9", 'C', 50, 0},    {"ETIKETT10", 'C', 50, 0},   {"ETIKETT11", 'C', 50, 0},
    {"ETIKETT12", 'C', 14, 0},   {"BILDOK", 'L', 1, 0},       {"MIGRATION", 'L', 1, 0},    {"SCH_JAHRE", 'N', 2, 0},
    {"SADRESS1", 'C', 100, 0},   {"SADRESS2", 'C', 100, 0},   {"SADRESS3", 'C', 100, 0},   {"SADRESS4", 'C', 100, 0},
    {"SADRESS5", 'C', 100, 0},   {"SADRESS6", 'C', 100, 0},   {"SADRESS7", 'C', 100, 0},   {"THEMA1", 'C', 100, 0},
    {"THEMA2", 'C', 100, 0},
};

// Stops the build when a row is added or dropped by accident. It checks the count alone, so a
// swapped order or a changed width still compiles.
static_assert(std::size(kLayout) == 213);

// Candidates-file field copied into the same-named work-file field.
constexpr const char *kCopied[] = {"KLASSE", "ZUNAME_S", "VORNAME_S", "THEMA1", "THEMA2"};

// The engine's last error is the reason; the caller's server or table has set it.
void tellUser(const QString &path, const char *action, const std::optional<dbf::Error> &error = std::nullopt)
{
    // The action words may hold umlauts, as in "geöffnet", so the char text is read as UTF-8; read
    // as Latin-1 it would come out garbled.
    UserInterface::current().error(QStringLiteral("Formulardruck"),
                                   workFileMessage(QStringLiteral("Formulardatei"), QDir::toNativeSeparators(path),
                                                   QString::fromUtf8(action), error));
}

// Looks a width up by exact, case-sensitive name, so "SADRESS1" gives 100 and "SCHULJAHR" gives
// 10.
int widthOf(const char *name)
{
    for (const data::FieldRow &r : kLayout)
        if (qstrcmp(r.name, name) == 0)
            return r.width;
    // An unknown name gives 0, and left(0) at the callers then leaves an empty text. Names passed
    // in must therefore match a layout row exactly.
    return 0;
}

} // namespace

const dbf::Structure &reportDruckStructure()
{
    // Built from the layout on the first call and kept for the life of the program, which is why a
    // reference can be returned.
    static const dbf::Structure structure = data::structureOf(kLayout);
    return structure;
}

QString reportDruckPath(const QString &workFolder)
{
    return pathresolver::resolveIn(workFolder, QString::fromLatin1(kFormWorkFileName));
}

QString formWorkFileMessage(const QString &path, const QString &action)
{
    // Without an engine error the wording falls to the general text about another running copy or
    // a read-only folder.
    return workFileMessage(QStringLiteral("Formulardatei"), path, action, std::nullopt);
}

QString workFileMessage(const QString &kind, const QString &path, const QString &action,
                        const std::optional<dbf::Error> &error)
{
    // The engine's own text is shown just when there is an error, it is not a sharing conflict and
    // it has a message. A sharing conflict, a missing error and an error without text take the
    // general wording below.
    if (error && !error->isSharingConflict() && !error->message.isEmpty())
        return QStringLiteral("Die %1 %2 kann nicht %3 werden.\r\n%4\r\n\r\nEs wird nichts gedruckt.")
            .arg(kind, path, action, error->message);
    // The arguments go in through one arg call, which replaces all markers in a single pass. With
    // chained calls a path that itself contains "%2" would be changed by the next replacement.
    return QStringLiteral("Die %1 %2 kann nicht %3 werden.\r\n\r\n"
                          "Möglicherweise ist sie von einer anderen laufenden Kopie des Programms geöffnet "
                          "oder der Ordner ist schreibgeschützt. Es wird nichts gedruckt.")
        .arg(kind, path, action);
}

bool CREATE_LL_REPORTDRUCK(const QString &workFolder)
{
    const QString table = reportDruckPath(workFolder);
    // An index file left by an earlier table would describe records that no
    // longer exist; the one tag is built anew in a fresh file.
    const dbf::Status failed = dbf::recreateWorkTable(
        table, reportDruckStructure(),
        {dbf::TagSpec{QString::fromLatin1(kFormWorkFileTag), QString::fromLatin1(kFormWorkFileTagKey)}});
    // A status that tests true carries an error, the reverse of a success flag, and the same value
    // supplies the reason shown to the user.
    if (failed) {
        tellUser(table, "angelegt", failed);
        return false;
    }
    return true;
}

// Resolves letter and number separately, then lets each fill the gap the other leaves. GESCHLECHT
// "W" with a blank SEX gives "w" and 1; a blank letter with SEX 2 gives "d" and 2. Where both are
// known but disagree, as "w" with 0, both are kept as stored: the number is not corrected by the
// letter.
FormSex formSexOf(const Record &candidate)
{
    FormSex sex;
    const data::SexCode *byLetter =
        data::sexCodeOfLetter(candidate.value(QStringLiteral("GESCHLECHT")).toString().trimmed().toLower());
    if (byLetter)
        sex.letter = byLetter->letter;
    const QVariant stored = candidate.value(QStringLiteral("SEX"));
    bool isNumber = false;
    // isNumber stays false for a missing value and turns false for text that is no number, so
    // neither is looked up. This keeps a blank SEX from being taken for 0, which means m.
    const int code = stored.isValid() ? stored.toInt(&isNumber) : -1;
    const data::SexCode *byNumber = isNumber ? data::sexCodeOfNumber(code) : nullptr;
    // The number has priority for the code. A number without a row in the code table counts as
    // unknown, and the letter decides instead.
    if (byNumber)
        sex.code = byNumber->sex;
    else if (byLetter)
        sex.code = byLetter->sex;
    if (!byLetter && byNumber)
        sex.letter = byNumber->letter;
    return sex;
}

// Works in a fixed order: empty the table, read the candidates, read the settings, append. When
// the candidates cannot be read, the table has already been emptied and stays so. An empty
// selection is no failure: it gives 0, which callers must tell apart from no value.
std::optional<int> FILLREPORTDRUCK_X(const QString &workFolder, const QString &dataFolder, const Selection &select)
{
    const QString table = reportDruckPath(workFolder);
    {
        // The inner block ends this server before the table is opened again for the appends;
        // emptying a table needs it exclusively. The conditions stop at the first step that fails,
        // so lastError belongs to that step.
        dbf::DBSERVER exclusive(table, false);
        if (!exclusive.USED() || !exclusive.ZAP() || !exclusive.CLOSE()) {
            tellUser(table, "geleert", exclusive.lastError());
            return std::nullopt;
        }
    }
    const std::optional<std::vector<Record>> candidates = readCandidates(dataFolder, QStringLiteral("ZUNAME"), select);
    if (!candidates)
        return std::nullopt;

    // The settings are the same for all records, so they are read and cut once ahead of the loop.
    const INIFILE ini(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.INI")));
    const QString setup = QStringLiteral("Setup");
    const QString school1 = ini.GETSTRING(setup, QStringLiteral("Schulname1")).left(widthOf("SADRESS1"));
    const QString school2 = ini.GETSTRING(setup, QStringLiteral("Schulname2")).left(widthOf("SADRESS2"));
    const QString year = ini.GETSTRING(setup, QStringLiteral("Schuljahr")).left(widthOf("SCHULJAHR"));

    dbf::DBSERVER work(table);
    if (!work.USED()) {
        tellUser(table, "geöffnet", work.lastError());
        return std::nullopt;
    }
    work.SUSPENDNOTIFICATION();
    // Counts completed records; it is handed back only after the closing step has succeeded too.
    int written = 0;
    for (const Record &c : *candidates) {
        // A failed append ends the fill without a count, even if earlier records were already
        // added, so a part of the candidates is not reported as a finished fill.
        if (!work.APPEND()) {
            tellUser(table, "gefüllt", work.lastError());
            return std::nullopt;
        }
        for (const char *name : kCopied) {
            const QString field = QString::fromLatin1(name);
            // Cut to the work field's width, which may differ from the width in the candidates
            // file. A KLASSE text of 20 characters keeps its first 14.
            work.FIELDPUT(field, c.value(field).toString().left(widthOf(name)));
        }
        const FormSex sex = formSexOf(c);
        // An unknown letter or code leaves its field blank as appended. Code 0 stands for m, so it
        // must be written, hence the test for at least 0; the marker -1 would not even fit the
        // one-character SEX field.
        if (!sex.letter.isEmpty())
            work.FIELDPUT(QStringLiteral("GESCHLECHT"), sex.letter);
        if (sex.code >= 0)
            work.FIELDPUT(QStringLiteral("SEX"), double(sex.code));
        work.FIELDPUT(QStringLiteral("SADRESS1"), school1);
        work.FIELDPUT(QStringLiteral("SADRESS2"), school2);
        work.FIELDPUT(QStringLiteral("SCHULJAHR"), year);
        ++written;
    }
    // Closing belongs to the writing: if it fails, no count is returned and the user gets the same
    // message as for a failed append.
    if (!work.CLOSE()) {
        tellUser(table, "gefüllt", work.lastError());
        return std::nullopt;
    }
    return written;
}

// Adds to whatever the table holds and does not empty it. To end up with exactly one record the
// caller needs a freshly created or emptied table.
bool appendPlaceholderRecord(const QString &workFolder)
{
    const QString table = reportDruckPath(workFolder);
    dbf::DBSERVER work(table);
    if (!work.USED()) {
        tellUser(table, "geöffnet", work.lastError());
        return false;
    }
    // FIELDPUT answers with a value, and an invalid one means the write failed. Append, write and
    // close run in this order and stop at the first failure, whose error is then shown.
    if (!work.APPEND() || !work.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Tester")).isValid() ||
        !work.CLOSE()) {
        tellUser(table, "gefüllt", work.lastError());
        return false;
    }
    return true;
}

} // namespace print
