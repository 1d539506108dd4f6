// A data folder and a per-machine folder for the certificate tests.
//
// Candidates (record order), class as stored, ID_KLASSE:
//   1 "9a"  1  Zander, Paul (all first names "Paul Friedrich")  m  passed
//   2 "9a"  1  Özdemir, Aylin (no list of all first names)    w  passed
//   3 "9"   2  Zander, Paul (a namesake in another class)     m  not passed
//   4 "9a"  1  Abel, Ben (240 characters of first names)      m  failed (status 2)
//   5 "9'b" 3  O'Neil, Sean                                    d  passed
// Klassen.dbf: 9a (id 1, course 592, level 9, teacher Frau Kern),
//   9 (id 2, course 9291, level 9), 9'b (id 3, course 594, level 10).
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace certtest {

// Gives each certificate test a fresh pair of temporary folders holding a candidate table, a class
// table and an ini file. The candidate rows start as name and value pairs in memory and are then
// appended field by field to a dBASE table. The fixture's SetUp publishes both folder paths as
// globals before it writes the files, and a test may afterwards replace the candidates or the ini
// text. The two tables are joined by ID_KLASSE, so the ids must agree in both.
struct Candidate {
    QString klasse;
    // A list rather than a map, so order is kept and a name may occur twice. Both entries are
    // written in turn and the later one stands: RANGSTATUS 1.0 followed by 3.0 leaves 3 in the
    // record.
    QList<std::pair<QString, QVariant>> fields;
};

inline QList<Candidate> candidates()
{
    // Only German, English and maths vary by candidate; the other six marks are the same for
    // everyone who uses this helper.
    auto marks = [](const char *deu, const char *eng, const char *mat) {
        return QList<std::pair<QString, QVariant>>{{"XDEUTSCH", deu}, {"XENGLISCH", eng}, {"XMATHE", mat},
                                                   {"XRELIGION", "gut"}, {"XETHIK", "---"},
                                                   {"XGES", "befriedigend"}, {"XFRZ", "---"},
                                                   {"XINF", "sehr gut"}, {"XWP", "ausreichend"}};
    };
    QList<Candidate> list;
    Candidate c;
    // Assigning the whole struct drops the previous candidate's fields. Without it, values such as
    // PROFIL would carry over to the next record.
    c = {"9a", marks("gut", "befriedigend", "sehr gut")};
    // SCHNITT and DUGL differ (2.4 and 2.3), so a mix-up of the two shows. AGZEIL holds nothing
    // but blanks and a line break, while ZERTIFIKAT has two real lines.
    c.fields += {{"ZUNAME_S", "Zander"}, {"VORNAME_S", "Paul"}, {"VORNAMEN_S", "Paul Friedrich"},
                 {"GESCHLECHT", "m"}, {"GEB_DATUM", QDate(2010, 3, 4)}, {"GEBURTSORT", "Ulm"},
                 {"RELUNTER", "ev"}, {"SCHNITT", 2.4}, {"DUGL", 2.3}, {"PROFIL", "Technik"},
                 {"PROFFACH", "Technik Profil"}, {"ZERTIFIKAT", "Profiltext\r\nzweite Zeile"},
                 {"AGZEIL", "  \r\n  "}, {"BEMERKZEIL", "Hat sich engagiert."}, {"SPRACHE1", "A2"},
                 {"SPRACHE2", "B1"}, {"MIT_INF", true}, {"ID_KLASSE", 1.0}, {"BESTANDEN", true}};
    list << c;
    c = {"9a", marks("sehr gut", "gut", "gut")};
    c.fields += {{"ZUNAME_S", "Özdemir"}, {"VORNAME_S", "Aylin"}, {"GESCHLECHT", "w"},
                 {"GEB_DATUM", QDate(2009, 12, 31)}, {"GEBURTSORT", "Stuttgart"}, {"DUGL", 1.7},
                 {"AGZEIL", "Schulchor"}, {"ID_KLASSE", 1.0}, {"BESTANDEN", true}};
    list << c;
    c = {"9", marks("mangelhaft", "ausreichend", "ungenügend")};
    c.fields += {{"ZUNAME_S", "Zander"}, {"VORNAME_S", "Paul"}, {"GESCHLECHT", "m"}, {"DUGL", 4.6},
                 {"ID_KLASSE", 2.0}, {"BESTANDEN", false}};
    list << c;
    c = {"9a", marks("ausreichend", "ausreichend", "mangelhaft")};
    c.fields += {{"ZUNAME_S", "Abel"}, {"VORNAME_S", "Ben"}, {"VORNAMEN_S", QString(240, QLatin1Char('B'))},
                 {"GESCHLECHT", "m"}, {"DUGL", 4.1}, {"ID_KLASSE", 1.0}, {"BESTANDEN", false}, {"RANGSTATUS", 2.0}};
    list << c;
    c = {"9'b", marks("gut", "gut", "gut")};
    c.fields += {{"ZUNAME_S", "O'Neil"}, {"VORNAME_S", "Sean"}, {"GESCHLECHT", "d"}, {"DUGL", 2.0},
                 {"ID_KLASSE", 3.0}, {"BESTANDEN", true}};
    list << c;
    return list;
}

// Returns void because the ASSERT macros need it. A failure ends only this helper, but GoogleTest
// then skips the test body if it happened during SetUp.
inline void writeCandidates(const QString &folder, const QList<Candidate> &list)
{
    const QString file = QDir(folder).filePath(QStringLiteral("QVPW_HS.dbf"));
    ASSERT_FALSE(dbf::TableFile::recreate(file, data::qvpwHsSchema().structure()).failed());
    dbf::DBSERVER server(file);
    ASSERT_TRUE(server.USED());
    // Records are appended in list order, so the third candidate becomes record 3. Tests that
    // choose a candidate by record number depend on this.
    for (const Candidate &c : list) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("KLASSE"), c.klasse);
        for (const auto &[name, value] : c.fields)
            ASSERT_TRUE(server.FIELDPUT(name, value).isValid()) << name.toStdString();
    }
    // The tags come from the schema's first index file and are built once all records are in
    // place.
    for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
        ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key));
    ASSERT_TRUE(server.CLOSE());
}

