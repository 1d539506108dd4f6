// A small table for the grid tests: NAME C10, NOTE N 3.1, OK L, in a
// temporary folder, with five records (record 4 deleted).
#pragma once

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Base fixture: each test gets a fresh file in a folder of its own, so changes do not carry over
// to the next test.
class GridTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const dbf::Structure structure = {{"NAME", 'C', 10, 0}, {"NOTE", 'N', 3, 1}, {"OK", 'L', 1, 0}};
        ASSERT_FALSE(dbf::TableFile::create(file(), structure).failed());
        dbf::DBSERVER server(file());
        const char *names[] = {"Anna", "Bert", "Carl", "Dora", "Emil"};
        double note = 1.0;
        for (const char *name : names) {
            ASSERT_TRUE(server.APPEND());
            server.FIELDPUT("NAME", QString::fromLatin1(name));
            server.FIELDPUT("NOTE", note);
            // NOTE runs from 1.0 to 5.0, so OK is false for Anna and Bert and true from Carl on.
            server.FIELDPUT("OK", note > 2.0);
            note += 1.0;
        }
        // Dora's record is marked deleted but keeps its number, so Emil stays record 5.
        server.GOTO(4);
        EXPECT_TRUE(server.DELETE());
        ASSERT_TRUE(server.CLOSE());
    }
    QString file() const { return mDir.filePath(QStringLiteral("GRID.DBF")); }
    // Reads through a separate server, so a test sees what has reached the file and not what the
    // server under test holds.
    QVariant stored(quint32 recno, const char *field) const
    {
        dbf::DBSERVER reader(file());
        reader.GOTO(recno);
        return reader.FIELDGET(QString::fromLatin1(field));
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};
