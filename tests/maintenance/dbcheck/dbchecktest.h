// A temporary data folder for the tests of the database check: CDATPFAD
// points to it, the fake index service and a recording user interface are
// installed, and every error the table engine hands on is recorded.
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "fakeindexservice.h"
#include "maintenance/dbcheck/tablemigration.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dbchecktest {

// The static local lives in an inline function, so every source file that includes this header
// shares one list. It lasts for the whole process, which is why SetUp empties it.
inline std::vector<dbf::Error> &handedOnErrors()
{
    static std::vector<dbf::Error> errors;
    return errors;
}

// Takes no fixture pointer, so the errors reach the tests through the shared list.
inline void recordError(const dbf::Error &error)
{
    handedOnErrors().push_back(error);
}

// One record as the tests compare it: deletion mark and every field's value
// as text (memos included).
struct RecordImage {
    bool deleted = false;
    QMap<QString, QString> values;
    // Equal means the same deletion mark and the same field names with the same texts. The order
    // of the fields in the table does not count, because the map sorts by name.
    friend bool operator==(const RecordImage &, const RecordImage &) = default;
};

// Another workstation, played by a helper process holding the table open.
class OtherWorkstation {
public:
    // Folder must end in a slash, as the fixture's folder() does, because the marker names are
    // appended directly. The constructor returns when the ready marker appears, at once when the
    // helper could not start, or after about 30 seconds (6000 waits of 5 ms). A test should
    // therefore ask holding() before it relies on the table being open elsewhere.
    explicit OtherWorkstation(const QString &table, const QString &folder)
        : mReady(folder + QStringLiteral("holder.ready")), mRelease(folder + QStringLiteral("holder.release"))
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        mProcess.start(QStringLiteral(DBCHECK_TEST_HELPER), {QStringLiteral("hold"), table, mReady, mRelease});
        if (!mProcess.waitForStarted(30000))
            ADD_FAILURE() << qPrintable(mProcess.errorString());
        for (int i = 0; i < 6000 && !QFile::exists(mReady) && mProcess.state() != QProcess::NotRunning; ++i)
            QThread::msleep(5);
    }
    ~OtherWorkstation() { release(); }
    bool holding() const { return QFile::exists(mReady) && mProcess.state() == QProcess::Running; }
    // The helper polls for the release marker, closes the table and exits. Both markers are
    // removed only after waiting for that exit, since a marker taken away sooner could be missed
    // by the helper. A second call returns at once, so the destructor may follow an explicit
    // release.
    void release()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        QFile marker(mRelease);
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
        mProcess.waitForFinished(30000);
        QFile::remove(mReady);
        QFile::remove(mRelease);
    }

private:
    QString mReady;
    QString mRelease;
    QProcess mProcess;
};

class DbCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
        handedOnErrors().clear();
        // The previous listener is kept so that TearDown can put it back.
        mOldListener = dbf::setErrorListener(&recordError);
    }
    void TearDown() override
    {
        // Hook, listener and globals outlive the fixture. They are reset here, which also runs
        // after a failed test, so that nothing leaks into the next one.
        dbcheck::setMigrationFaultHook(nullptr);
        dbf::setErrorListener(mOldListener);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        FUNGLOBAL(QStringLiteral("FIXEDFILES"), QVariant(), GlobalAction::Set);
    }

    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString path(const QString &name) const { return mDir.filePath(name); }

    // A failed ASSERT leaves only this helper and not the calling test, which runs on unless it
    // checks for fatal failures itself. The same holds for appendRecords.
    void createTable(const QString &name, const dbf::Structure &structure)
    {
        const dbf::Status status = dbf::TableFile::create(path(name), structure);
        ASSERT_FALSE(status.failed()) << qPrintable(dbf::describe(status.error()));
    }

    // Appends count records; fill puts the values of record i (0-based).
    void appendRecords(const QString &name, int count, const std::function<void(dbf::DBSERVER &, int)> &fill)
    {
        // The shared flag is false here, while the holder helper passes true.
        dbf::DBSERVER server(path(name), false, false);
        ASSERT_TRUE(server.USED()) << qPrintable(dbf::describe(*server.lastError()));
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(server.APPEND());
            fill(server, i);
            // The streamed text is evaluated only on failure, so lastError() is dereferenced only
            // when it holds a value.
            ASSERT_FALSE(server.lastError().has_value()) << qPrintable(dbf::describe(*server.lastError()));
        }
        ASSERT_TRUE(server.CLOSE());
    }

    // Every record of the table in record order, deleted ones included.
    static QList<RecordImage> readAll(const QString &file)
    {
        QList<RecordImage> images;
        dbf::DBSERVER server(file, true, true);
        // A table that cannot be opened gives an empty list, just like a table without records, so
        // a test should also check the expected size.
        if (!server.USED())
            return images;
        const quint32 count = server.RECCOUNT();
        for (quint32 recno = 1; recno <= count; ++recno) {
            server.GOTO(recno);
            RecordImage image;
            image.deleted = server.DELETED();
            for (int f = 1; f <= server.FCOUNT(); ++f) {
                const QVariant v = server.FIELDGET(f);
                // Blanks at both ends are dropped and an invalid value becomes an empty text, so
                // "AB  " and "AB" compare as equal.
                image.values.insert(server.FIELDNAME(f), v.isValid() ? v.toString().trimmed() : QString());
            }
            images.append(image);
        }
        return images;
    }

    static dbf::Structure structureOf(const QString &file)
    {
        dbf::DBSERVER server(file, true, true);
        return server.USED() ? server.DBSTRUCT() : dbf::Structure();
    }

    // File names in the data folder, sorted.
    QStringList files() const
    {
        QStringList names = QDir(mDir.path()).entryList(QDir::Files, QDir::Name);
        return names;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : mUi.messages)
            texts.append(m.title + QStringLiteral(": ") + m.text);
        return texts;
    }

    // Declared first and so destroyed last: the folder still exists while the index service and
    // the user interface are taken down.
    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    FakeIndexService mIndex;
    dbf::ErrorListener mOldListener = nullptr;
};

} // namespace dbchecktest
