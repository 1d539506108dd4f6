/*
 * Builds the flat table a certificate run prints from and fills it with one record per candidate.
 * A run first replaces the table with an empty one, then fills it; the fill only appends, so
 * without the first step older records would stay in front and record k would no longer belong to
 * candidate k. Two tables drive the work: one gives the layout, the other pairs target and source
 * fields, and the few fields that need a decision are written after the paired ones. The class
 * lookups at the end serve the same run and share the settings file with the fill.
 */
#include "print/certificateworkfile.h"

#include "data/classlist.h"
#include "data/codetables.h"
#include "domain/classlookups.h"
#include "domain/markvalues.h"
#include "data/schemabuilder.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/worktable.h"
#include "print/formworkfile.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace print {

namespace {

// The layout as the certificate templates know it.
constexpr data::FieldRow kLayout[] = {
    {"BARCODE", 'C', 8, 0},     {"ZUNAME_S", 'C', 50, 0},   {"VORNAME_S", 'C', 100, 0}, {"GESCHLECHT", 'C', 1, 0},
    {"GEB_DATUM", 'D', 8, 0},   {"GEBURTSORT", 'C', 100, 0}, {"RELUNTER", 'C', 20, 0},  {"SCHNITT", 'N', 5, 2},
    {"LOB", 'L', 1, 0},         {"PREIS", 'L', 1, 0},       {"ETHIK", 'L', 1, 0},       {"VERHALTEN", 'C', 20, 0},
    {"MITARBEIT", 'C', 20, 0},  {"REL", 'C', 20, 0},        {"ETH", 'C', 20, 0},        {"D", 'C', 20, 0},
    {"1FS", 'C', 20, 0},        {"M", 'C', 20, 0},          {"G", 'C', 20, 0},          {"GEO", 'C', 20, 0},
    {"GK", 'C', 20, 0},         {"WBS", 'C', 20, 0},        {"PHY", 'C', 20, 0},        {"CH", 'C', 20, 0},
    {"BIO", 'C', 20, 0},        {"MUS", 'C', 20, 0},        {"BK", 'C', 20, 0},         {"SPO", 'C', 20, 0},
    {"TE", 'C', 20, 0},         {"AES", 'C', 20, 0},        {"I", 'C', 20, 0},          {"PRF", 'C', 20, 0},
    {"GDG", 'C', 20, 0},        {"WPF", 'C', 20, 0},        {"2FS", 'C', 20, 0},        {"LTOP", 'C', 20, 0},
    {"REL_NIVEAU", 'C', 1, 0},  {"ETH_NIVEAU", 'C', 1, 0},  {"D_NIVEAU", 'C', 1, 0},    {"1FS_NIVEAU", 'C', 1, 0},
    {"M_NIVEAU", 'C', 1, 0},    {"G_NIVEAU", 'C', 1, 0},    {"GEO_NIVEAU", 'C', 1, 0},  {"GK_NIVEAU", 'C', 1, 0},
    {"WBS_NIVEAU", 'C', 1, 0},  {"PHY_NIVEAU", 'C', 1, 0},  {"CH_NIVEAU", 'C', 1, 0},   {"BIO_NIVEAU", 'C', 1, 0},
    {"MUS_NIVEAU", 'C', 1, 0},  {"BK_NIVEAU", 'C', 1, 0},   {"SPO_NIVEAU", 'C', 1, 0},  {"TE_NIVEAU", 'C', 1, 0},
    {"AES_NIVEAU", 'C', 1, 0},  {"2FS_NIVEAU", 'C', 1, 0},  {"I_NIVEAU", 'C', 1, 0},    {"PRF_NIVEAU", 'C', 1, 0},
    {"GDG_NIVEAU", 'C', 1, 0},  {"WPF_NIVEAU", 'C', 1, 0},  {"LTOP_NIVEAU", 'C', 1, 0}, {"AG", 'M', 10, 0},
    {"AG_NOTE", 'C', 3, 0},     {"AG_NIVEAU", 'C', 1, 0},   {"BEM", 'M', 10, 0},        {"BEM_NOTE", 'C', 3, 0},
    {"BEM_NIVEAU", 'C', 1, 0},  {"PRK", 'M', 10, 0},        {"PRK_NOTE", 'C', 3, 0},    {"PRK_NIVEAU", 'C', 1, 0},
    {"TPA", 'M', 10, 0},        {"TPA_NOTE", 'C', 3, 0},    {"TPA_NIVEAU", 'C', 1, 0},  {"BPA", 'M', 10, 0},
    {"BPA_NOTE", 'C', 3, 0},    {"BPA_NIVEAU", 'C', 1, 0},  {"SPRACHE1", 'C', 21, 0},   {"SPRACHE2", 'C', 21, 0},
    {"SPRACHE3", 'C', 21, 0},   {"SPRACHE4", 'C', 21, 0},   {"GESPRAECH", 'L', 1, 0},   {"PROJEKTDEZ", 'N', 3, 1},
    {"SCHNITT_HS", 'N', 3, 1},  {"RELU_ART", 'N', 1, 0},    {"SF_PAR16", 'L', 1, 0},    {"PRAESDEZ", 'N', 3, 1},
    {"NIVEAU", 'C', 1, 0},      {"NOTE", 'C', 3, 0},        {"GMS_DATEN", 'C', 50, 0},  {"RELIGION_U", 'C', 80, 0},
    {"WAHLPF", 'C', 80, 0},     {"PROFIL", 'C', 80, 0},     {"PROFFACH", 'C', 30, 0},   {"GMS_ELT_N", 'N', 1, 0},
    {"ID_FORM", 'N', 8, 0},     {"Z_DATUM", 'D', 8, 0},     {"MIT_INF", 'L', 1, 0},
};

// Work-file field <- candidates-file field, copied as they are (texts cut or
// padded to the work file's width by the engine).
constexpr std::pair<const char *, const char *> kCopied[] = {
    {"ZUNAME_S", "ZUNAME_S"},   {"GESCHLECHT", "GESCHLECHT"}, {"GEB_DATUM", "GEB_DATUM"},
    {"GEBURTSORT", "GEBURTSORT"}, {"RELUNTER", "RELUNTER"},   {"SCHNITT", "SCHNITT"},
    {"REL", "XRELIGION"},       {"ETH", "XETHIK"},           {"D", "XDEUTSCH"},
    {"1FS", "XENGLISCH"},       {"M", "XMATHE"},             {"G", "XGES"},
    {"GEO", "XGEO"},            {"GK", "XGK"},               {"WBS", "XWBS"},
    {"PHY", "XPHY"},            {"CH", "XCH"},               {"BIO", "XBIO"},
    {"MUS", "XMUS"},            {"BK", "XBK"},               {"SPO", "XSPO"},
    {"TE", "XTE"},              {"AES", "XAES"},             {"I", "XINF"},
    {"PRF", "XPRO"},            {"GDG", "XGDG"},             {"WPF", "XWP"},
    {"2FS", "XFRZ"},            {"PRK", "ZERTIFIKAT"},       {"SPRACHE1", "SPRACHE1"},
    {"SPRACHE2", "SPRACHE2"},   {"SPRACHE3", "SPRACHE3"},    {"SCHNITT_HS", "DUGL"},
    {"WAHLPF", "PROFIL"},       {"PROFIL", "PROFFACH"},      {"MIT_INF", "MIT_INF"},
};

QString iniPath(const QString &dataFolder)
{
    return pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.INI"));
}

// Line breaks and tabs count as blank too, so a memo text holding nothing but empty lines is
// blank; the empty text is as well.
bool isBlankText(const QString &text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t')
            return false;
    return true;
}

// The one way a failure on the work file reaches the user. The action is the German participle for
// the step that failed: "angelegt", "geöffnet" or "gefüllt".
void tellUser(const QString &path, const char *action, const std::optional<dbf::Error> &error)
{
    UserInterface::current().error(QStringLiteral("Zeugnisdruck"),
                                   workFileMessage(QStringLiteral("Zeugnisdatei"), QDir::toNativeSeparators(path),
                                                   QString::fromUtf8(action), error));
}

QString fieldText(const Record &record, const char *name)
{
    return record.value(QString::fromLatin1(name)).toString();
}

} // namespace

