#include "settings/model/setupsettings.h"

#include "recordinguserinterface.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace setup;

namespace {

class SetupSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QString shared() const { return mDir.filePath(QStringLiteral("QVPW_HS.INI")); }
    QString dareVi() const { return mDir.filePath(QStringLiteral("DARE_VI.INI")); }
    QString get(const QString &section, const QString &key) const { return INIFILE(shared()).GETSTRING(section, key); }
    void put(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(INIFILE(shared()).WRITESTRING(section, key, value));
    }
    SaveResult save(const LoadedSetup &loaded, const SetupForm &form)
    {
        return saveSetup(loaded, form, shared(), dareVi(),
                         [this](const QString &key, const QVariant &value) { mStore.insert(key, value); });
    }
    QByteArray bytes(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    QHash<QString, QVariant> mStore;
};

} // namespace

TEST_F(SetupSettingsTest, EmptyFilesShowTheDefaultsAndOkWritesEveryKeyInOrder)
{
    const LoadedSetup loaded = loadSetup(shared(), dareVi());
    const SetupForm &f = loaded.form;
    EXPECT_FALSE(f.farbe || f.crypten || f.checkComplete || f.showCheckComplete || f.checkPruefNr || f.checkUpdate
                 || f.checkRss || f.wappen || f.alleVornamen || f.zentriert);
    EXPECT_EQ(f.note, "0,0");
    EXPECT_EQ(f.projektTextVorgabe, 0);
    EXPECT_EQ(f.sortierung, "2");
    EXPECT_EQ(f.proxy, "");
    EXPECT_EQ(f.startScheme, 0);
    EXPECT_EQ(f.datum, "");
    for (const QString &w : f.weights)
        EXPECT_EQ(w, "0");

    save(loaded, f);
    EXPECT_EQ(INIFILE(shared()).GETSECTION("Setup"),
              (QStringList{"Startbildschirm", "NoPruefNr", "Notendarstellung", "Notenfarbe", "checkUpdate",
                           "ProjektTextvorgabe", "checkRSS", "CheckVollstaendigkeit", "Verschluesseln", "Schulname1",
                           "Schulname2", "Vorsitz", "Schulleiter", "OrtDatum", "Sortierung", "AlleVornamen"}));
    EXPECT_EQ(INIFILE(shared()).GETSECTION("TEMP"), (QStringList{"Zentriert", "Wappen"}));
    QStringList weightKeysWritten;
    for (const WeightKey &key : weightKeys())
        weightKeysWritten.append(QString::fromLatin1(key.writeKey));
    EXPECT_EQ(INIFILE(shared()).GETSECTION("Notengewichtung"), weightKeysWritten);
    EXPECT_TRUE(weightKeysWritten.contains("GK"));
    EXPECT_EQ(INIFILE(shared()).GETSECTION("Sprachniveau"), (QStringList{"E_1", "E_2", "F_1", "F_2", "S_1", "S_2"}));
    EXPECT_EQ(get("Setup", "Notendarstellung"), "0,0");
    EXPECT_EQ(INIFILE(dareVi()).GETSECTION("Dare_VI"), QStringList{"Proxy"});
    // No date entered: neither key.
    EXPECT_EQ(get("Setup", "Zeugnisdatum"), "");
    EXPECT_EQ(get("Setup", "Schuljahr"), "");
    // The order "" became "2": the box once.
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].title, "Bitte beachten:");
    EXPECT_EQ(mUi.messages[0].text, "Die neue Sortierung wird erst nach\r\neinem neuen Programmstart aktiviert!");
}

