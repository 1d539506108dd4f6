// A helper process run under the preloaded library of
// tests/maintenance/dbcheck/killbeforecall.cpp: killed with SIGKILL before
// its n-th file-changing call in one folder (a power cut, a killed
// workstation), or refused every such call from the n-th on with an error
// number (a full disk, a share that became read-only). The test's target
// passes the library's path in.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace killedprocess {

struct Run {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString errors;  // what the helper wrote to its error output
};

struct Options {
    int killAt = 0;      // 0: not killed
    int failFrom = 0;    // 0: nothing refused
    int failErrno = 0;   // the refusal's error number (ENOSPC when 0)
    QString countFile{}; // receives the number of counted calls at a normal exit
};

inline Run run(const QString &library, const QString &program, const QStringList &arguments, const QString &folder,
               const Options &options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    env.insert(QStringLiteral("QV_KILL_FOLDER"), QDir(folder).canonicalPath());
    env.insert(QStringLiteral("QV_KILL_AT"), QString::number(options.killAt));
    if (options.failFrom > 0)
        env.insert(QStringLiteral("QV_FAIL_FROM"), QString::number(options.failFrom));
    if (options.failErrno > 0)
        env.insert(QStringLiteral("QV_FAIL_ERRNO"), QString::number(options.failErrno));
    if (!options.countFile.isEmpty())
        env.insert(QStringLiteral("QV_KILL_COUNT"), options.countFile);
    QProcess helper;
    helper.setProcessEnvironment(env);
    helper.start(program, arguments);
    Run result;
    if (!helper.waitForFinished(120000)) {
        ADD_FAILURE() << "the helper did not end";
        helper.kill();
        helper.waitForFinished();
        return result;
    }
    result.status = helper.exitStatus();
    result.exitCode = helper.exitCode();
    result.errors = QString::fromLocal8Bit(helper.readAllStandardError());
    return result;
}

// The number of counted calls of a whole run of the helper; 0 when it failed.
inline int countCalls(const QString &library, const QString &program, const QStringList &arguments,
                      const QString &folder, const QString &countFile)
{
    Options options;
    options.countFile = countFile;
    const Run whole = run(library, program, arguments, folder, options);
    EXPECT_EQ(whole.status, QProcess::NormalExit);
    EXPECT_EQ(whole.exitCode, 0) << whole.errors.toStdString();
    QFile counted(countFile);
    if (!counted.open(QIODevice::ReadOnly))
        return 0;
    const int calls = counted.readAll().trimmed().toInt();
    counted.close();
    QFile::remove(countFile);
    return calls;
}

// The calls to kill before: every one of a short run; of a long run the first
// and last 20 and every n-th between, at most about most in all.
inline QList<int> killPoints(int calls, int most = 60)
{
    QList<int> points;
    const int step = std::max(1, (calls - 40) / std::max(1, most - 40));
    for (int call = 1; call <= calls; ++call)
        if (calls <= most || call <= 20 || call > calls - 20 || call % step == 0)
            points.append(call);
    return points;
}

} // namespace killedprocess
