// The candidates file QVPW_HS.DBF: one record per examination candidate with
// identity, class, the marks of every subject and kind, the results and the
// project. 177 fields, records of 1654 bytes, four memo fields in
// QVPW_HS.FPT, eleven tags in QVPW_HS.CDX. Field order, names, types,
// widths and decimals are the binding file layout: copies from the
// school-records program carry every field, and the database check keeps
// every data folder's file in line with this list.
#include "data/schemaregistry.h"
#include "data/schemabuilder.h"

namespace data {

namespace {

// Fills one TableSchema from literal rows and returns it by value; qvpwHsSchema() runs it once and
// keeps the result. The rows stay in the order written and give the field order of the table,
// while defaultOrder counts through the tags. Adding, moving or resizing a row therefore changes
// the file layout this schema stands for, not just a description of it.
TableSchema buildQvpwHsSchema()
{
    TableSchema schema;
    // Must be spelt exactly as in fieldSpecClassDepartures() below, because departureOf() compares
    // the two with ==, letter case included. With another spelling the four departures would no
    // longer match, and GES would get a class name ending in GES instead of GESJ.
    schema.className = QStringLiteral("DBQVPW_HS_VO");
    schema.thinClassName = QStringLiteral("DBQVPW_HS");
    // The name a SchemaServer starts with. It also fills in for a path without a name: given
    // "daten/", the server opens "daten/QVPW_HS.DBF".
    schema.defaultName = QStringLiteral("QVPW_HS.DBF");
    // DataFolderServer looks for the table under this name, and schemaByFileName() compares with
    // this one, not with defaultName. Both sides lose their extension there, so "qvpw_hs" finds
    // this schema too.
    schema.openedName = QStringLiteral("QVPW_HS.dbf");
    // Has to be set before describeFields() is called, which puts it in front of each help id:
    // KLASSE gets "dbQVPW_HS_vo_KLASSE". Left empty at that point, the ids made by rule would
    // start with the bare underscore.
    schema.label = QStringLiteral("dbQVPW_HS_vo");
    // Counted from 1 through index.tags below, so a tag inserted before KLASSE would change the
    // order in which the table opens. With 0 the server would select no order at all.
    schema.defaultOrder = 1;  // KLASSE

    // Captions and help ids that the layout carries in spellings of their own.
    schema.fields = describeFields({
        {"KLASSE", 'C', 14, 0},
        {"KL_NR", 'N', 2, 0},
        {"ID_KLASSE", 'N', 8, 0},
        {"SCHULART", 'C', 1, 0},
        {"BARCODE", 'C', 8, 0},
        {"VORNAME_S", 'C', 30, 0},
        {"ZUNAME_S", 'C', 30, 0},
        {"GEBURTSTAG", 'C', 10, 0},
        {"GEB_DATUM", 'D', 8, 0},
        {"GEBURTSORT", 'C', 30, 0},
        {"GESCHLECHT", 'C', 1, 0},
        {"SEX", 'N', 1, 0},
        {"BEMERKZEIL", 'M', 10, 0},
        {"AGZEIL", 'M', 10, 0},
        {"RELJ", 'N', 3, 1},
        {"ETHJ", 'N', 3, 1},
        {"DEUJ", 'N', 3, 1},
        {"DEUS", 'N', 3, 1},
        {"DEUM", 'N', 3, 1},
        {"DEUPL", 'N', 3, 1},
        {"DEUD", 'N', 3, 1},
        {"DEUN", 'N', 1, 0},
        {"PDEU", 'L', 1, 0},
        {"ENGJ", 'N', 3, 1},
        {"ENGS", 'N', 3, 1},
        {"ENGM", 'N', 3, 1},
        {"ENGPL", 'N', 3, 1},
        {"ENGD", 'N', 3, 1},
        {"ENGN", 'N', 1, 0},
        {"DEZ_ENGL", 'N', 3, 1},
        {"PENGS1", 'L', 1, 0},
        {"PENGM1", 'L', 1, 0},
        {"PENGM2", 'L', 1, 0},
        {"NO_ENGLISH", 'L', 1, 0},
        {"MATJ", 'N', 3, 1},
        {"MATS", 'N', 3, 1},
        {"MATM", 'N', 3, 1},
        {"MATPL", 'N', 3, 1},
        {"MATD", 'N', 3, 1},
        {"MATN", 'N', 1, 0},
        {"PMAT", 'L', 1, 0},
        {"GES", 'N', 3, 1},
        {"GEO", 'N', 3, 1},
        {"GK", 'N', 3, 1},
        {"WBS", 'N', 3, 1},
        {"WBSJ", 'N', 3, 1},
        {"PHY", 'N', 3, 1},
        {"CH", 'N', 3, 1},
        {"BIO", 'N', 3, 1},
        {"MUS", 'N', 3, 1},
        {"MUSJ", 'N', 3, 1},
        {"OHNE_MUS", 'L', 1, 0},
        {"BK", 'N', 3, 1},
        {"OHNE_BK", 'L', 1, 0},
        {"SPO", 'N', 3, 1},
        {"SPOJ", 'N', 3, 1},
        {"KEIN_SPO", 'L', 1, 0},
        {"OHNE_SPO", 'L', 1, 0},
        {"STAT_MUS", 'N', 1, 0},
        {"TE", 'N', 3, 1},
        {"AES", 'N', 3, 1},
        {"FRZ", 'N', 3, 1},
        {"INF", 'N', 3, 1},
        {"PROFFACH", 'C', 30, 0},
        {"PROFJ", 'N', 3, 1},
        {"PROD", 'N', 3, 1},
        {"HRELIGION", 'C', 3, 0},
        {"HETHIK", 'C', 3, 0},
        {"HDEUTSCH", 'C', 3, 0},
        {"HENGLISCH", 'C', 3, 0},
        {"HMATHE", 'C', 3, 0},
        {"HGES", 'C', 3, 0},
        {"HGEO", 'C', 3, 0},
        {"HGK", 'C', 3, 0},
        {"HWBS", 'C', 3, 0},
        {"HPHY", 'C', 3, 0},
        {"HCH", 'C', 3, 0},
        {"HBIO", 'C', 3, 0},
        {"HMUS", 'C', 3, 0},
        {"HBK", 'C', 3, 0},
        {"HSPO", 'C', 3, 0},
        {"HTE", 'C', 3, 0},
        {"HAES", 'C', 3, 0},
        {"HFRZ", 'C', 3, 0},
        {"HWP", 'C', 3, 0},
        {"HPRO", 'C', 3, 0},
        {"HINF", 'C', 3, 0},
        {"HPROF", 'C', 3, 0},
        {"THEMA1", 'C', 100, 0},
        {"THEMA2", 'C', 100, 0},
        {"XRELIGION", 'C', 14, 0},
        {"XETHIK", 'C', 14, 0},
        {"XDEUTSCH", 'C', 14, 0},
        {"XENGLISCH", 'C', 14, 0},
        {"XMATHE", 'C', 14, 0},
        {"XGES", 'C', 14, 0},
        {"XGEO", 'C', 14, 0},
        {"XGK", 'C', 14, 0},
        {"XWBS", 'C', 14, 0},
        {"XPHY", 'C', 14, 0},
        {"XCH", 'C', 14, 0},
        {"XBIO", 'C', 14, 0},
        {"XMUS", 'C', 14, 0},
        {"XBK", 'C', 14, 0},
        {"XSPO", 'C', 14, 0},
        {"XTE", 'C', 14, 0},
        {"XAES", 'C', 14, 0},
        {"XFRZ", 'C', 14, 0},
        {"XWP", 'C', 14, 0},
        {"XPRO", 'C', 14, 0},
        {"XPROJ", 'C', 14, 0},
        {"XPROF", 'C', 14, 0},
        {"XINF", 'C', 14, 0},
        {"XGDG", 'C', 14, 0},
        {"DUGL", 'N', 3, 1},
        {"SCHNITT", 'N', 3, 1},
        {"EINGABE", 'N', 3, 1},
        {"NSUMME", 'N', 3, 0},
        {"FAKTOR", 'N', 2, 0},
        {"BESTANDEN", 'L', 1, 0},
        {"GESAMTNOTE", 'C', 15, 0},
        {"PRO_VERBAL", 'M', 10, 0},
        {"RUECKTRITT", 'L', 1, 0},
        {"RELUNTER", 'C', 8, 0},
        {"RELUNT_ID", 'N', 8, 0},
        {"FREMD", 'C', 1, 0},
        {"FR_SPR1_ID", 'N', 8, 0},
        {"SPRACHE1", 'C', 20, 0},
        {"SPRACHE2", 'C', 20, 0},
        {"SPRACHE3", 'C', 20, 0},
        {"WRS", 'L', 1, 0},
        {"KL_LEHRER", 'C', 30, 0},
        {"SCHNITT_2", 'N', 4, 2},
        {"PROFIL_ID", 'N', 8, 0},
        {"PROFIL", 'C', 35, 0},
        {"ZERTIFIKAT", 'M', 10, 0},
        {"PROFGMSID", 'N', 10, 0},
        {"VERBESS_D", 'C', 10, 0},
        {"VERBESS_M", 'C', 10, 0},
        {"NIVEAU", 'C', 1, 0},
        {"VORNAMEN_S", 'C', 240, 0},
        {"D1", 'N', 3, 1},
        {"D2", 'N', 3, 1},
        {"E1", 'N', 3, 1},
        {"E2", 'N', 3, 1},
        {"M1", 'N', 3, 1},
        {"M2", 'N', 3, 1},
        {"PRUEF_4", 'C', 30, 0},
        {"ERSATZFACH", 'C', 30, 0},
        {"R", 'C', 1, 0},
        {"NO_WPFFRZ", 'L', 1, 0},
        {"PRNR", 'N', 3, 0},
        {"NOQV", 'L', 1, 0},
        {"RANGFACH", 'N', 3, 1},
        {"OHNE_INF", 'L', 1, 0},
        {"MERKER", 'C', 1, 0},
        {"ID_BILD", 'N', 8, 0},
        {"MIT_INF", 'L', 1, 0},
        {"NO_IT", 'L', 1, 0},
        {"WPF_SPORT", 'N', 3, 1},
        {"WPF_SPOS", 'N', 3, 1},
        {"SPOPL", 'N', 3, 1},
        {"SPOD", 'N', 3, 1},
        {"HSPO_WPF", 'C', 3, 0},
        {"EMAIL_S", 'C', 100, 0},
        {"RANGSTATUS", 'N', 1, 0},
        {"SPO_PRAKT", 'N', 3, 1},
        {"TE_PRAKT", 'N', 3, 1},
        {"AES_PRAKT", 'N', 3, 1},
        {"TED", 'N', 3, 1},
        {"AESD", 'N', 3, 1},
        {"DEZ_ENGLBK", 'N', 3, 1},
        {"ENGJ_BK", 'N', 3, 1},
        {"ENGS_BK", 'N', 3, 1},
        {"ENGPL_BK", 'N', 3, 1},
        {"ENGD_BK", 'N', 3, 1},
        {"HENGL_BK", 'C', 3, 0},
    }, schema.label, {
        {"DEUPL", "Deusm", nullptr},
        {"GES", "Gesj", "dbQVPW_HS_vo_GESJ"},
        {"GEO", "Geoj", "dbQVPW_HS_vo_GEOJ"},
        {"PROD", "Proj", "dbQVPW_HS_vo_PROJ"},
        {"PROFFACH", nullptr, "dbQVPW_HS_vo_Proffach"},
        {"HGES", nullptr, "dbQVPW_HS_vo_HGes"},
        {"XGK", nullptr, "dbQVPW_HS_vo_xGK"},
        {"WPF_SPORT", nullptr, "dbQVPW_HS_vo_WPF_Sport"},
        {"SPOPL", nullptr, "dbQVPW_HS_vo_SpoPL"},
        {"HSPO_WPF", nullptr, "dbQVPW_HS_vo_HSpo_WPF"},
        {"SPO_PRAKT", nullptr, "dbQVPW_HS_vo_Spo_Prakt"},
        {"DEZ_ENGLBK", nullptr, "dbQVPW_HS_vo_DEZ_EnglBK"},
        {"ENGJ_BK", nullptr, "dbQVPW_HS_vo_EngJ_BK"},
    });

    // Key expressions are part of the file format, letter case included.
    IndexFile index;
    // Written without a suffix, so SchemaServer appends ".cdx" before it looks for the file. The
    // folder is left unset, which means the index is sought beside the table.
    index.name = QStringLiteral("QVPW_HS");
    // Joined keys have a fixed length because character fields keep their full width: KLASSE gives
    // 14 + 1 + 30 + 30 = 75 characters, ALPHA 74 and NAME 60. str() turns a number into text so
    // that it can be joined to names; with width 3 and one decimal, 1.5 becomes "1.5" and sorts
    // before "2.3". The tag SCHNITT sorts by the field SCHNITT_2 with its two decimals, whereas
    // RANG and RANGSTATUS use the field SCHNITT with one. No tag is unique, so candidates of the
    // same name each keep an entry.
    index.tags = {
        plainTag("KLASSE", "KLASSE + GESCHLECHT + ZUNAME_S + VORNAME_S"),
        plainTag("ALPHA", "KLASSE + ZUNAME_S + VORNAME_S"),
        plainTag("NAME", "ZUNAME_S + VORNAME_S"),
        plainTag("SCHNITT", "SCHNITT_2"),
        plainTag("RANG", "R + str(schnitt,3,1) + Zuname_S + Vorname_S"),
        plainTag("ZUNAME", "ZUNAME_S"),
        plainTag("VORNAME", "VORNAME_S"),
        plainTag("PRNR", "PRNR"),
        plainTag("RANGFACH", "str(RangFach,3,1) + ZUNAME_S + VORNAME_S"),
        plainTag("BARCODE", "Barcode"),
        plainTag("RANGSTATUS", "Str(RangStatus,1,0) + str(schnitt,3,1) + Zuname_S + Vorname_S"),
    };
    // The list takes a copy of index, so the tags must be complete by now; a tag appended to the
    // local variable afterwards would not reach the schema.
    schema.indexFiles = {index};
    return schema;
}

} // namespace

const TableSchema &qvpwHsSchema()
{
    // Built on the first call, with initialisation that C++ makes thread-safe, and kept until the
    // program ends. Later calls return the same object, which is why allSchemas() can hand out its
    // address.
    static const TableSchema schema = buildQvpwHsSchema();
    return schema;
}

// Read by departureOf() for fieldSpecClassName() and fieldLabelName(); the captions and help ids
// given to describeFields() are a separate matter. The four texts are class, field, class suffix
// and label symbol. GES yields the class DBQVPW_HS_VO_GESJ and the label GESJ, while DEUPL yields
// the class DBQVPW_HS_VO_DEULP but keeps DEUPL as its label. Fields not listed use their own name
// for both.
const QList<FieldSpecClassDeparture> &fieldSpecClassDepartures()
{
    // Field-specification classes that do not bear their field's name; for
    // GES, GEO and PROD the label carries the class's symbol as well.
    static const QList<FieldSpecClassDeparture> departures = {
        {QStringLiteral("DBQVPW_HS_VO"), QStringLiteral("DEUPL"), QStringLiteral("DEULP"), QStringLiteral("DEUPL")},
        {QStringLiteral("DBQVPW_HS_VO"), QStringLiteral("GES"), QStringLiteral("GESJ"), QStringLiteral("GESJ")},
        {QStringLiteral("DBQVPW_HS_VO"), QStringLiteral("GEO"), QStringLiteral("GEOJ"), QStringLiteral("GEOJ")},
        {QStringLiteral("DBQVPW_HS_VO"), QStringLiteral("PROD"), QStringLiteral("PROJ"), QStringLiteral("PROJ")},
    };
    // departureOf() returns pointers into this list, so it has to be a static object and must not
    // be changed after it is built.
    return departures;
}

} // namespace data