TEST_F(SetupSettingsTest, SwitchesShowOnlyOneAsOnAndAreWrittenAsOneOrZero)
{
    struct Switch {
        const char *section;
        const char *key;
        bool SetupForm::*member;
        const char *writtenOn;
        const char *writtenOff;
    };
    const Switch switches[] = {
        {"Setup", "Notenfarbe", &SetupForm::farbe, "1", "0"},
        {"Setup", "Verschluesseln", &SetupForm::crypten, "1", "0"},
        {"Setup", "CheckVollstaendigkeit", &SetupForm::checkComplete, "1", "0"},
        {"Setup", "NoPruefNr", &SetupForm::checkPruefNr, "1", "0"},
        {"Setup", "CheckUpdate", &SetupForm::checkUpdate, "1", "0"},
        {"Setup", "CheckRSS", &SetupForm::checkRss, "1", "0"},
        {"Setup", "AlleVornamen", &SetupForm::alleVornamen, "1", "0"},
        {"TEMP", "Wappen", &SetupForm::wappen, "1", "0"},
        {"TEMP", "Zentriert", &SetupForm::zentriert, "1", "0"},
    };
    const struct {
        const char *stored;
        bool shown;
    } values[] = {{"1", true}, {"0", false}, {"2", false}, {"", false}, {"abc", false}, {"11", false}};
    for (const Switch &s : switches) {
        for (const auto &v : values) {
            SCOPED_TRACE(std::string(s.key) + "=" + v.stored);
            put(s.section, s.key, v.stored);
            const LoadedSetup loaded = loadSetup(shared(), dareVi());
            EXPECT_EQ(loaded.form.*(s.member), v.shown);
            save(loaded, loaded.form);
            EXPECT_EQ(get(s.section, s.key), v.shown ? s.writtenOn : s.writtenOff);
        }
    }
}

