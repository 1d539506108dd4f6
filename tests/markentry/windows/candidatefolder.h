// A temporary data folder with a small candidates file for the window tests:
// CDATPFAD points to it while the test runs and every table-engine error is
// recorded. Candidates (record order):
//   1 9a Zander Paul     m  status 0
//   2 9a Özdemir Ayse    w  status 0
//   3 9b Abel Ben        m  status 0
//   4 9a Ozan Can        m  status 4 (withdrawn: never listed)
//   5 9b Berg Lea        w  status 0
// Every candidate has the marks that make an average: 3,0 in the other
// subjects, DEUJ/MATJ 2,0 and DEUS/MATS 3,0. The production index
// QVPW_HS.cdx holds the tags of the schema.
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace windowtest {

struct Candidate {
    const char *klasse;
    const char *zuname;
    const char *vorname;
    const char *geschlecht;
    int status;
};

inline const Candidate kCandidates[] = {
    {"9a", "Zander", "Paul", "m", 0}, {"9a", "Özdemir", "Ayse", "w", 0}, {"9b", "Abel", "Ben", "m", 0},
    {"9a", "Ozan", "Can", "m", 4},    {"9b", "Berg", "Lea", "w", 0},
};

inline std::vector<dbf::Error> &reportedErrors()
{
    static std::vector<dbf::Error> errors;
    return errors;
}

inline void recordError(const dbf::Error &error)
{
    reportedErrors().push_back(error);
}

// Writes the candidates file into folder.
inline void writeCandidates(const QString &folder)
{
    const QString file = folder + QStringLiteral("/QVPW_HS.dbf");
    ASSERT_FALSE(dbf::TableFile::create(file, data::qvpwHsSchema().structure()).failed());
    dbf::DBSERVER server(file);
    ASSERT_TRUE(server.USED());
    int id = 1;
    for (const Candidate &c : kCandidates) {
        ASSERT_TRUE(server.APPEND());
        server.FIELDPUT("KLASSE", QString::fromUtf8(c.klasse));
        server.FIELDPUT("ZUNAME_S", QString::fromUtf8(c.zuname));
        server.FIELDPUT("VORNAME_S", QString::fromUtf8(c.vorname));
        server.FIELDPUT("GESCHLECHT", QString::fromUtf8(c.geschlecht));
        server.FIELDPUT("RANGSTATUS", double(c.status));
        server.FIELDPUT("ID_KLASSE", double(QByteArray(c.klasse) == "9a" ? 1 : 2));
        server.FIELDPUT("PRNR", double(id++));
        for (const char *field : {"RELJ", "GES", "GEO", "GK", "WBS", "PHY", "CH", "BIO", "MUS", "BK", "SPO", "ENGJ",
                                  "ENGS", "DEZ_ENGL", "FRZ"})
            server.FIELDPUT(QString::fromLatin1(field), 3.0);
        server.FIELDPUT("DEUJ", 2.0);
        server.FIELDPUT("DEUS", 3.0);
        server.FIELDPUT("MATJ", 2.0);
        server.FIELDPUT("MATS", 3.0);
        server.FIELDPUT("PROFIL_ID", 9211.0);
    }
    // The production index with the tags the windows order by.
    for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
        ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key));
    ASSERT_TRUE(server.CLOSE());
}

class CandidateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
        reportedErrors().clear();
        mOldListener = dbf::setErrorListener(&recordError);
        writeCandidates(mDir.path());
    }
    void TearDown() override
    {
        // Windows closed in the test are deleted before the folder goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dbf::setErrorListener(mOldListener);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    }

    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString candidatesFile() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }

    // A field of record recno as the file holds it now.
    QVariant stored(quint32 recno, const QString &field) const
    {
        dbf::DBSERVER server(candidatesFile());
        server.GOTO(recno);
        return server.FIELDGET(field);
    }
    double storedNumber(quint32 recno, const QString &field) const { return stored(recno, field).toDouble(); }
    // Sets a field of record recno directly in the file.
    void put(quint32 recno, const QString &field, const QVariant &value) const
    {
        dbf::DBSERVER server(candidatesFile());
        server.GOTO(recno);
        server.FIELDPUT(field, value);
        server.CLOSE();
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    dbf::ErrorListener mOldListener = nullptr;
};

} // namespace windowtest
