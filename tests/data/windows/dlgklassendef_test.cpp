/*
 * Drives the dialog for class definitions against real DBF files and checks what ends up in them.
 * The fixture publishes a temporary folder through the global CDATPFAD and writes a class table
 * and a candidates table, closing both before a test starts. Tests work through widgets, the PSH
 * methods or the dialog's server, then read the files back through servers of their own. A change
 * of course is followed into SCHULART of the candidates, who are found by class id or, when that
 * is 0, by class name. The course cycle and the candidate update are also checked without a
 * dialog.
 */
#include "data/windows/dlgklasse.h"
#include "data/windows/dlgklassendef.h"

#include "base/globalstore.h"
#include "data/classdefinitions.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "ui/grid/bbrowser.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Klassen.dbf with seven classes 9a..9g (ids 1..7) and a candidates file with
// candidates of classes 1 and 2 and two without a class id (imported ones),
// one of class "9d", one of "10a".
class ClassDefinitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The dialogs are constructed with a parent only, so the folder must be set before the
        // first one is built.
        SETGLOBAL(QStringLiteral("CDATPFAD"), mDir.path() + QLatin1Char('/'));
        ASSERT_FALSE(dbf::TableFile::create(classFile(), data::klassenSchema().structure()).failed());
        ASSERT_FALSE(dbf::TableFile::create(candidateFile(), data::qvpwHsSchema().structure()).failed());
        dbf::DBSERVER classes(classFile());
        for (int id = 1; id <= 7; ++id) {
            EXPECT_TRUE(classes.APPEND());
            // Id 1 gives "9a" and id 7 gives "9g". Each id equals its record number, which the
            // tests for new ids start from.
            classes.FIELDPUT("KLASSE", QStringLiteral("9%1").arg(QChar(u'a' + id - 1)));
            classes.FIELDPUT("STUFE", 9.0);
            classes.FIELDPUT("ID_KLASSE", double(id));
        }
        // Record 2 gets a course that is not part of the cycle; the course button must leave it
        // alone.
        classes.GOTO(2);
        classes.FIELDPUT("BILDGANG", QStringLiteral("Werkrealschule"));
        // Closed before any dialog opens the file, so the dialog starts from finished records.
        classes.CLOSE();
        dbf::DBSERVER candidates(candidateFile());
        const struct {
            int id;
            // The order of these rows is the order of the entries in schoolTypes(): two candidates
            // of class 1, one of class 2, then the two without an id.
            const char *klasse;
        } rows[] = {{1, "9a"}, {1, "9a"}, {2, "9b"}, {0, "9d"}, {0, "10a"}};
        for (const auto &row : rows) {
            EXPECT_TRUE(candidates.APPEND());
            // For candidates without a class the id field stays blank instead of being written as
            // 0.
            if (row.id != 0)
                candidates.FIELDPUT("ID_KLASSE", double(row.id));
            candidates.FIELDPUT("KLASSE", QString::fromLatin1(row.klasse));
            // The cycle writes "2", "3" or "7", so a "9" found later marks a candidate that was
            // not touched.
            candidates.FIELDPUT("SCHULART", QStringLiteral("9"));
        }
        candidates.CLOSE();
    }
    // The global outlives the fixture, while the folder goes with mDir, so the path is cleared for
    // whatever test runs next.
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    QString classFile() const { return mDir.filePath(QStringLiteral("Klassen.dbf")); }
    QString candidateFile() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }
    // Reads through a server of its own, so it sees what has reached the file and not what a
    // dialog still holds. Record numbers start at 1, unlike grid rows.
    QVariant classField(quint32 recno, const char *field) const
    {
        dbf::DBSERVER server(classFile());
        server.GOTO(recno);
        return server.FIELDGET(QString::fromLatin1(field));
    }
    // An assertion in here leaves only this helper; the calling test is marked as failed but runs
    // on.
    void setClassField(quint32 recno, const char *field, const QVariant &value) const
    {
        dbf::DBSERVER server(classFile());
        ASSERT_TRUE(server.GOTO(recno));
        ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), value).isValid());
        ASSERT_TRUE(server.CLOSE());
    }
    // Gives one SCHULART per candidate in file order, so a whole expected list shows both who was
    // changed and who was not. The walk ends at the end of the file or at the first move that
    // fails.
    QStringList schoolTypes() const
    {
        QStringList types;
        dbf::DBSERVER server(candidateFile());
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1))
            types << server.FIELDGET("SCHULART").toString();
        return types;
    }
    // Gives null when no child has both this name and this type.
    template <typename T> static T *child(DLGKLASSENDEF &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    // Each test gets a new fixture object and with it an empty folder of its own.
    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};