inline void writeClasses(const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Klassen.dbf"));
    ASSERT_FALSE(dbf::TableFile::create(file, data::klassenSchema().structure()).failed());
    dbf::DBSERVER server(file);
    ASSERT_TRUE(server.USED());
    struct Row {
        const char *klasse;
        int id, bild, stufe;
        const char *lehrer;
    };
    // ID_BILD must match the course id a test passes with the class, such as 592 for 9a or 9291
    // for 9.
    for (const Row &r : {Row{"9a", 1, 592, 9, "Frau Kern"}, Row{"9", 2, 9291, 9, "Herr Lang"},
                         Row{"9'b", 3, 594, 10, "Frau Berg"}}) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(r.klasse));
        server.FIELDPUT(QStringLiteral("ID_KLASSE"), double(r.id));
        server.FIELDPUT(QStringLiteral("ID_BILD"), double(r.bild));
        server.FIELDPUT(QStringLiteral("STUFE"), double(r.stufe));
        server.FIELDPUT(QStringLiteral("KL_LEHRER1"), QString::fromUtf8(r.lehrer));
    }
    ASSERT_TRUE(server.CLOSE());
}

class CertificateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        ASSERT_TRUE(mMachine.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), dataFolder());
        SETGLOBAL(QStringLiteral("CINIPFAD"), machineFolder());
        writeCandidates(mData.path(), candidates());
        writeClasses(mData.path());
        writeIni(QString());
    }
    // The globals outlive the fixture, but the temporary folders are deleted with its members, so
    // the paths are reset here.
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
    }
    // Replaces the whole file on each call. The extra text continues the Setup section unless it
    // opens one of its own, needs its own line ends and must fit Latin-1.
    void writeIni(const QString &setupExtra)
    {
        QFile ini(QDir(mData.path()).filePath(QStringLiteral("QVPW_HS.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write((QStringLiteral("[Setup]\r\nSchulname1=Werkrealschule am See\r\n") + setupExtra).toLatin1());
    }
    // Ends in a slash, unlike mData.path(), so callers can append a file name directly.
    QString dataFolder() const { return mData.path() + QLatin1Char('/'); }
    QString machineFolder() const { return mMachine.path() + QLatin1Char('/'); }

    QTemporaryDir mData;
    QTemporaryDir mMachine;
    RecordingUserInterface mUi;
};

} // namespace certtest