// Built from the layout table on the first call and kept for the rest of the program, so callers
// may hold on to the reference.
const dbf::Structure &hsPruefStructure()
{
    static const dbf::Structure structure = data::structureOf(kLayout);
    return structure;
}

const QList<dbf::TagSpec> &hsPruefTags()
{
    static const QList<dbf::TagSpec> tags = {
        data::plainTag("BESTAND1", "geschlecht+zuname_s+vorname_s"),
        data::plainTag("BESTAND2", "zuname_s+vorname_s"),
    };
    return tags;
}

QString hsPruefPath(const QString &workFolder)
{
    return QDir(workFolder).filePath(QString::fromLatin1(kWorkFileName));
}

bool CREATE_HSPRUEF(const QString &workFolder)
{
    const QString table = pathresolver::resolveIn(workFolder, QString::fromLatin1(kWorkFileName));
    // A table that is already there is replaced under the path it was found by; only when there is
    // none does the name from the header decide the new file's path.
    const QString path = QFile::exists(table) ? table : hsPruefPath(workFolder);
    // The old memo and index files go too: an index cut short by a crash
    // would refuse every later build of its tags.
    if (const dbf::Status failed = dbf::recreateWorkTable(path, hsPruefStructure(), hsPruefTags()); failed.failed()) {
        tellUser(path, "angelegt", failed.error());
        return false;
    }
    return true;
}

