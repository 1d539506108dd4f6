// The data folder of the candidate window's tests and benchmark: a
// candidates file QVPW_HS.DBF with its production index, fifteen candidates
// that cover the profiles, religion classes, school type "7", "Attest", oral
// exams, English excluded with backups, statuses 0 to 5, withdrawn, music
// states, passed, failed, compensated and open results, names with umlauts
// and memos with CR LF. Every record carries stale results (DUGL 9.9,
// BESTANDEN true, HDEUTSCH "9"), so a test sees whether the window recomputed it.
#pragma once

#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace candidatefixture {

struct Candidate {
    const char *klasse;
    const char *zuname;
    const char *vorname;
    const char *geschlecht;
    QHash<QString, QVariant> fields;  // on top of the base marks
};

inline const QString kActivities = QStringLiteral("Schach-AG\r\nTheater-AG\r\nSchulsanitätsdienst");

inline std::vector<Candidate> candidates()
{
    using F = QHash<QString, QVariant>;
    return {
        {"9a", "Abel", "Anna", "w", F{{"PROFIL_ID", 9793.0}, {"TE", 2.0}, {"TE_PRAKT", 2.0}, {"RELUNT_ID", 9681.0}}},
        {"9a", "Özdemir", "Ayse", "w", F{{"PROFIL_ID", 9211.0}, {"FRZ", 3.0}, {"RELUNT_ID", 9685.0}, {"ETHJ", 2.0}}},
        {"9a", "Müller", "Max", "m",
         F{{"PROFIL_ID", 26585.0}, {"AES", 2.0}, {"AES_PRAKT", 3.0}, {"PDEU", true}, {"DEUM", 2.0}}},
        {"9a", "Zander", "Paul", "m",
         F{{"PROFIL_ID", 210002.0}, {"WPF_SPORT", 2.0}, {"SPO_PRAKT", 2.0}, {"RANGSTATUS", 3.0}}},
        {"9b", "Berg", "Lea", "w",
         F{{"SCHULART", "7"}, {"PROFFACH", "Naturwissenschaft und Technik"}, {"PROFJ", 2.0}, {"DEUJ", 5.0}}},
        {"9b", "Mürz", "Otto", "m",
         F{{"DEUJ", 5.0}, {"DEUS", 5.0}, {"MATJ", 6.0}, {"MATS", 6.0}, {"ENGJ", 5.0}, {"ENGS", 5.0}, {"DEZ_ENGL", 5.0},
           {"MUS", 5.0}, {"RANGSTATUS", 1.0}}},
        {"9b", "Ozan", "Can", "m", F{{"RUECKTRITT", true}, {"RANGSTATUS", 4.0}}},
        {"9b", "Schulz", "Eva", "w",
         F{{"NO_ENGLISH", true}, {"ENGJ", 0.0}, {"ENGS", 0.0}, {"DEZ_ENGL", 0.0}, {"ENGJ_BK", 5.0}, {"ENGS_BK", 5.0},
           {"DEZ_ENGLBK", 4.0}, {"HENGL_BK", "5"}}},
        {"10a", "Kern", "Jan", "m", F{{"KEIN_SPO", true}, {"SPO", 0.0}, {"RELUNT_ID", 9806.0}, {"RELJ", 0.0}}},
        {"10a", "Lang", "Ida", "w", F{{"DEUS", 0.0}, {"MATS", 0.0}}},
        {"10a", "Nagel", "Tom", "m",
         F{{"DEUJ", 5.0}, {"DEUS", 5.0}, {"GEO", 5.0}, {"GK", 5.0}, {"GES", 1.0}, {"ENGJ", 2.0}, {"ENGS", 2.0},
           {"DEZ_ENGL", 2.0}}},
        {"10a", "Vogel", "Uwe", "m", F{{"RANGSTATUS", 5.0}, {"PROFIL_ID", 12345.0}}},
        {"10a", "Weiß", "Jana", "w", F{{"MIT_INF", true}, {"INF", 2.0}, {"PMAT", true}, {"MATM", 3.0}}},
        {"10b", "Ünal", "Deniz", "m", F{{"RANGSTATUS", 2.0}, {"STAT_MUS", 3.0}, {"BK", 5.0}}},
        {"10b", "Adler", "Kim", "w",
         F{{"AGZEIL", kActivities}, {"BEMERKZEIL", QStringLiteral("Klassensprecherin\r\n")},
           {"ZERTIFIKAT", QStringLiteral("Kim hat im Profilfach\r\nmit großem Einsatz gearbeitet.")}}},
    };
}

// The base marks every candidate starts from.
inline QHash<QString, QVariant> baseMarks()
{
    QHash<QString, QVariant> f;
    for (const char *field : {"RELJ", "GES", "GEO", "GK", "WBS", "PHY", "CH", "BIO", "MUS", "BK", "SPO"})
        f.insert(QString::fromLatin1(field), 3.0);
    for (const char *field : {"DEUJ", "MATJ", "ENGJ"})
        f.insert(QString::fromLatin1(field), 2.0);
    for (const char *field : {"DEUS", "MATS", "ENGS", "DEZ_ENGL"})
        f.insert(QString::fromLatin1(field), 3.0);
    f.insert(QStringLiteral("RELUNT_ID"), 9681.0);
    f.insert(QStringLiteral("SCHULART"), QStringLiteral("1"));
    // Stale results: the window must recompute them.
    f.insert(QStringLiteral("DUGL"), 9.9);
    f.insert(QStringLiteral("BESTANDEN"), true);
    f.insert(QStringLiteral("HDEUTSCH"), QStringLiteral("9"));
    return f;
}

// Writes the candidates file with its production index into folder; copies
// repeats the fifteen candidates (classes numbered on) for a larger file.
// False when the table engine refused a step.
inline bool writeCandidates(const QString &folder, int copies = 1)
{
    const QString file = folder + QStringLiteral("/QVPW_HS.dbf");
    if (dbf::TableFile::create(file, data::qvpwHsSchema().structure()).failed())
        return false;
    dbf::DBSERVER server(file);
    if (!server.USED())
        return false;
    int prnr = 1;
    const std::vector<Candidate> list = candidates();
    for (int copy = 0; copy < copies; ++copy) {
        for (const Candidate &c : list) {
            if (!server.APPEND())
                return false;
            QString klasse = QString::fromUtf8(c.klasse);
            if (copy > 0)
                klasse += QStringLiteral("-%1").arg(copy);
            server.FIELDPUT("KLASSE", klasse);
            server.FIELDPUT("ZUNAME_S", QString::fromUtf8(c.zuname));
            server.FIELDPUT("VORNAME_S", QString::fromUtf8(c.vorname));
            server.FIELDPUT("GESCHLECHT", QString::fromUtf8(c.geschlecht));
            server.FIELDPUT("PRNR", double(prnr % 1000));
            server.FIELDPUT("KL_LEHRER", QStringLiteral("Frau Sommer"));
            ++prnr;
            QHash<QString, QVariant> fields = baseMarks();
            for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
                fields.insert(it.key(), it.value());
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                if (!server.FIELDPUT(it.key(), it.value()).isValid())
                    return false;
            }
        }
    }
    for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags) {
        if (!server.CREATEORDER(tag.name, QString(), tag.key))
            return false;
    }
    return server.CLOSE();
}

} // namespace candidatefixture
