/*
 * Loads the settings of the setup dialog from two INI files into a form and writes the form back.
 * loadSetup also remembers stored values that the fields cannot show, and saveSetup needs that
 * same LoadedSetup to write them back unchanged when the user left the field alone. Failed writes
 * are gathered and reported together at the end, so one failure does not stop the rest. The
 * remaining functions fetch a proxy text for the field and read or write the font of the school
 * name; they work independently of the form.
 */
#include "setupsettings.h"

#include "domain/classlookups.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"

#include <QFile>
#include <QRegularExpression>

namespace setup {

namespace {

const QString kSetup = QStringLiteral("Setup");
const QString kTemp = QStringLiteral("TEMP");
const QString kWeights = QStringLiteral("Notengewichtung");
const QString kLevels = QStringLiteral("Sprachniveau");
const QString kDareVi = QStringLiteral("Dare_VI");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The writes of one OK, remembering the first failure of each file.
class Writer {
public:
    Writer(const QString &file) : mIni(file) {}
    void text(const QString &section, const QString &key, const QString &value, QStringList &failures)
    {
        // A failed write adds one line made of the key and the INI error to the caller's list, and
        // saving goes on with the next value.
        if (!mIni.WRITESTRING(section, key, value))
            failures.append(key + QStringLiteral(": ") + mIni.lastError());
    }
    void number(const QString &section, const QString &key, qint64 value, QStringList &failures)
    {
        if (!mIni.WRITEINT(section, key, value))
            failures.append(key + QStringLiteral(": ") + mIni.lastError());
    }

private:
    INIFILE mIni;
};

} // namespace

// The position in this table is also the index into form.weights and keptWeights, so a row and its
// value belong together by order alone. Reading uses key and writing uses writeKey; a change to a
// name has to consider both. An added row needs a higher kWeightCount.
const std::array<WeightKey, kWeightCount> &weightKeys()
{
    static const std::array<WeightKey, kWeightCount> keys = {{
        {"Deutsch", "SLEDEUTSCH", "Deutsch", "Deutsch", 1},
        {"Englisch", "SLEENGL", "Englisch", "Englisch", 1},
        {"Mathematik", "SLEMATHE", "Mathematik", "Mathematik", 1},
        {"Projekt", "SLEPROJEKT", "Projekt", "Projekt", 1},
        {"Religion", "SLERELIGION", "Religion", "Religion", 2},
        {"Ethik", "SLEETHIK", "Ethik", "Ethik", 2},
        {"Geschichte", "SLEGES", "Geschichte", "Geschichte", 2},
        {"Geographie", "SLEGEO", "Geographie", "Geographie", 2},
        {"GK", "SLEGK", "Gk", "GK", 2},
        {"WBS", "SLEWBS", "WBS", "WBS", 3},
        {"Physik", "SLEPHY", "Physik", "Physik", 3},
        {"Chemie", "SLECH", "Chemie", "Chemie", 3},
        {"Biologie", "SLEBIO", "Biologie", "Biologie", 3},
        {"Musik", "SLEMUS", "Musik", "Musik", 3},
        {"BK", "SLEBK", "BK", "BK", 4},
        {"Sport", "SLESPO", "Sport", "Sport", 4},
        {"WPF", "SLEWPF", "Wahlpflichtfach", "Wahlpflichtfach", 4},
        {"Profil (GMS)", "SLEPROFIL", "Profilfach", "Profilfach", 4},
        {"Wahlfach Informatik", "SLEINFORMATIK", "Informatik", "Informatik", 4},
    }};
    return keys;
}

// As with the weights, the position is the index into form.levels. Here one key serves for both
// reading and writing.
const std::array<LevelKey, kLevelCount> &levelKeys()
{
    static const std::array<LevelKey, kLevelCount> keys = {{
        {"Englisch", "Note 1 bis 4:", "SLENIV_E_1", "E_1"},
        {"Englisch", "Schlechter als 4:", "SLENIV_E_2", "E_2"},
        {"Französisch", "Note 1 bis 4:", "SLENIV_F_1", "F_1"},
        {"Französisch", "Schlechter als 4:", "SLENIV_F_2", "F_2"},
        {"Spanisch", "Note 1 bis 4:", "SLENIV_S_1", "S_1"},
        {"Spanisch", "Schlechter als 4:", "SLENIV_S_2", "S_2"},
    }};
    return keys;
}

// kSchemeCount sizes this list and also limits the stored number that loadSetup accepts, so a new
// name needs the constant raised as well.
const std::array<const char *, kSchemeCount> &schemeNames()
{
    static const std::array<const char *, kSchemeCount> names = {
        "Standard (blau)", "Blau 1",   "Blau 2",   "Blau 3",    "Blau 4",    "Gelb 1",    "Gelb 2",
        "Gelb 3",          "Orange 1", "Orange 2", "Orange 3",  "Grün 1",    "Grün 2",    "Grün 3",
        "Violett 1",       "Violett 2", "Violett 3", "Hellgrau", "Grauverlauf",
    };
    return names;
}

double noteValue(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : 0.0;
}

// The counterpart of noteValue with one decimal: 4.0 becomes "4,0". Further decimals are rounded
// away, which is why loadSetup does not send a stored "4,25" through here.
QString noteText(double note)
{
    return QString::asprintf("%3.1f", note).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Fills the form and, beside it, the kept values. A kept value exists only where the field cannot
// show the stored one; the field is then left empty, or the scheme set to -1, and saveSetup takes
// that as the starting state.
LoadedSetup loadSetup(const QString &sharedIni, const QString &dareViIni)
{
    const INIFILE shared(sharedIni);
    const INIFILE dareVi(dareViIni);
    LoadedSetup loaded;
    SetupForm &form = loaded.form;

    loaded.openingOrder = shared.GETSTRING(kSetup, QStringLiteral("Sortierung"));
    // Anything but "1", a missing entry included, shows as "2". openingOrder keeps the text as it
    // was read, for the comparison in saveSetup.
    form.sortierung = loaded.openingOrder == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");

    const QString notendarstellung = shared.GETSTRING(kSetup, QStringLiteral("Notendarstellung"));
    const quint32 notenfarbe = shared.GETINT(kSetup, QStringLiteral("Notenfarbe"));
    const quint32 checkUpdate = shared.GETINT(kSetup, QStringLiteral("CheckUpdate"));
    const quint32 checkRss = shared.GETINT(kSetup, QStringLiteral("CheckRSS"));
    const quint32 projekt = shared.GETINT(kSetup, QStringLiteral("ProjektTextVorgabe"));
    const quint32 complete = shared.GETINT(kSetup, QStringLiteral("CheckVollstaendigkeit"));
    form.showCheckComplete = shared.GETINT(kSetup, QStringLiteral("CheckVollstaendigkeitAktiv")) != 0;
    const quint32 noPruefNr = shared.GETINT(kSetup, QStringLiteral("NoPruefNr"));
    const QString scheme = shared.GETSTRING(kSetup, QStringLiteral("Startbildschirm"));
    const quint32 schemeNumber = shared.GETINT(kSetup, QStringLiteral("Startbildschirm"));
    // The entry is read as text and as number. A number outside the list, such as 99, gives
    // startScheme -1 while its text goes to keptScheme. The number is unsigned, so the upper limit
    // is the only one to test.
    if (schemeNumber < quint32(kSchemeCount)) {
        form.startScheme = int(schemeNumber);
    } else {
        form.startScheme = -1;
        loaded.keptScheme = scheme;
    }
    form.proxy = dareVi.GETSTRING(kDareVi, QStringLiteral("Proxy"));

    // The field holds one digit, the decimal separator and one digit.
    static const QRegularExpression showable(QStringLiteral("^\\d([.,]\\d)?$"));
    const QString note = notendarstellung.trimmed();
    // "4" and "4.5" fit and are shown as "4,0" and "4,5"; an empty entry shows as "0,0". "4,25" or
    // "10" do not fit: the field stays empty and the text goes to keptNote.
    if (note.isEmpty() || showable.match(note).hasMatch()) {
        form.note = noteText(noteValue(note));
    } else {
        form.note.clear();
        loaded.keptNote = notendarstellung;
    }
    form.farbe = notenfarbe == 1;
    // Any number other than 0 is taken as 1, while the switches around it are on only for exactly
    // 1.
    form.projektTextVorgabe = projekt == 0 ? 0 : 1;
    form.checkUpdate = checkUpdate == 1;
    form.checkRss = checkRss == 1;
    form.checkComplete = complete == 1;
    form.checkPruefNr = noPruefNr == 1;

    form.zentriert = shared.GETSTRING(kTemp, QStringLiteral("Zentriert")) == QLatin1String("1");
    form.wappen = shared.GETSTRING(kTemp, QStringLiteral("Wappen")) == QLatin1String("1");
    form.alleVornamen = shared.GETINT(kSetup, QStringLiteral("AlleVornamen")) == 1;
    form.schule1 = shared.GETSTRING(kSetup, QStringLiteral("Schulname1"));
    form.schule2 = shared.GETSTRING(kSetup, QStringLiteral("Schulname2"));
    form.vorsitz = shared.GETSTRING(kSetup, QStringLiteral("Vorsitz"));
    form.schulleiter = shared.GETSTRING(kSetup, QStringLiteral("Schulleiter"));
    const QString datum = shared.GETSTRING(kSetup, QStringLiteral("Zeugnisdatum"));
    // A stored date that cannot be parsed shows as an empty field. Saving an empty field leaves
    // the stored entry alone, so merely opening and confirming the dialog does not lose it.
    form.datum = domain::parseDateText(datum) ? domain::dateText(*domain::parseDateText(datum)) : QString();
    form.ortDatum = shared.GETSTRING(kSetup, QStringLiteral("OrtDatum"));

    form.crypten = shared.GETINT(kSetup, QStringLiteral("Verschluesseln")) == 1;

    for (int i = 0; i < kWeightCount; ++i) {
        const QString key = QString::fromLatin1(weightKeys()[i].key);
        const quint32 weight = shared.GETINT(kWeights, key);
        // The field takes one digit. A stored 12 empties it and is kept as text, so that saveSetup
        // can write the same characters back.
        if (weight <= 9) {
            form.weights[i] = QString::number(weight);
        } else {
            form.weights[i].clear();
            loaded.keptWeights[i] = shared.GETSTRING(kWeights, key);
        }
    }
    for (int i = 0; i < kLevelCount; ++i)
        form.levels[i] = shared.GETSTRING(kLevels, QString::fromLatin1(levelKeys()[i].key));
    return loaded;
}

// Writes the form in a fixed order and passes some values on to the running program through store,
// which may be empty. loaded must come from the loadSetup call that filled this form, since it
// decides which fields count as untouched.
SaveResult saveSetup(const LoadedSetup &loaded, const SetupForm &form, const QString &sharedIni,
                     const QString &dareViIni, const StoreWriter &store)
{
    SaveResult result;
    QStringList &failed = result.failedWrites;
    const SetupForm &opened = loaded.form;

    // 1. Both files afresh.
    Writer shared(sharedIni);
    Writer dareVi(dareViIni);

    // 2. The scheme; a stored number the list could not show stays unless
    // the user chose one.
    if (form.startScheme < 0 && loaded.keptScheme)
        shared.text(kSetup, QStringLiteral("Startbildschirm"), *loaded.keptScheme, failed);
    else
        shared.number(kSetup, QStringLiteral("Startbildschirm"), form.startScheme, failed);

    // 3. The mark from which marks show red.
    const bool keepNote = loaded.keptNote && form.note == opened.note;
    // With "4,25" stored and the field still empty as it was opened, the file gets "4,25" again
    // and noteNumber is 4.25. If the user types "3", they become "3,0" and 3.0.
    const QString note = keepNote ? *loaded.keptNote : noteText(noteValue(form.note));
    const double noteNumber = noteValue(keepNote ? *loaded.keptNote : form.note);

    // 4. The proxy, also when empty. The entry may hold a password: the
    // file stays readable by its owner only.
    // The mode is set before the write (which keeps it), so the entry is
    // never readable by others, not even for a moment.
    const QString dareViPath = pathresolver::resolve(dareViIni);
    // The file is created empty so that there is something to set the mode on before the proxy
    // text goes in. An existing file is not opened here, because WriteOnly would empty it.
    if (!QFile::exists(dareViPath)) {
        QFile create(dareViPath);
        if (create.open(QIODevice::WriteOnly))
            create.close();
    }
    if (QFile::exists(dareViPath))
        QFile::setPermissions(dareViPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dareVi.text(kDareVi, QStringLiteral("Proxy"), form.proxy, failed);

    // 5 to 7.
    shared.number(kSetup, QStringLiteral("NoPruefNr"), form.checkPruefNr ? 1 : 0, failed);
    shared.text(kSetup, QStringLiteral("Notendarstellung"), note, failed);
    shared.number(kSetup, QStringLiteral("Notenfarbe"), form.farbe ? 1 : 0, failed);
    shared.number(kSetup, QStringLiteral("checkUpdate"), form.checkUpdate ? 1 : 0, failed);
    shared.number(kSetup, QStringLiteral("ProjektTextvorgabe"), form.projektTextVorgabe == 0 ? 0 : 1, failed);
    shared.number(kSetup, QStringLiteral("checkRSS"), form.checkRss ? 1 : 0, failed);
    shared.number(kSetup, QStringLiteral("CheckVollstaendigkeit"), form.checkComplete ? 1 : 0, failed);

    // 8, 9.
    if (store) {
        // The running program gets the mark as a number, while the INI holds it as text with a
        // comma.
        store(QStringLiteral("FARBNOTE"), noteNumber);
        store(QStringLiteral("FARBDARSTELLUNG"), form.farbe);
    }
    shared.number(kSetup, QStringLiteral("Verschluesseln"), form.crypten ? 1 : 0, failed);
    if (store)
        store(QStringLiteral("CRYPTEN"), form.crypten);

    // 10. The certificate page up to the place of issue; the date and its
    // school year only for a valid date in the field.
    shared.text(kSetup, QStringLiteral("Schulname1"), form.schule1, failed);
    shared.text(kSetup, QStringLiteral("Schulname2"), form.schule2, failed);
    shared.text(QStringLiteral("SETUP"), QStringLiteral("Vorsitz"), form.vorsitz, failed);
    shared.text(QStringLiteral("SETUP"), QStringLiteral("Schulleiter"), form.schulleiter, failed);
    const QString datum = form.datum.trimmed();
    // A date field with an input mask leaves its points behind when it is empty, so these texts
    // count as no date. An empty field does not delete anything: Zeugnisdatum and Schuljahr keep
    // their stored values.
    const bool emptyDate = datum.isEmpty() || datum == QLatin1String(".  .") || datum == QLatin1String("..");
    if (!emptyDate) {
        if (domain::parseDateText(datum)) {
            shared.text(kSetup, QStringLiteral("Zeugnisdatum"), datum, failed);
            // The school year is worked out from the same date, and both are written in this
            // branch only, so that they cannot drift apart through a rejected date.
            shared.text(kSetup, QStringLiteral("Schuljahr"), domain::MAKESCHULJAHR(datum), failed);
        } else {
            UserInterface::current().warning(
                QStringLiteral("Hinweis"),
                QStringLiteral("Das Ausstellungsdatum \"%1\" ist kein gültiges Datum.\r\nDas gespeicherte "
                               "Zeugnisdatum bleibt unverändert.")
                    .arg(datum));
        }
    }
    shared.text(kSetup, QStringLiteral("OrtDatum"), form.ortDatum, failed);

    // 11. The list order.
    const QString order = form.sortierung == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
    shared.text(kSetup, QStringLiteral("Sortierung"), order, failed);
    if (store)
        store(QStringLiteral("DATSORT"), order);
    // Compared with the text read at opening, not with the form, so a missing entry that is now
    // written as "2" counts as changed too.
    if (order != loaded.openingOrder) {
        result.orderChanged = true;
        UserInterface::current().information(
            QStringLiteral("Bitte beachten:"),
            QStringLiteral("Die neue Sortierung wird erst nach\r\neinem neuen Programmstart aktiviert!"));
    }

    // 12. The rest of the certificate page.
    shared.text(kTemp, QStringLiteral("Zentriert"), flag(form.zentriert), failed);
    shared.text(kTemp, QStringLiteral("Wappen"), flag(form.wappen), failed);
    shared.number(kSetup, QStringLiteral("AlleVornamen"), form.alleVornamen ? 1 : 0, failed);

    // 13. Weights and language levels.
    for (int i = 0; i < kWeightCount; ++i) {
        const QString key = QString::fromLatin1(weightKeys()[i].writeKey);
        // The kept text goes back only while the field looks as it did at opening. Otherwise the
        // number is written without its decimals: "2,7" is stored as 2 and an emptied field as 0.
        if (loaded.keptWeights[i] && form.weights[i] == opened.weights[i])
            shared.text(kWeights, key, *loaded.keptWeights[i], failed);
        else
            shared.number(kWeights, key, qint64(noteValue(form.weights[i])), failed);
    }
    for (int i = 0; i < kLevelCount; ++i)
        shared.text(kLevels, QString::fromLatin1(levelKeys()[i].key), form.levels[i], failed);

    if (!failed.isEmpty()) {
        // The same key with the same error needs to appear only once. failed refers to
        // result.failedWrites, so the caller gets the list without repeats but in full, while the
        // message shows no more than five lines.
        failed.removeDuplicates();
        UserInterface::current().error(QStringLiteral("Einstellungen"),
                                       QStringLiteral("Einige Einstellungen konnten nicht gespeichert werden:\r\n")
                                           + failed.mid(0, 5).join(QStringLiteral("\r\n")));
    }
    return result;
}

// An unset variable gives an empty text, which systemProxy treats the same as a blank one.
QString processEnvironment(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString systemProxy(const Environment &environment)
{
    // The first variable with a value wins: https goes before http, and the lower-case name before
    // the upper-case one. A variable holding only blanks is passed over, so an empty https_proxy
    // does not hide a filled http_proxy.
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        const QString value = environment(QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Returns the text the field should have afterwards and stores nothing itself. An empty field
// takes the proxy without asking; for a filled one the user has to agree, and the question is
// preset to No so that an entry is not replaced by accident.
QString takeSystemProxy(const QString &field, const Environment &environment)
{
    const QString proxy = systemProxy(environment);
    if (proxy.isEmpty()) {
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Es ist kein Proxy im System eingetragen."));
        return field;
    }
    if (field.isEmpty())
        return proxy;
    if (UserInterface::current().question(QStringLiteral("Abfrage"),
                                          QStringLiteral("Soll die Proxy-Einstellung des Systems eingetragen werden?"),
                                          UserInterface::Answer::No)
        == UserInterface::Answer::Yes)
        return proxy;
    return field;
}

// Follows the same rules as takeSystemProxy, except that a missing fixed proxy leaves the field as
// it is without a message.
QString takeFixedProxy(const QString &field, const QString &fixedProxy)
{
    if (fixedProxy.trimmed().isEmpty())
        return field;
    if (field.isEmpty())
        return fixedProxy;
    if (UserInterface::current().question(QStringLiteral("Abfrage"),
                                          QStringLiteral("Soll die ISDN-Einstellung für den DARE-VI eingetragen werden?"),
                                          UserInterface::Answer::No)
        == UserInterface::Answer::Yes)
        return fixedProxy;
    return field;
}

SchoolNameFont readSchoolNameFont(const QString &sharedIni)
{
    const INIFILE ini(sharedIni);
    const QString section = QStringLiteral("Einstellung");
    SchoolNameFont font;
    const QString face = ini.GETSTRING(section, QStringLiteral("SchulnameFont")).trimmed();
    // Without a font name the size and style entries are not even read, and the defaults of
    // SchoolNameFont apply as a whole.
    if (face.isEmpty())
        return font;
    font.face = face;
    const int size = int(ini.GETINT(section, QStringLiteral("SchulnameFontSize")));
    // Values out of range are replaced, not limited: a size of 120 becomes 10 and a style of 7
    // becomes 0. A number too large for int turns negative in the cast and is caught by the lower
    // limit.
    font.size = size >= 1 && size <= 99 ? size : 10;
    const int style = int(ini.GETINT(section, QStringLiteral("SchulnameFontSchnitt")));
    font.style = style >= 0 && style <= 3 ? style : 0;
    return font;
}

// Limits the values to the range that readSchoolNameFont accepts, so what is written is read back
// unchanged: a size of 120 is stored as 99 and 0 as 1. An empty face makes the reader fall back to
// its defaults.
bool writeSchoolNameFont(const QString &sharedIni, const SchoolNameFont &font)
{
    INIFILE ini(sharedIni);
    const QString section = QStringLiteral("Einstellung");
    // The results are held separately so that all three writes are tried; joined directly with &&
    // the first failure would skip the others.
    const bool face = ini.WRITESTRING(section, QStringLiteral("SchulnameFont"), font.face);
    const bool size = ini.WRITEINT(section, QStringLiteral("SchulnameFontSize"), qBound(1, font.size, 99));
    const bool style = ini.WRITEINT(section, QStringLiteral("SchulnameFontSchnitt"), qBound(0, font.style, 3));
    return face && size && style;
}

} // namespace setup
