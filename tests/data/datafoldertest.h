// A temporary data folder for the tests of the data classes: the global value
// CDATPFAD points to it while the test runs, tables are created from their
// schemas, and every error the table engine reports is recorded.
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace datatest {

inline std::vector<dbf::Error> &reportedErrors()
{
    static std::vector<dbf::Error> errors;
    return errors;
}

inline void recordError(const dbf::Error &error)
{
    reportedErrors().push_back(error);
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
        reportedErrors().clear();
        mOldListener = dbf::setErrorListener(&recordError);
    }
    void TearDown() override
    {
        dbf::setErrorListener(mOldListener);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    }

    // The data folder, ending in "/" as the global value holds it.
    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString path(const QString &name) const { return mDir.filePath(name); }

    // Creates the schema's table in the data folder.
    void create(const data::TableSchema &schema)
    {
        const dbf::Status status = dbf::TableFile::create(path(schema.openedName), schema.structure());
        ASSERT_FALSE(status.failed()) << qPrintable(dbf::describe(status.error()));
    }

    static std::string errorText(const dbf::DBSERVER &server)
    {
        return server.lastError() ? dbf::describe(*server.lastError()).toStdString() : std::string();
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    dbf::ErrorListener mOldListener = nullptr;
};

} // namespace datatest
