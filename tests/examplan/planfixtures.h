// Readable case files of the plan rules (tests/fixtures/examplan/*.txt):
// one case a line, cells separated by "|" and trimmed; a cell in double
// quotes keeps its blanks; "#" starts a comment line.
//
// PlanFolder: a temporary data folder with the plan tables, the candidates
// file and the teachers file created from their schemas, and helpers that
// fill them.
#pragma once

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "data/serverclasses.h"
#include "examplan/planstore.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace plantest {

struct CaseLine {
    // Counted from 1 as in an editor, comment and blank lines included, so that a failed case can
    // be found in the file.
    int line = 0;
    QStringList cells;
    // A cell past the end of a short line reads as an empty string rather than failing.
    QString cell(int i) const { return cells.value(i); }
};

// Blanks outside the quotes go and those inside stay: a cell holding " T1 " in quotes keeps both
// blanks. A single quote character is too short to be a pair and is returned as it is.
inline QString unquote(const QString &cell)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

inline QList<CaseLine> readCases(const QString &name)
{
    QList<CaseLine> cases;
    QFile file(QStringLiteral(QV_TEST_FIXTURES "/examplan/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A file that cannot be read marks the test as failed but still returns an empty list. A
        // loop over it would check nothing, so callers should also assert a minimum number of
        // cases.
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return cases;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int line = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        if (text.trimmed().isEmpty() || text.trimmed().startsWith(u'#'))
            continue;
        CaseLine c;
        c.line = line;
        // The line is split before the quotes are looked at, so a "|" separates cells even between
        // quotes.
        for (const QString &cell : text.split(u'|'))
            c.cells << unquote(cell);
        cases << c;
    }
    return cases;
}

inline examplan::ExamDay day(const QString &start, int minutes, int slotCount, const QString &p1 = {},
                             const QString &p2 = {}, const QString &p3 = {}, QDate date = QDate(2026, 6, 15))
{
    examplan::ExamDay d;
    d.date = date;
    d.startTime = start;
    d.slotMinutes = minutes;
    d.slotCount = slotCount;
    // There are always three entries; a break that is not given is an empty string.
    d.breaks = {p1, p2, p3};
    return d;
}

class PlanFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The path ends in a slash because file names are put directly behind it. It has to be set
        // before any of the server classes below opens its table.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mDir.path() + u'/');
        // The window placements and the work tables of the lists go to the
        // per-machine folder.
        SETGLOBAL(QStringLiteral("CINIPFAD"), mMachine.path() + u'/');
        // Every known table is created, empty, under the name it is opened by, so code under test
        // that opens further tables finds them too.
        for (const data::TableSchema *schema : data::allSchemas()) {
            const dbf::Status status = dbf::TableFile::create(mDir.filePath(schema->openedName), schema->structure());
            ASSERT_FALSE(status.failed()) << qPrintable(dbf::describe(status.error()));
        }
    }
    // A derived fixture closes its own tables first and calls this last; the paths are emptied so
    // that later code does not point to a folder that is about to be deleted.
    void TearDown() override
    {
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
        SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
    }

    QString path(const QString &name) const { return mDir.filePath(name); }

    quint32 addDay(const examplan::ExamDay &d)
    {
        data::DBPRUEFTAGE days;
        // EXPECT instead of ASSERT, since the fatal checks of GoogleTest only compile in functions
        // that return void.
        EXPECT_TRUE(days.USED());
        EXPECT_TRUE(days.APPEND());
        days.setValue(QStringLiteral("DATUM"), d.date);
        examplan::writeDayRecord(days, d);
        EXPECT_TRUE(days.COMMIT());
        // Read while the new record is still the current one; after CLOSE there is no position to
        // ask for.
        const quint32 recno = days.RECNO();
        days.CLOSE();
        return recno;
    }

    // The days are one text of YYYYMMDD entries, each followed by a semicolon, as in
    // "20260615;20260616;".
    void addCommission(int number, int subject, const QString &name, const QString &days)
    {
        data::DBPRUEFKOMMISSION table;
        ASSERT_TRUE(table.USED());
        EXPECT_TRUE(table.APPEND());
        table.setValue(QStringLiteral("PRKOM"), number);
        table.setValue(QStringLiteral("FACH"), subject);
        table.setValue(QStringLiteral("BEZEICH"), name);
        table.setValue(QStringLiteral("TAGE"), days);
        table.CLOSE();
    }

    void addMember(int commission, const QString &barcode, const QString &name)
    {
        data::DBPRUEFKOMMLEHRER table;
        ASSERT_TRUE(table.USED());
        EXPECT_TRUE(table.APPEND());
        table.setValue(QStringLiteral("PRKOM"), commission);
        table.setValue(QStringLiteral("BARCODE"), barcode);
        table.setValue(QStringLiteral("LEHRER"), name);
        table.CLOSE();
    }

    // Date, slot, subject and commission are taken from the key, so the columns cannot disagree
    // with it. The key 20260615_1_2_3 gives 15 June 2026, slot 1, subject 2 and commission 3.
    void addPlanRow(const QString &key, const QString &barcode, const QString &first, const QString &last)
    {
        data::DBPRUEFSCHUELER plan;
        ASSERT_TRUE(plan.USED());
        examplan::PlanRow row;
        row.key = key;
        row.barcode = barcode;
        row.firstName = first;
        row.surname = last;
        row.date = examplan::dateFromDigits(examplan::keyField(key, 1));
        row.slot = examplan::keyNumber(key, 2);
        row.subject = examplan::keyNumber(key, 3);
        row.commission = examplan::keyNumber(key, 4);
        examplan::appendPlanRow(plan, row);
        plan.CLOSE();
    }

    // The two flags are the registrations for the German and the maths exam, stored in PDEU and
    // PMAT.
    void addCandidate(const QString &barcode, const QString &klasse, const QString &first, const QString &last,
                      bool german, bool maths, const QString &sex = QStringLiteral("m"))
    {
        data::DBQVPW_HS table;
        ASSERT_TRUE(table.USED());
        EXPECT_TRUE(table.APPEND());
        table.setValue(QStringLiteral("BARCODE"), barcode);
        table.setValue(QStringLiteral("KLASSE"), klasse);
        table.setValue(QStringLiteral("VORNAME_S"), first);
        table.setValue(QStringLiteral("ZUNAME_S"), last);
        table.setValue(QStringLiteral("GESCHLECHT"), sex);
        table.setValue(QStringLiteral("PDEU"), german);
        table.setValue(QStringLiteral("PMAT"), maths);
        table.CLOSE();
    }

    void addTeacher(const QString &barcode, const QString &surname, const QString &first)
    {
        data::DBLEHRER table;
        ASSERT_TRUE(table.USED());
        EXPECT_TRUE(table.APPEND());
        table.setValue(QStringLiteral("BARCODE"), barcode);
        table.setValue(QStringLiteral("ZUNAME"), surname);
        table.setValue(QStringLiteral("VORNAME"), first);
        table.CLOSE();
    }

    // "key barcode" of every plan row in key order.
    QStringList planRows()
    {
        // The barcode is trimmed so that expected values can be written without the padding of the
        // column, as in "20260615_1_1_1 0000001".
        QStringList rows;
        for (const examplan::PlanRow &row : examplan::readPlanRows())
            rows << row.key + u' ' + row.barcode.trimmed();
        return rows;
    }

    QTemporaryDir mDir;
    QTemporaryDir mMachine;
    // Put the answers in before the call that asks; what was shown can be read from messages
    // afterwards.
    RecordingUserInterface mUi;
};

} // namespace plantest
