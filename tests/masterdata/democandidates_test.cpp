/*
 * Checks the creation of the demo candidates: five fixed records in an empty candidates file, with
 * barcodes taken from the counter in Barcode.dbf, and a refusal once the file holds any record.
 * The fixture supplies the empty table and a counter at 100. The records are read back by a Python
 * script, so the file format and the umlauts are judged by a reader independent of the dbf classes
 * used for writing.
 */
#include "masterdata/democandidates.h"

#include "candidatetables.h"
#include "recordinguserinterface.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class DemoCandidates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.create(data::qvpwHsSchema()));
        ASSERT_TRUE(mFolder.counterAt(100));
    }
    mdtest::DataFolder mFolder;
    RecordingUserInterface mUi;
};

TEST_F(DemoCandidates, FiveCandidatesOfClass9ZReadBackByAnotherReader)
{
    ASSERT_TRUE(masterdata::DEMODATEI(mFolder.folder()));
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].kind, QStringLiteral("error"));  // the stop icon
    EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
    EXPECT_EQ(mUi.messages[0].text, QStringLiteral("Es wurden 5 Prüflinge der Klasse 9Z angelegt!"));
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, dbf\n"
                                  "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                                  "for r in t:\n"
                                  "    print('|'.join(str(x).strip() for x in (r.klasse, r.kl_nr, r.schulart, r.zuname_s,"
                                  " r.vorname_s, r.geschlecht, r.sex, r.barcode)))\n"),
                   mFolder.candidates()});
    ASSERT_TRUE(process.waitForFinished(60000));
    // The counter stood at 100, so the first barcode is 101, padded to seven digits as 0000101,
    // and the fifth is 0000105.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("9Z|9|3|Maus|Micky|m|0|0000101\n"
                             "9Z|9|3|Tester|Egon|m|0|0000102\n"
                             "9Z|9|3|Musterfrau|Erika|w|1|0000103\n"
                             "9Z|9|3|Fröhlich|Susi|w|1|0000104\n"
                             "9Z|9|3|Musterschüler|Fritzle|m|0|0000105\n"))
        << process.readAllStandardError().toStdString();
}

TEST_F(DemoCandidates, RefusedOnAFileWithRecordsDeletedOnesIncluded)
{
    // The records add up over the passes: the first leaves one visible record, the second appends
    // another and deletes both, so the file then holds nothing but deleted ones.
    for (bool deleted : {false, true}) {
        {
            dbf::DBSERVER server(mFolder.candidates());
            EXPECT_TRUE(server.APPEND());
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QStringLiteral("Alt"));
            if (deleted) {
                EXPECT_TRUE(server.DELETE(dbf::RecordPredicate([](const dbf::DBSERVER &) { return true; })));
            }
            // Closed before DEMODATEI opens the same file.
            server.CLOSE();
        }
        mUi.messages.clear();
        EXPECT_FALSE(masterdata::DEMODATEI(mFolder.folder()));
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].text,
                  QStringLiteral("Die Datei ist nicht leer, deshalb können\r\nkeine DEMO-Daten angelegt werden!"));
        // A refusal must not use up any barcode numbers.
        EXPECT_EQ(mFolder.counter(), 100);
    }
}

} // namespace
