// A data folder and a per-machine folder for the exam-form tests.
//
// Candidates (record order): class, surname, first name, GESCHLECHT, SEX,
// PROFIL_ID
//   1 "9a"  Zander, Paul   "m"   0      9793 (Technik), topics of 100 chars
//   2 "9a"  Yilmaz, Aylin  "w"   1      210001 (AES)
//   3 "9"   Zander, Paul   "M"   blank  26585 (AES), a namesake in class 9
//   4 "9a"  Abel, Ben      "d"   blank  none
//   5 "9'b" O'Neil, Sean   "o"   3      9793 (Technik), ID_KLASSE 3
//   6 "9a"  Berg, Lena     blank blank  none
//   7 "9'b" Kurz, Kim      blank 2      210001 (AES)
//   8 "9a"  Maier, Max     "w"   3      none (letter and code disagree)
#pragma once

#include "certificatefolder.h"

namespace formstest {

// A topic of 100 characters: nine words of nine letters, then one of ten,
// each word c and its own letter ("Taaaaaaaa Tbbbbbbbb ...").
inline QString topic(QChar c)
{
    QStringList words;
    for (char letter = 'a'; letter <= 'j'; ++letter)
        words << QString(c) + QString(letter == 'j' ? 9 : 8, QLatin1Char(letter));
    return words.join(QLatin1Char(' '));
}

inline QList<certtest::Candidate> candidates()
{
    using F = QList<std::pair<QString, QVariant>>;
    auto c = [](const char *klasse, F fields) { return certtest::Candidate{QString::fromUtf8(klasse), fields}; };
    return {
        c("9a", {{"ZUNAME_S", "Zander"}, {"VORNAME_S", "Paul"}, {"GESCHLECHT", "m"}, {"SEX", 0.0},
                 {"PROFIL_ID", 9793.0}, {"THEMA1", topic(u'T')}, {"THEMA2", topic(u'U')}}),
        c("9a", {{"ZUNAME_S", "Yilmaz"}, {"VORNAME_S", "Aylin"}, {"GESCHLECHT", "w"}, {"SEX", 1.0},
                 {"PROFIL_ID", 210001.0}, {"THEMA1", "Kochen für alle"}}),
        c("9", {{"ZUNAME_S", "Zander"}, {"VORNAME_S", "Paul"}, {"GESCHLECHT", "M"}, {"PROFIL_ID", 26585.0},
                {"THEMA1", "Ernährung"}}),
        c("9a", {{"ZUNAME_S", "Abel"}, {"VORNAME_S", "Ben"}, {"GESCHLECHT", "d"}}),
        c("9'b", {{"ZUNAME_S", "O'Neil"}, {"VORNAME_S", "Sean"}, {"GESCHLECHT", "o"}, {"SEX", 3.0},
                  {"PROFIL_ID", 9793.0}, {"THEMA1", "Brückenbau"}, {"THEMA2", "Statik"}, {"ID_KLASSE", 3.0}}),
        c("9a", {{"ZUNAME_S", "Berg"}, {"VORNAME_S", "Lena"}}),
        c("9'b", {{"ZUNAME_S", "Kurz"}, {"VORNAME_S", "Kim"}, {"SEX", 2.0}, {"PROFIL_ID", 210001.0}}),
        c("9a", {{"ZUNAME_S", "Maier"}, {"VORNAME_S", "Max"}, {"GESCHLECHT", "w"}, {"SEX", 3.0}}),
    };
}

class FormsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        ASSERT_TRUE(mMachine.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), dataFolder());
        SETGLOBAL(QStringLiteral("CINIPFAD"), machineFolder());
        certtest::writeCandidates(mData.path(), candidates());
        writeIni(QStringLiteral("Schulname1=Werkrealschule am See\r\nSchulname2=Seestraße 1, 88045 Friedrichshafen\r\n"
                                "Schuljahr=2025/2026\r\n"));
    }
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
    }
    void writeIni(const QString &setup)
    {
        QFile ini(QDir(mData.path()).filePath(QStringLiteral("QVPW_HS.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((QStringLiteral("[Setup]\r\n") + setup).toLatin1());
    }
    QString dataFolder() const { return mData.path() + QLatin1Char('/'); }
    QString machineFolder() const { return mMachine.path() + QLatin1Char('/'); }
    QString candidatesFile() const { return QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.dbf")); }

    QTemporaryDir mData;
    QTemporaryDir mMachine;
    RecordingUserInterface mUi;
};

} // namespace formstest