TEST_F(ClassDefinitions, FormAndReadOnlyList)
{
    DLGKLASSENDEF dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klassendefinitionen"));
    EXPECT_FALSE(dialog.isModal());
    auto *grid = child<BBROWSER>(dialog, "BBROWSER1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 7);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Klasse"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stufe"));
    EXPECT_FALSE(grid->EDITABLE());
    // The model is asked as well, since the grid's own switch does not show whether cells are
    // flagged editable.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(child<QLineEdit>(dialog, "KLASSE")->text().trimmed(), QStringLiteral("9a"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "BILDGANG")->isReadOnly());
    EXPECT_EQ(child<QPushButton>(dialog, "PSHBILDGANG")->toolTip(), QStringLiteral("Bildungsgang ändern"));
    // The list's current row moves the edit fields along.
    grid->setCURRENTROW(2);
    EXPECT_EQ(child<QLineEdit>(dialog, "KLASSE")->text().trimmed(), QStringLiteral("9c"));
}

TEST_F(ClassDefinitions, NewClassIsDefinedSavedAndReadBack)
{
    {
        DLGKLASSENDEF dialog(nullptr);
        dialog.show();
        // The record is appended at once, not on closing: the server already stands on record 8
        // after the seven of the fixture.
        dialog.PSHNEU();
        ASSERT_NE(dialog.server(), nullptr);
        EXPECT_EQ(dialog.server()->RECNO(), 8u);
        auto *name = child<QLineEdit>(dialog, "KLASSE");
        name->setFocus();
        // With everything selected, the typed name replaces whatever the field shows for the new
        // class.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("10b"));
        child<QPushButton>(dialog, "PSHCLOSE")->click();
        EXPECT_FALSE(dialog.isVisible());
        // Closing gives up the server, so the pointer must be fetched anew and checked, not kept
        // across a close.
        EXPECT_EQ(dialog.server(), nullptr);
    }
    // Only the name was typed. The id 8 (the record number), the level 10 and the blank course are
    // what PSHNEU leaves in a new record.
    EXPECT_EQ(classField(8, "KLASSE").toString().trimmed(), QStringLiteral("10b"));
    EXPECT_DOUBLE_EQ(classField(8, "ID_KLASSE").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(classField(8, "STUFE").toDouble(), 10.0);
    EXPECT_EQ(classField(8, "BILDGANG").toString().trimmed(), QString());

    // Opened again, the class is listed with its values.
    DLGKLASSENDEF again(nullptr);
    auto *grid = child<BBROWSER>(again, "BBROWSER1");
    EXPECT_EQ(grid->model()->rowCount(), 8);
    // The new class stays in last place, although "10b" would sort before "9a" as text.
    EXPECT_EQ(grid->model()->data(grid->model()->index(7, 0)).toString(), QStringLiteral("10b"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(7, 1)).toString(), QStringLiteral("10"));
}

// "Schließen", the close box and Escape all end the dialog the same way: it
// goes (a caller's Qt::WA_DeleteOnClose deletes it), the class file closes
// and what was typed is in the file.
TEST_F(ClassDefinitions, EveryWayOutEndsTheDialogAndKeepsWhatWasTyped)
{
    enum class Way { Button, CloseBox, Escape };
    const struct {
        Way way;
        const char *typed;
        double stored;
    } cases[] = {{Way::Button, "6", 6.0}, {Way::CloseBox, "7", 7.0}, {Way::Escape, "8", 8.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The dialog has to live on the heap because closing deletes it. The QPointer turns null
        // at that moment, which is how the test notices the deletion.
        QPointer<DLGKLASSENDEF> dialog = new DLGKLASSENDEF(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        auto *level = child<QLineEdit>(*dialog, "STUFE");
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, QString::fromLatin1(c.typed));
        switch (c.way) {
        case Way::Button:
            // Space presses the button by keyboard, so the click handler is reached without a
            // mouse position.
            QTest::keyClick(child<QPushButton>(*dialog, "PSHCLOSE"), Qt::Key_Space);
            break;
        case Way::CloseBox:
            // The path of the window manager's close box.
            ASSERT_NE(dialog->windowHandle(), nullptr);
            dialog->windowHandle()->close();
            break;
        case Way::Escape:
            QTest::keyClick(level, Qt::Key_Escape);
            break;
        }
        // Deletion on close is deferred to the event loop, so the test has to let events run until
        // the pointer is null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }));
        // Every case types another level than the file holds, 6, 7 and 8 after the initial 9, so a
        // value left from the case before cannot pass.
        EXPECT_DOUBLE_EQ(classField(1, "STUFE").toDouble(), c.stored);
    }
}

// A click into the list moves the record pointer, which writes what was typed.
TEST_F(ClassDefinitions, TypedNameIsWrittenWhenTheListMoves)
{
    DLGKLASSENDEF dialog(nullptr);
    dialog.show();
    // The row's rectangle is needed for the click, so the window must be on screen and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *name = child<QLineEdit>(dialog, "KLASSE");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("9z"));
    auto *grid = child<BBROWSER>(dialog, "BBROWSER1");
    const QRect third = grid->visualRect(grid->model()->index(2, 0));
    // visualRect() counts in viewport coordinates, so the click goes to the viewport and not to
    // the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(name->text().trimmed(), QStringLiteral("9c"));
    // The typed text must be written before the pointer moves. Written afterwards it would land in
    // record 3, which the next check rules out.
    EXPECT_EQ(classField(1, "KLASSE").toString().trimmed(), QStringLiteral("9z"));
    EXPECT_EQ(classField(3, "KLASSE").toString().trimmed(), QStringLiteral("9c"));
}

// A new class becomes record 8. Its id is 8 if no class holds that, otherwise 9. In the cases
// where 8 is taken, the class holding it has given up its old id (3, 5 or 2), and that free number
// is not handed out again.
TEST_F(ClassDefinitions, NewClassIdIsTheRecordNumberUnlessTaken)
{
    // Files copied from the school-records program hold ids that need not
    // be their record numbers; a deleted class still owns its id.
    const struct {
        const char *name;
        // Record whose id is changed before the new class is made; 0 leaves the fixture's data as
        // it is.
        quint32 recno;
        double id;
        bool deleted;
        double expected;
    } cases[] = {{"free record number", 0, 0, false, 8},
                 {"taken by a live class", 3, 8, false, 9},
                 {"taken by a deleted class", 5, 8, true, 9},
                 {"taken, higher ids elsewhere", 2, 8, false, 9},
                 {"not taken, higher ids elsewhere", 4, 40, false, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all cases, so it is emptied before SetUp() builds both tables
        // again.
        for (const QString &file : QDir(mDir.path()).entryList(QDir::Files))
            QFile::remove(mDir.filePath(file));
        SetUp();
        if (c.recno) {
            setClassField(c.recno, "ID_KLASSE", c.id);
            if (c.deleted) {
                dbf::DBSERVER server(classFile());
                server.GOTO(c.recno);
                // Deleting only marks the record. It still counts in the file, so the new class is
                // record 8 in this case too.
                EXPECT_TRUE(server.DELETE());
                server.CLOSE();
            }
        }
        {
            DLGKLASSENDEF dialog(nullptr);
            dialog.PSHNEU();
            ASSERT_NE(dialog.server(), nullptr);
            EXPECT_EQ(dialog.server()->RECNO(), 8u);
            // Closing brings the new record into the file, where classField() looks for it.
            dialog.close();
        }
        EXPECT_DOUBLE_EQ(classField(8, "ID_KLASSE").toDouble(), c.expected);
        EXPECT_DOUBLE_EQ(classField(8, "STUFE").toDouble(), 10.0);
    }
    // Ids 1..7 and 40 are taken and 9 is free: the record number 9 it is.
    setClassField(8, "ID_KLASSE", 40.0);
    DLGKLASSENDEF dialog(nullptr);
    dialog.PSHNEU();
    // An id formed as highest plus one would be 41 here; the expected 9 shows that the record
    // number is tried first.
    EXPECT_DOUBLE_EQ(dialog.server()->FIELDGET("ID_KLASSE").toDouble(), 9.0);
}

TEST_F(ClassDefinitions, DeletingLeavesCandidatesAndIdsAlone)
{
    {
        DLGKLASSENDEF dialog(nullptr);
        // The dialog opens on the first record, so this deletes class "9a".
        dialog.PSHKILL();
        // The list leaves out deleted classes, although the record is still in the file.
        EXPECT_EQ(child<BBROWSER>(dialog, "BBROWSER1")->model()->rowCount(), 6);
        dialog.PSHNEU();
        // The record number counts the deleted class as well, so the new one is record 8 and gets
        // id 8.
        EXPECT_DOUBLE_EQ(dialog.server()->FIELDGET("ID_KLASSE").toDouble(), 8.0);
        dialog.close();
    }
    dbf::DBSERVER classes(classFile());
    // GOTO by number reaches a deleted record, which the list no longer shows.
    classes.GOTO(1);
    EXPECT_TRUE(classes.DELETED());
    EXPECT_EQ(schoolTypes(), (QStringList{"9", "9", "9", "9", "9"}));
}

// The course of record 1 starts blank, so four presses run through the three courses and back to
// the first. Each press must show in the edit field, in the class record and in the candidates'
// SCHULART.
TEST_F(ClassDefinitions, CourseOfEducationCycleWritesTheCandidates)
{
    DLGKLASSENDEF dialog(nullptr);
    auto *course = child<QLineEdit>(dialog, "BILDGANG");
    const struct {
        const char *name;
        double id;
        const char *type;
    } cycle[] = {{"Hauptschule", 592, "2"},
                 {"Realschule", 594, "3"},
                 {"Gemeinschaftsschule SI", 9291, "7"},
                 {"Hauptschule", 592, "2"}};
    for (const auto &step : cycle) {
        dialog.PSHBILDGANG();
        EXPECT_EQ(course->text().trimmed(), QString::fromLatin1(step.name));
        EXPECT_EQ(classField(1, "BILDGANG").toString().trimmed(), QString::fromLatin1(step.name));
        EXPECT_DOUBLE_EQ(classField(1, "ID_BILD").toDouble(), step.id);
        EXPECT_EQ(classField(1, "ART").toString(), QString::fromLatin1(step.type));
        // Changing the course must not change the level of the class.
        EXPECT_DOUBLE_EQ(classField(1, "STUFE").toDouble(), 9.0);
        const QString type = QString::fromLatin1(step.type);
        // Only the first two candidates belong to class 1; the others keep their mark.
        EXPECT_EQ(schoolTypes(), (QStringList{type, type, "9", "9", "9"}));
    }
    // A course outside the cycle (one taken over under another name): the
    // class keeps everything, its level included, and so do its candidates.
    child<BBROWSER>(dialog, "BBROWSER1")->setCURRENTROW(1);
    // A level other than the fixture's 9 shows whether the button leaves the stored level alone.
    dialog.server()->FIELDPUT("STUFE", 10.0);
    // Without the commit, the separate server in classField() might still read the old level.
    EXPECT_TRUE(dialog.server()->COMMIT());
    dialog.PSHBILDGANG();
    EXPECT_EQ(course->text().trimmed(), QStringLiteral("Werkrealschule"));
    EXPECT_EQ(classField(2, "BILDGANG").toString().trimmed(), QStringLiteral("Werkrealschule"));
    EXPECT_DOUBLE_EQ(classField(2, "STUFE").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(classField(2, "ID_BILD").toDouble(), 0.0);
    // The two "2" come from the last step of the cycle for class 1. The candidate of class 2 still
    // has "9", so nothing was written for the unknown course.
    EXPECT_EQ(schoolTypes(), (QStringList{"2", "2", "9", "9", "9"}));
}

// A class without an id (0) reaches its candidates by name, never every
// candidate without an id.
TEST_F(ClassDefinitions, CourseButtonOnClassWithoutIdMatchesByName)
{
    setClassField(4, "ID_KLASSE", 0.0);
    // The leading blank checks that names are compared without their outer blanks: the candidate's
    // class is stored as "9d".
    setClassField(4, "KLASSE", QStringLiteral(" 9d"));
    DLGKLASSENDEF dialog(nullptr);
    child<BBROWSER>(dialog, "BBROWSER1")->setCURRENTROW(3);
    ASSERT_EQ(child<QLineEdit>(dialog, "KLASSE")->text().trimmed(), QStringLiteral("9d"));
    dialog.PSHBILDGANG();
    // The last candidate has no id either but belongs to "10a". A comparison of ids alone, 0 with
    // 0, would have changed that one too.
    EXPECT_EQ(schoolTypes(), (QStringList{"9", "9", "9", "2", "9"}));
}

TEST(CourseOfEducation, Cycle)
{
    const struct {
        const char *shown;
        // Null means the shown course has no successor and must be left unchanged.
        const char *next;
    } cases[] = {{"", "Hauptschule"},
                 {"   ", "Hauptschule"},
                 {"Hauptschule", "Realschule"},
                 {"Realschule   ", "Gemeinschaftsschule SI"},
                 {"Gemeinschaftsschule SI", "Hauptschule"},
                 {"Werkrealschule", nullptr},
                 {"hauptschule", nullptr}};
    // A blank course starts the cycle and trailing blanks do not matter, as in "Realschule   ",
    // but letter case does: "hauptschule" is not recognised.
    for (const auto &c : cases) {
        const auto next = data::nextCourseOfEducation(QString::fromLatin1(c.shown));
        if (!c.next) {
            EXPECT_FALSE(next.has_value()) << c.shown;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.shown;
        EXPECT_EQ(next->name, QString::fromLatin1(c.next));
    }
}

// An id other than 0 decides alone, so "anything" does no harm beside id 2. With id 0 the trimmed
// name decides, and a blank name reaches nobody.
TEST_F(ClassDefinitions, SchoolTypeReachesTheCandidatesOfTheClass)
{
    const struct {
        int id;
        const char *name;
        QStringList expected;
    } cases[] = {{1, "9a", {"3", "3", "9", "9", "9"}},
                 {2, "anything", {"9", "9", "3", "9", "9"}},
                 {0, "9d", {"9", "9", "9", "3", "9"}},
                 {0, "  10a ", {"9", "9", "9", "9", "3"}},
                 {0, "   ", {"9", "9", "9", "9", "9"}},
                 {0, "9x", {"9", "9", "9", "9", "9"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Finding no candidate is still a success, as the blank name and "9x" show; only the
        // missing folder at the end gives false.
        EXPECT_TRUE(data::SCHUELEREINTRAG(mDir.path(), c.id, QString::fromLatin1(c.name), QStringLiteral("3")));
        EXPECT_EQ(schoolTypes(), c.expected);
        // Back to the start for the next case.
        dbf::DBSERVER server(candidateFile());
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1))
            server.FIELDPUT("SCHULART", QStringLiteral("9"));
        server.CLOSE();
    }
    EXPECT_FALSE(data::SCHUELEREINTRAG(mDir.filePath(QStringLiteral("fehlt")), 1, QStringLiteral("9a"), QStringLiteral("3")));
}

} // namespace
