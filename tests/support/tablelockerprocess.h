// Another workstation holding the lock of a table (or of one record) while
// the code under test runs: a qv_table_locker process. The lock is held
// once the object is constructed (holding() says so) and let go by
// release() or the destructor.
#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

class TableLockerProcess {
public:
    // what: "file" for the whole table, or a record number.
    TableLockerProcess(const QString &program, const QString &table, const QString &what = QStringLiteral("file"))
    {
        mProcess.start(program, {table, what});
        if (!mProcess.waitForStarted(30000)) {
            ADD_FAILURE() << qPrintable(mProcess.errorString());
            return;
        }
        while (!mProcess.canReadLine() && mProcess.state() == QProcess::Running)
            mProcess.waitForReadyRead(30000);
        mHolding = mProcess.readLine().trimmed() == QByteArray("locked");
        if (!mHolding)
            ADD_FAILURE() << "no lock on " << qPrintable(table) << ": " << mProcess.readAllStandardError().constData();
    }
    ~TableLockerProcess() { release(); }
    TableLockerProcess(const TableLockerProcess &) = delete;
    TableLockerProcess &operator=(const TableLockerProcess &) = delete;

    bool holding() const { return mHolding; }
    void release()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(30000))
            ADD_FAILURE() << "the locker did not end";
        else
            EXPECT_EQ(mProcess.exitCode(), 0);
        mHolding = false;
    }

private:
    QProcess mProcess;
    bool mHolding = false;
};