// Only the third line depends on count: 1 gives the singular sentence, any other number is put
// into the plural one.
QString missingFirstNamesText(int count)
{
    const QString crlf = QStringLiteral("\r\n");
    QString line3 = count == 1
                        ? QStringLiteral("Bei einem Schüler existiert im Feld für alle Vornamen kein Eintrag. ")
                        : QStringLiteral("In %1 Fällen existiert im Feld für alle Vornamen kein Eintrag. ").arg(count);
    return QStringLiteral("Im Setup wurde angegeben, dass ALLE Vornamen des Schülers auf dem Zeugnis ausgegeben werden "
                          "sollen.") +
           crlf + crlf + line3 + crlf + QStringLiteral("(Siehe Menü Daten - Stammdaten - Bearbeiten)") + crlf + crlf +
           QStringLiteral("Deshalb wird der Eintrag für den Vornamen verwendet.");
}

// Opens the table, settles the teacher, then appends and fills record by record. Each early return
// leaves ok false, and records then tells how many candidates were finished before the failure.
// The note about missing first names is held back until the table is closed, so it does not appear
// for a failed fill.
FillResult FILLZEUGNISDBF(const QString &workFolder, const QString &dataFolder, const std::vector<Record> &candidates)
{
    FillResult result;
    const QString table = pathresolver::resolveIn(workFolder, QString::fromLatin1(kWorkFileName));
    dbf::DBSERVER work(table);
    if (!work.USED()) {
        tellUser(table, "geöffnet", work.lastError());
        return result;
    }

    INIFILE ini(iniPath(dataFolder));
    const bool allFirstNames = ini.GETINT(QStringLiteral("Setup"), QStringLiteral("AlleVornamen")) == 1;
    if (!candidates.empty()) {
        const QString klasse = fieldText(candidates.front(), "KLASSE");
        // The trimmed text serves only this test; the lookup gets the class as stored. A blank
        // class leaves teacherWritten false and the setting as it was.
        if (!klasse.trimmed().isEmpty()) {
            result.klassenlehrer = domain::GETKLASSENLEHRER(klasse, dataFolder);
            // Written before the first record is appended, so the setting can be new even when the
            // fill fails afterwards.
            ini.WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("Klassenlehrer"), result.klassenlehrer);
            result.teacherWritten = true;
        }
    }

    // Taken from the open table rather than repeated as a number, so it follows the layout, where
    // VORNAME_S is 100 wide.
    const int firstNameWidth = work.FIELDINFO(dbf::DBS_LEN, work.FIELDPOS(QStringLiteral("VORNAME_S"))).toInt();
    for (const Record &c : candidates) {
        if (!work.APPEND()) {
            tellUser(table, "gefüllt", work.lastError());
            return result;
        }
        // The names of a pair need not agree: WAHLPF takes the candidate's PROFIL, while PROFIL
        // takes PROFFACH. Work-file fields that are neither paired nor set below, such as
        // VERHALTEN or LOB, stay as the append leaves them.
        for (const auto &[to, from] : kCopied) {
            const QVariant value = c.value(QString::fromLatin1(from));
            // A candidate record without the source field gives an invalid value; the target is
            // then left as appended instead of being overwritten.
            if (value.isValid())
                work.FIELDPUT(QString::fromLatin1(to), value);
        }
        // "kE": the candidate has neither religion nor ethics, so the
        // certificate holds no mark word of either, not even "---".
        if (std::llround(c.value(QStringLiteral("RELUNT_ID")).toDouble()) == data::kReligionNone) {
            // Must stay behind the copy loop, which has just put XRELIGION and XETHIK into these
            // two fields; placed earlier, the clearing would be undone.
            work.FIELDPUT(QStringLiteral("REL"), QString());
            work.FIELDPUT(QStringLiteral("ETH"), QString());
        }
        QString firstName = fieldText(c, "VORNAME_S");
        if (allFirstNames) {
            const QString all = fieldText(c, "VORNAMEN_S");
            // A blank list is counted for the closing message and the ordinary first name already
            // in firstName stays, so the certificate still carries a name. With the setting off,
            // the list is not looked at and nothing is counted.
            if (all.trimmed().isEmpty())
                ++result.missingFirstNames;
            else
                firstName = all;
        }
        work.FIELDPUT(QStringLiteral("VORNAME_S"), firstName.left(firstNameWidth));
        const QString ag = fieldText(c, "AGZEIL");
        // AG and BEM carry the dashes for a blank text, so the field itself is not empty; any
        // other text goes in unchanged, its own line breaks included.
        work.FIELDPUT(QStringLiteral("AG"), isBlankText(ag) ? QStringLiteral("---") : ag);
        const QString bem = fieldText(c, "BEMERKZEIL");
        work.FIELDPUT(QStringLiteral("BEM"), isBlankText(bem) ? QStringLiteral("---") : bem);
        // The same for every candidate; nothing in the candidate's record has a say in it.
        work.FIELDPUT(QStringLiteral("NIVEAU"), QStringLiteral("G"));
        // The project exam's whole mark, for the certificate's "Projektprüfung"
        // row: the work file has no field of its own for it, and a field
        // appended at the end would move the last fields out of their group.
        work.FIELDPUT(QStringLiteral("PROJEKTDEZ"), double(domain::wholeMarkValue(fieldText(c, "HPRO"))));
        // Counted only once the record has been filled, so a failed append is not included.
        ++result.records;
    }
    // Closing can fail as well, and a fill counts as done only after it succeeds. On failure
    // records already holds the full number while ok stays false, so callers must go by ok.
    if (!work.CLOSE()) {
        tellUser(table, "gefüllt", work.lastError());
        return result;
    }
    result.ok = true;
    if (result.missingFirstNames > 0)
        UserInterface::current().information(QStringLiteral("Info"), missingFirstNamesText(result.missingFirstNames));
    return result;
}

