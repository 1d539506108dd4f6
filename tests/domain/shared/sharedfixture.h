// A temporary data folder, per-user and per-machine folder for the tests of
// the shared domain functions: the global values point into it, tables are
// created from their schemas or from structure rows, and every error the
// table engine reports is recorded.
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace sharedtest {

using Values = QMap<QString, QVariant>;

inline std::vector<dbf::Error> &reportedErrors()
{
    static std::vector<dbf::Error> errors;
    return errors;
}

inline void recordError(const dbf::Error &error)
{
    reportedErrors().push_back(error);
}

class SharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("machine/User_test")));
        SETGLOBAL(QStringLiteral("CDATPFAD"), dataFolder());
        SETGLOBAL(QStringLiteral("CINIPFAD"), machineFolder());
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), userFolder());
        reportedErrors().clear();
        mOldListener = dbf::setErrorListener(&recordError);
    }
    void TearDown() override
    {
        dbf::setErrorListener(mOldListener);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
        SETGLOBAL(QStringLiteral("CBENUTZERPFAD"), QString());
    }

    QString dataFolder() const { return mDir.path() + QStringLiteral("/data/"); }
    QString machineFolder() const { return mDir.path() + QStringLiteral("/machine/"); }
    QString userFolder() const { return mDir.path() + QStringLiteral("/machine/User_test/"); }
    QString dataPath(const QString &name) const { return dataFolder() + name; }

    // Creates the schema's table in the data folder.
    void create(const data::TableSchema &schema) { createAt(dataPath(schema.openedName), schema.structure()); }

    static void createAt(const QString &path, const dbf::Structure &structure)
    {
        const dbf::Status status = dbf::TableFile::create(path, structure);
        ASSERT_FALSE(status.failed()) << qPrintable(dbf::describe(status.error()));
    }

    // Appends one record with the given values to the table at path.
    static void append(const QString &path, const Values &values)
    {
        dbf::DBSERVER server(path, true, false);
        ASSERT_TRUE(server.USED()) << errorText(server);
        ASSERT_TRUE(server.APPEND()) << errorText(server);
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(server.FIELDPUT(it.key(), it.value()).isValid()) << qPrintable(it.key()) << errorText(server);
        ASSERT_TRUE(server.CLOSE()) << errorText(server);
    }

    // The value of field in record recno of the table at path.
    static QVariant valueAt(const QString &path, quint32 recno, const QString &field)
    {
        dbf::DBSERVER server(path, true, true);
        if (!server.USED() || !server.GOTO(recno))
            return QVariant();
        return server.FIELDGET(field);
    }

    static bool deletedAt(const QString &path, quint32 recno)
    {
        dbf::DBSERVER server(path, true, true);
        return server.USED() && server.GOTO(recno) && server.DELETED();
    }

    // A fingerprint of a file's bytes, to show that a second run wrote nothing.
    static QByteArray fingerprint(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static std::string errorText(const dbf::DBSERVER &server)
    {
        return server.lastError() ? dbf::describe(*server.lastError()).toStdString() : std::string();
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    dbf::ErrorListener mOldListener = nullptr;
};

} // namespace sharedtest