TEST_F(SetupSettingsTest, MarkThresholdRoundTripsAndUnshowableValuesAreKept)
{
    const struct {
        const char *stored;
        const char *shown;
        const char *written;
        double farbnote;
    } cases[] = {
        {"4,1", "4,1", "4,1", 4.1}, {"4.1", "4,1", "4,1", 4.1}, {"5", "5,0", "5,0", 5.0},
        {"12,5", "", "12,5", 12.5}, {"abc", "", "abc", 0.0},    {"", "0,0", "0,0", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        put("Setup", "Notendarstellung", c.stored);
        const LoadedSetup loaded = loadSetup(shared(), dareVi());
        EXPECT_EQ(loaded.form.note, c.shown);
        save(loaded, loaded.form);
        EXPECT_EQ(get("Setup", "Notendarstellung"), c.written);
        EXPECT_DOUBLE_EQ(mStore.value("FARBNOTE").toDouble(), c.farbnote);
    }
    // Edited by the user, the field's value is written.
    put("Setup", "Notendarstellung", "12,5");
    LoadedSetup loaded = loadSetup(shared(), dareVi());
    SetupForm form = loaded.form;
    form.note = "3,5";
    save(loaded, form);
    EXPECT_EQ(get("Setup", "Notendarstellung"), "3,5");
    EXPECT_DOUBLE_EQ(mStore.value("FARBNOTE").toDouble(), 3.5);
}

TEST_F(SetupSettingsTest, WeightsAndSchemeKeepWhatTheirFieldsCannotShow)
{
    put("Notengewichtung", "Deutsch", "12");
    put("Notengewichtung", "Gk", "7");
    put("Notengewichtung", "Sport", "3");
    put("Setup", "Startbildschirm", "25");
    LoadedSetup loaded = loadSetup(shared(), dareVi());
    EXPECT_EQ(loaded.form.weights[0], "");
    EXPECT_EQ(loaded.form.weights[8], "7");
    EXPECT_EQ(loaded.form.startScheme, -1);
    SetupForm form = loaded.form;
    form.weights[15] = "";  // Sport emptied
    save(loaded, form);
    EXPECT_EQ(get("Notengewichtung", "Deutsch"), "12");
    EXPECT_EQ(get("Notengewichtung", "GK"), "7");
    EXPECT_EQ(get("Notengewichtung", "Sport"), "0");
    EXPECT_EQ(get("Setup", "Startbildschirm"), "25");

    loaded = loadSetup(shared(), dareVi());
    form = loaded.form;
    form.weights[0] = "4";
    form.startScheme = 18;
    save(loaded, form);
    EXPECT_EQ(get("Notengewichtung", "Deutsch"), "4");
    EXPECT_EQ(get("Setup", "Startbildschirm"), "18");
}

TEST_F(SetupSettingsTest, CertificateDateWritesTheSchoolYearOnlyForAValidDate)
{
    put("Setup", "Zeugnisdatum", "15.07.2026");
    put("Setup", "Schuljahr", "2025/2026");
    const struct {
        const char *typed;
        const char *date;
        const char *year;
        int warnings;
    } cases[] = {
        {"01.08.2025", "01.08.2025", "2024/2025", 0},
        {"", "01.08.2025", "2024/2025", 0},
        {"  .  .    ", "01.08.2025", "2024/2025", 0},
        {"31.02.2026", "01.08.2025", "2024/2025", 1},
        {"15.07.2026", "15.07.2026", "2025/2026", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const LoadedSetup loaded = loadSetup(shared(), dareVi());
        SetupForm form = loaded.form;
        form.datum = c.typed;
        mUi.messages.clear();
        save(loaded, form);
        EXPECT_EQ(get("Setup", "Zeugnisdatum"), c.date);
        EXPECT_EQ(get("Setup", "Schuljahr"), c.year);
        int warnings = 0;
        for (const auto &m : mUi.messages)
            warnings += m.kind == "warning" ? 1 : 0;
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(SetupSettingsTest, ListOrderBoxOnlyOnAChangeAndTheStoreKeys)
{
    put("Setup", "Sortierung", "1");
    LoadedSetup loaded = loadSetup(shared(), dareVi());
    EXPECT_EQ(loaded.form.sortierung, "1");
    EXPECT_FALSE(save(loaded, loaded.form).orderChanged);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_EQ(mStore.value("DATSORT").toString(), "1");

    SetupForm form = loaded.form;
    form.sortierung = "2";
    form.crypten = true;
    form.farbe = true;
    EXPECT_TRUE(save(loaded, form).orderChanged);
    EXPECT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(get("Setup", "Sortierung"), "2");
    EXPECT_EQ(mStore.value("DATSORT").toString(), "2");
    EXPECT_EQ(mStore.value("CRYPTEN").toBool(), true);
    EXPECT_EQ(mStore.value("FARBDARSTELLUNG").toBool(), true);
    EXPECT_EQ(get("Setup", "Verschluesseln"), "1");
}

TEST_F(SetupSettingsTest, TextsRoundTripAndEntriesOfOthersStay)
{
    const LoadedSetup loaded = loadSetup(shared(), dareVi());
    // Another workstation writes while the dialog is open.
    put("Setup", "Backup", "1");
    put("Setup", "Schulname1", "von nebenan");
    SetupForm form = loaded.form;
    form.schule1 = "Grund- und Werkrealschule";
    form.schule2 = "Müllheim";
    form.vorsitz = "Frau Dr. Öztürk";
    form.schulleiter = "Herr Maier";
    form.ortDatum = "Müllheim";
    form.levels = {"A2", "A1", "", "", "B1", ""};
    form.proxy = "http://user:geheim@proxy:3128";
    form.projektTextVorgabe = 1;
    save(loaded, form);
    const SetupForm back = loadSetup(shared(), dareVi()).form;
    EXPECT_EQ(back.schule1, form.schule1);
    EXPECT_EQ(back.schule2, form.schule2);
    EXPECT_EQ(back.vorsitz, form.vorsitz);
    EXPECT_EQ(back.schulleiter, form.schulleiter);
    EXPECT_EQ(back.ortDatum, form.ortDatum);
    EXPECT_EQ(back.levels, form.levels);
    EXPECT_EQ(back.proxy, form.proxy);
    EXPECT_EQ(back.projektTextVorgabe, 1);
    EXPECT_EQ(get("Setup", "Backup"), "1");
    EXPECT_EQ(QFile::permissions(dareVi()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(SetupSettingsTest, CompletenessSwitchIsVisibleOnlyWhenActive)
{
    put("Setup", "CheckVollstaendigkeit", "1");
    EXPECT_FALSE(loadSetup(shared(), dareVi()).form.showCheckComplete);
    EXPECT_TRUE(loadSetup(shared(), dareVi()).form.checkComplete);
    put("Setup", "CheckVollstaendigkeitAktiv", "3");
    EXPECT_TRUE(loadSetup(shared(), dareVi()).form.showCheckComplete);
    save(loadSetup(shared(), dareVi()), loadSetup(shared(), dareVi()).form);
    EXPECT_EQ(get("Setup", "CheckVollstaendigkeitAktiv"), "3");  // never written
}

TEST_F(SetupSettingsTest, AFailedWriteIsReported)
{
    const QString missing = mDir.filePath("fehlt/QVPW_HS.INI");
    const LoadedSetup loaded = loadSetup(missing, dareVi());
    saveSetup(loaded, loaded.form, missing, dareVi(), {});
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().kind, "error");
}

TEST_F(SetupSettingsTest, SystemProxyButton)
{
    struct Case {
        const char *name;
        QHash<QString, QString> environment;
        QString field;
        QList<UserInterface::Answer> answers;
        QString result;
        QString message;  // kind of the message shown, empty for none
    };
    const QList<Case> cases = {
        {"none", {}, "alt:8080", {}, "alt:8080", "information"},
        {"blank only", {{"https_proxy", "  "}}, "", {}, "", "information"},
        {"https lower case into an empty field", {{"https_proxy", "proxy:3128"}, {"http_proxy", "x:1"}}, "", {},
         "proxy:3128", ""},
        {"upper case", {{"HTTPS_PROXY", "big:1"}}, "", {}, "big:1", ""},
        {"http when no https", {{"http_proxy", "plain:80"}}, "", {}, "plain:80", ""},
        {"HTTP last", {{"HTTP_PROXY", "last:80"}}, "", {}, "last:80", ""},
        {"filled field, yes", {{"https_proxy", "neu:1"}}, "alt:2", {UserInterface::Answer::Yes}, "neu:1", "question"},
        {"filled field, no", {{"https_proxy", "neu:1"}}, "alt:2", {UserInterface::Answer::No}, "alt:2", "question"},
        {"filled field, default", {{"https_proxy", "neu:1"}}, "alt:2", {}, "alt:2", "question"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mUi.messages.clear();
        mUi.answers = c.answers;
        const QHash<QString, QString> env = c.environment;
        EXPECT_EQ(takeSystemProxy(c.field, [&env](const QString &name) { return env.value(name); }), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(mUi.messages.isEmpty());
        } else {
            ASSERT_EQ(mUi.messages.size(), 1);
            EXPECT_EQ(mUi.messages[0].kind, c.message);
            EXPECT_TRUE(mUi.messages[0].text == "Es ist kein Proxy im System eingetragen."
                        || mUi.messages[0].text == "Soll die Proxy-Einstellung des Systems eingetragen werden?");
        }
    }
    // The fixed proxy of the installation.
    EXPECT_EQ(takeFixedProxy("", "10.1.1.1:8080"), "10.1.1.1:8080");
    mUi.answers = {UserInterface::Answer::Yes};
    EXPECT_EQ(takeFixedProxy("alt", "10.1.1.1:8080"), "10.1.1.1:8080");
    EXPECT_EQ(takeFixedProxy("alt", "10.1.1.1:8080"), "alt");
    EXPECT_EQ(takeFixedProxy("alt", ""), "alt");
}