// When the class list cannot be read, the entry for the current candidate is still there, so the
// result is never empty. The list's own entry for all classes is left out.
QStringList GETEXISTKLASSEN2(const QString &dataFolder)
{
    QStringList list{QString::fromUtf8(kCurrentCandidateEntry)};
    const std::optional<QStringList> classes = data::readClassList(dataFolder);
    if (classes) {
        for (const QString &c : *classes)
            if (c != QLatin1String(data::kAllClasses))
                list.append(c);
    }
    return list;
}

// A missing Klassen.dbf and one that does not help are told apart: the first gives 592 and 9,
// while a table that cannot be opened or has no such class gives 0 and 0.
Bildungsgang GETBILDUNGSGANG(const QString &dataFolder, int idKlasse)
{
    Bildungsgang result;
    const QString classTable = pathresolver::resolveIn(dataFolder, QStringLiteral("Klassen.dbf"));
    if (!QFile::exists(classTable)) {
        result = {592, 9};
    } else {
        dbf::DBSERVER server(classTable, true, true);
        if (server.USED()) {
            for (server.GOTOP(); !server.ISEOF(); server.SKIP(1)) {
                // A dBASE record marked as deleted stays in the file until it is packed, so it has
                // to be passed over here; otherwise a removed class with the same id could win, as
                // the first match ends the search.
                if (server.DELETED())
                    continue;
                if (server.FIELDGET(QStringLiteral("ID_KLASSE")).toInt() == idKlasse) {
                    result.id = server.FIELDGET(QStringLiteral("ID_BILD")).toInt();
                    result.level = server.FIELDGET(QStringLiteral("STUFE")).toInt();
                    break;
                }
            }
        }
    }
    // Runs on every path, so a class that was not found writes level 0 over the value of the class
    // before it.
    INIFILE(iniPath(dataFolder))
        .WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("Klassenstufe"), QString::number(result.level));
    return result;
}

} // namespace print
