// The settings of the settings dialog SETUP, without widgets: what its five
// pages show when the dialog opens (loadSetup) and what OK writes, in its
// fixed order (saveSetup). The dialog's pages only show a SetupForm and
// hand it back.
//
// Stores: the shared QVPW_HS.INI of the data folder (sections Setup, TEMP,
// Notengewichtung, Sprachniveau), the per-machine DARE_VI.INI (Dare_VI/
// Proxy) and the global value store (FARBNOTE, FARBDARSTELLUNG, CRYPTEN,
// DATSORT, through a StoreWriter). Nothing is written before OK.
//
// A stored value that its field cannot show (a weight of 12, scheme 25, a
// Notendarstellung of "12,5" or "abc") is shown as an empty field (or no
// selection) and written back unchanged at OK unless the user changed that
// field. Every other value is written as the field shows it.
#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace setup {

inline constexpr int kWeightCount = 19;
inline constexpr int kLevelCount = 6;
inline constexpr int kSchemeCount = 19;

// One subject weight of the page "Notengewichtung", in load and write order.
struct WeightKey {
    const char *label;     // "Deutsch"
    const char *control;   // "SLEDEUTSCH"
    const char *key;       // key read in [Notengewichtung]
    const char *writeKey;  // key as OK writes it ("GK" for "Gk")
    int column;            // 1 to 4
};
const std::array<WeightKey, kWeightCount> &weightKeys();

// One language level of the page "Sprachniveau", in load and write order.
struct LevelKey {
    const char *group;    // "Englisch"
    const char *label;    // "Note 1 bis 4:"
    const char *control;  // "SLENIV_E_1"
    const char *key;      // "E_1"
};
const std::array<LevelKey, kLevelCount> &levelKeys();

// The scheme names of the page "Startbildschim", scheme n at position n.
const std::array<const char *, kSchemeCount> &schemeNames();

// What the five pages show.
struct SetupForm {
    // "Optionen"
    bool farbe = false;              // CHKFARBE
    QString note;                    // SLENOTE text, "4,1"
    bool crypten = false;            // CHKCRYPTEN
    bool checkComplete = false;      // CHKCOMPLETE
    bool showCheckComplete = false;  // CHKCOMPLETE visible (CheckVollstaendigkeitAktiv not 0)
    bool checkPruefNr = false;       // CHKPRUEFNR
    int projektTextVorgabe = 0;      // 0: RBVORGABE1, else RBVORGABE2
    QString sortierung = QStringLiteral("2");  // "1": RDB1, else RDB2
    QString proxy;                   // SLEPROXY
    bool checkUpdate = false;        // CHKUPDATE
    bool checkRss = false;           // CHKRSS
    // "Zeugnis"
    QString schule1, schule2;
    bool wappen = false, alleVornamen = false, zentriert = false;
    QString datum;  // "DD.MM.YYYY", or empty for the empty date field
    QString vorsitz, schulleiter, ortDatum;
    // "Notengewichtung": one digit each, or empty
    std::array<QString, kWeightCount> weights;
    // "Sprachniveau"
    std::array<QString, kLevelCount> levels;
    // "Startbildschim": the scheme, -1 for no selection
    int startScheme = 0;

    friend bool operator==(const SetupForm &, const SetupForm &) = default;
};

// A loaded form with what its fields could not show.
struct LoadedSetup {
    SetupForm form;
    QString openingOrder;  // Setup/Sortierung as read
    // Stored texts kept for fields that could not show them.
    std::optional<QString> keptNote;
    std::array<std::optional<QString>, kWeightCount> keptWeights;
    std::optional<QString> keptScheme;
};

// Reads every value of the five pages. sharedIni: the data folder's
// QVPW_HS.INI; dareViIni: the per-machine DARE_VI.INI.
LoadedSetup loadSetup(const QString &sharedIni, const QString &dareViIni);

// The mark of the SLENOTE text (decimal comma or point); 0 for an empty or
// unreadable text. NOTE of the page.
double noteValue(const QString &text);
// The mark as the field shows it: width 3, one decimal, decimal comma (4.1
// gives "4,1").
QString noteText(double note);

// Sets a global store key (SETGLOBAL in the program).
using StoreWriter = std::function<void(const QString &key, const QVariant &value)>;

// What OK did besides writing.
struct SaveResult {
    bool orderChanged = false;  // the "Bitte beachten:" box was shown
    QStringList failedWrites;   // German texts of writes that failed
};

// OK: writes every key of the five pages in the fixed order, sets the four
// store keys, and shows the "Bitte beachten:" box (through UserInterface)
// when the list order differs from the opening order. A date field that
// is empty (or holds no valid date) writes neither Zeugnisdatum nor
// Schuljahr. DARE_VI.INI is left readable by its owner only. When a write
// fails the user is told once, after all steps.
SaveResult saveSetup(const LoadedSetup &loaded, const SetupForm &form, const QString &sharedIni,
                     const QString &dareViIni, const StoreWriter &store);

// --- the proxy buttons

// The environment, by variable name; empty when unset.
using Environment = std::function<QString(const QString &name)>;
// The process environment.
QString processEnvironment(const QString &name);

// The system proxy: https_proxy, else HTTPS_PROXY, else http_proxy, else
// HTTP_PROXY (the first that is set and not blank); empty when none.
QString systemProxy(const Environment &environment);

// PSHIEPROXY ("System-Proxy"): the field's new text. No system proxy: the
// information box, field unchanged; an empty field takes the proxy; another
// text is replaced only on Yes to the question (No is the default).
QString takeSystemProxy(const QString &field, const Environment &environment);

// PSHPROXY: puts the fixed proxy of the installation (fixedProxy) into an
// empty field, or after Yes to the question into a filled one. Without a
// fixed proxy the field stays.
QString takeFixedProxy(const QString &field, const QString &fixedProxy);

// --- the school-name font of the certificate form (DLGSCHULNAME)

// [Einstellung] SchulnameFont, SchulnameFontSize, SchulnameFontSchnitt of the
// shared QVPW_HS.INI.
struct SchoolNameFont {
    QString face = QStringLiteral("Courier New");
    int size = 10;   // points, up to two digits
    int style = 0;   // 0 regular, 1 bold, 2 italic, 3 bold and italic
};
// The stored font; "Courier New" in 10 points when no face is stored.
SchoolNameFont readSchoolNameFont(const QString &sharedIni);
// Writes the three keys; false when a write failed.
bool writeSchoolNameFont(const QString &sharedIni, const SchoolNameFont &font);

} // namespace setup
