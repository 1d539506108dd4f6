// Helpers shared by the table engine tests: temporary folders with tables
// of a known structure, and running Debian's python3-dbf.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbftest {

inline QString python()
{
    const QString fromEnv = qEnvironmentVariable("QVPRUEF_PYTHON");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/bin/python3") : fromEnv;
}

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("timeout");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

inline QString scriptPath(const QString &name)
{
    return QStringLiteral(DBF_TEST_SCRIPTS) + QLatin1Char('/') + name;
}

// Creates a table and fails the test when that does not work.
inline QString createTable(const QTemporaryDir &dir, const QString &name, const dbf::Structure &structure)
{
    const QString path = dir.filePath(name);
    const dbf::Status status = dbf::TableFile::create(path, structure);
    EXPECT_FALSE(status.has_value()) << (status ? qPrintable(dbf::describe(*status)) : "");
    return path;
}

inline std::string errorText(const dbf::DBSERVER &server)
{
    return server.lastError() ? dbf::describe(*server.lastError()).toStdString() : std::string();
}

} // namespace dbftest
